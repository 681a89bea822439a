/*
 * Reads and writes single keys of ini files and parses numbers from text. Both file functions load
 * the whole file through readLines on each call and cache nothing. They share sectionOf and keyIs,
 * so reader and writer recognise a header or key line alike. The writer edits the list of lines in
 * memory and then replaces the file in one step.
 */
#include "grid/PrivateProfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace PrivateProfile {
namespace {

// A missing file gives no lines but sets ok to true, so a writer may create it. Only a file that
// exists and cannot be opened sets false, which stops the writer from replacing unread content.
QStringList readLines(const QString& file, bool* ok = nullptr)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = !f.exists();
        return {};
    }
    if (ok)
        *ok = true;
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark left in the text would keep a header on the first line from being
    // recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split('\n');
    // "a=1\n" splits into "a=1" and an empty string. Keeping the latter would add a blank line at
    // each write, as the writer ends the file with a line break itself.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith('[') && t.endsWith(']'))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool keyIs(const QString& line, const QString& key)
{
    // The first '=' divides the line, so "path=a=b" has the key "path" and the value "a=b". A line
    // that begins with '=' has no key.
    const int eq = line.indexOf('=');
    return eq > 0 && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    bool inSection = false;
    for (const QString& line : readLines(file)) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && keyIs(line, key))
            return line.mid(line.indexOf('=') + 1).trimmed();
    }
    return defaultValue;
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    bool readable = false;
    QStringList lines = readLines(file, &readable);
    if (!readable)
        return false;
    const QString entry = key.trimmed() + QLatin1Char('=') + value;
    int sectionLine = -1;
    // Follows the last non-blank line of the section. For "[A]", "x=1", "", "[B]" it ends at 2, so
    // a new key of A goes before the blank line.
    int insertAt = -1;
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        const QString s = sectionOf(lines.at(i));
        if (!s.isNull()) {
            if (sectionLine >= 0)
                break;  // past the end of our section
            if (s.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (keyIs(lines.at(i), key)) {
            lines[i] = entry;
            written = true;
        } else if (!lines.at(i).trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!written) {
        if (sectionLine < 0) {
            // A blank line sets the new section off from earlier text; an empty file gets none.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, which also
    // returns false after a failed write.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Lines that ended in a bare line feed are written back with CR LF.
    out.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return out.commit();
}

double leadingNumber(const QString& text)
{
    // Takes an optional sign, digits and one dot: "-3.5.2" stops at the second dot and gives -3.5,
    // "1e5" gives 1. A lone "-" fails to convert and gives 0.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t.at(end) == '-' || t.at(end) == '+'))
        ++end;
    bool dot = false;
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == '.' && !dot))) {
        dot = dot || t.at(end) == '.';
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

bool isNumeric(const QString& text)
{
    bool ok = false;
    // Exponents count here, unlike in leadingNumber: "1e5" is numeric.
    text.trimmed().toDouble(&ok);
    return ok;
}

}  // namespace PrivateProfile
