/*
 * Answers questions about a printed PDF by running the poppler command-line tools on it and
 * picking the answer out of their output. Each question starts a process of its own and nothing is
 * kept between calls. A tool that fails is reported as a test failure and yields an empty string,
 * from which the callers arrive at their empty answers.
 */
#include "support/PrintedPdf.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // ends here too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed (the PDF tools come with poppler-utils): " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

int PrintedPdf::pageCount() const
{
    const QString info = run(QStringLiteral("pdfinfo"), {m_file});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 stands for no page count found, as after a failed pdfinfo.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PrintedPdf::title() const
{
    const QString info = run(QStringLiteral("pdfinfo"), {m_file});
    // Only blanks and tabs are skipped after the colon: \s would run over the line's end and take
    // the next line for an empty title.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Title:[ \\t]*(.*)$"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString PrintedPdf::pageText(int page) const
{
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                     QStringLiteral("-l"), QString::number(page), m_file, QStringLiteral("-")});
    // The Nanum Gothic fonts give their blank glyph the code 1 as well; the PDF's text layer then names
    // the blank by that code. The printed page shows a blank either way.
    text.replace(QChar(1), QLatin1Char(' '));
    return text;
}

std::vector<PrintedPdf::Word> PrintedPdf::words(int page) const
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), m_file, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A blank that the text layer names by the code 1 (see pageText) joins the words it stands between.
        QString text = m.captured(5);
        text.replace(QChar(1), QLatin1Char(' '));
        // The tool writes xMin, yMin, xMax, yMax, while Word holds left, right, top, bottom: 10,
        // 20, 30, 40 becomes left 10, right 30, top 20, bottom 40.
        out.push_back(
            {text, m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

QStringList PrintedPdf::fontNames() const
{
    QStringList names;
    const QStringList lines = run(QStringLiteral("pdffonts"), {m_file}).split(QLatin1Char('\n'));
    // The first two lines are the table's heading and its rule of dashes.
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            names << lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return names;
}

void PrintedPdf::renderForLooking(const QString& name) const
{
    const QString folder = qEnvironmentVariable("EQUIP_GRAB_DIR");
    if (folder.isEmpty())
        return;
    // With -singlefile no page number is added to the name; pdftoppm appends .png itself.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), m_file, QDir(folder).filePath(name)});
}
