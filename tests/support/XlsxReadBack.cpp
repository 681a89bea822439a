/*
 * Reads an .xlsx file back into an XlsxBook so that tests can check it cell by cell. The whole zip
 * is unpacked into memory first, then the parts are parsed as XML streams. Styles and shared
 * strings come before the sheet, because its cells hold just indexes into them. Each step returns
 * false with a reason, and the first failure ends the reading. A separate helper measures text in
 * the unit of column widths.
 */
#include "support/XlsxReadBack.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <vector>

namespace {

// One cell format. A cell's s attribute is an index into the list of these; numFmtId is a key into
// Styles::numFmts and fontId an index into Styles::fontBold.
struct CellXf {
    int numFmtId = 0;
    int fontId = 0;
    QString hAlign;
    QString vAlign;
};

struct Styles {
    // Number formats built into Excel, which a file uses by id without listing them. Those the
    // file does list are added by parseStyles.
    QHash<int, QString> numFmts{{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    std::vector<bool> fontBold;
    std::vector<CellXf> xfs;
};

// Fills parts by entry name and entries in the zip's order. If a name occurs twice, entries keeps
// both and parts the later content.
bool readZip(const QString& file, QHash<QString, QByteArray>& parts, QStringList& entries, QString& error)
{
    // Frees the archive on each of the return paths.
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(file).constData(), 16384) != ARCHIVE_OK) {
        error = QString::fromUtf8(archive_error_string(a.get()));
        return false;
    }
    archive_entry* entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        entries << name;
        QByteArray data;
        char buffer[16384];
        la_ssize_t n;
        while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        // archive_read_data gives 0 at the end of an entry and a negative value on an error, so
        // the loop alone cannot tell a whole entry from a broken one.
        if (n < 0) {
            error = QString::fromUtf8(archive_error_string(a.get()));
            return false;
        }
        parts.insert(name, data);
    }
    // The loop ends on anything but ARCHIVE_OK, warnings included; reaching the end of the archive
    // is the one good way out.
    if (rc != ARCHIVE_EOF) {
        error = QString::fromUtf8(archive_error_string(a.get()));
        return false;
    }
    return true;
}

// atEnd() is also true after malformed XML, so each parser ends with this check to tell a complete
// part from one that broke off.
bool finish(QXmlStreamReader& xml, const QString& part, QString& error)
{
    if (xml.hasError()) {
        error = part + ": " + xml.errorString();
        return false;
    }
    return true;
}

// Collects fonts and cell formats in file order, since position is their id. A font starts as not
// bold; a b element makes it bold unless its val is "0".
bool parseStyles(const QByteArray& data, Styles& st, QString& error)
{
    QXmlStreamReader xml(data);
    // The same element names occur in other sections, such as xf in cellStyleXfs and font in dxfs.
    // Counting those would shift the indexes that cells use.
    bool inFonts = false, inXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"numFmt")
                st.numFmts.insert(xml.attributes().value("numFmtId").toInt(), xml.attributes().value("formatCode").toString());
            else if (name == u"fonts")
                inFonts = true;
            else if (name == u"cellXfs")
                inXfs = true;
            else if (inFonts && name == u"font")
                st.fontBold.push_back(false);
            else if (inFonts && name == u"b" && !st.fontBold.empty())
                st.fontBold.back() = xml.attributes().value("val") != u"0";
            else if (inXfs && name == u"xf")
                st.xfs.push_back({xml.attributes().value("numFmtId").toInt(), xml.attributes().value("fontId").toInt(), {}, {}});
            else if (inXfs && name == u"alignment" && !st.xfs.empty()) {
                // The alignment element is a child of its xf, so it belongs to the last one added.
                // An absent attribute gives "".
                st.xfs.back().hAlign = xml.attributes().value("horizontal").toString();
                st.xfs.back().vAlign = xml.attributes().value("vertical").toString();
            }
        } else if (xml.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"cellXfs")
                inXfs = false;
        }
    }
    return finish(xml, "styles", error);
}

// Each si element is one string, and its position is the index cells use. Rich text splits a
// string into several t elements, which are joined: "Tot" and "al" give "Total".
bool parseSharedStrings(const QByteArray& data, QStringList& strings, QString& error)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << QString();
        else if (xml.isStartElement() && xml.name() == u"t" && !strings.isEmpty())
            strings.back() += xml.readElementText();
    }
    return finish(xml, "sharedStrings", error);
}

// Excel's escapes of characters XML cannot hold: "_x0001_" is U+0001.
QString unescape(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the plain text before the escape. For "a_x0009_b" this adds "a", then comes
        // U+0009, from becomes 8, and the return adds "b".
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(m.captured(1).toUShort(nullptr, 16));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// "BC12" -> column 55, row 12.
void splitRef(const QString& ref, int& col, int& row)
{
    col = 0;
    int i = 0;
    // Base 26 with digits from A = 1 to Z = 26: B gives 2, then C gives 2 * 26 + 3 = 55. Letters
    // must be capitals; an empty reference gives column 0 and row 0.
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
    row = ref.mid(i).toInt();
}

// ref, type and cell carry one cell from its start tag to its end tag: the start sets the format,
// the v or t elements between add the value, and the end stores it.
bool parseSheet(const QByteArray& data, const Styles& st, const QStringList& shared, XlsxBook& book, QString& error)
{
    QXmlStreamReader xml(data);
    QString ref, type;
    XlsxCell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            const auto at = xml.attributes();
            if (name == u"row") {
                const int r = at.value("r").toInt();
                if (at.value("hidden") == u"1")
                    book.hiddenRows.insert(r);
            } else if (name == u"col") {
                // One col element can cover several columns: min 2 and max 4 set the same width
                // for columns 2, 3 and 4.
                for (int c = at.value("min").toInt(); c <= at.value("max").toInt(); ++c)
                    book.colWidths.insert(c, at.value("width").toDouble());
            } else if (name == u"c") {
                ref = at.value("r").toString();
                type = at.value("t").toString();
                cell = XlsxCell();
                const int s = at.value("s").toInt();
                // A cell without an s attribute gets 0, the first format. An index outside the
                // list falls back to number format 0 and font 0.
                const CellXf xf = s >= 0 && s < int(st.xfs.size()) ? st.xfs[size_t(s)] : CellXf();
                cell.bold = xf.fontId >= 0 && xf.fontId < int(st.fontBold.size()) && st.fontBold[size_t(xf.fontId)];
                cell.hAlign = xf.hAlign;
                cell.vAlign = xf.vAlign;
                // An id neither built in above nor listed in the file shows up as "?" and its
                // number, for example "?14", so a test sees it instead of a wrong code.
                cell.numFmt = st.numFmts.value(xf.numFmtId, QStringLiteral("?%1").arg(xf.numFmtId));
            } else if (name == u"v") {
                const QString v = xml.readElementText();
                if (type == u"s") {
                    // The value is an index into the shared strings; one out of range gives an
                    // empty text.
                    cell.text = shared.value(v.toInt());
                } else if (type.isEmpty() || type == u"n") {
                    cell.isNumber = true;
                    cell.number = v.toDouble();
                    cell.text = v;
                } else {
                    // Other types, such as a formula's text result, a boolean or an error, keep
                    // their value as written.
                    cell.text = v;
                }
            } else if (name == u"t") {
                // Text stored in the cell itself, not in the shared strings. It is appended
                // because rich text comes in several t elements.
                cell.text += unescape(xml.readElementText());
            } else if (name == u"mergeCell") {
                book.merged << at.value("ref").toString();
            }
        } else if (xml.isEndElement() && name == u"c") {
            // Cells without a value are stored too, so a cell that has just a format counts for
            // has(), lastRow and lastCol.
            int c = 0, r = 0;
            splitRef(ref, c, r);
            book.lastRow = std::max(book.lastRow, r);
            book.lastCol = std::max(book.lastCol, c);
            book.cells.insert(ref, cell);
        }
    }
    return finish(xml, "sheet", error);
}

bool parseWorkbook(const QByteArray& data, QStringList& names, QString& error)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            names << xml.attributes().value("name").toString();
    }
    return finish(xml, "workbook", error);
}

}  // namespace

// Compares columns and rows as numbers: B2 is column 2, row 2, and lies in A1:C3, whose columns
// and rows both run from 1 to 3.
QString XlsxBook::mergedRangeAt(const QString& ref) const
{
    int c = 0, r = 0;
    splitRef(ref, c, r);
    for (const QString& range : merged) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        splitRef(range.section(QLatin1Char(':'), 0, 0), c1, r1);
        splitRef(range.section(QLatin1Char(':'), 1, 1), c2, r2);
        if (c >= c1 && c <= c2 && r >= r1 && r <= r2)
            return range;
    }
    return {};
}

std::optional<XlsxBook> XlsxBook::read(const QString& file, QString* errorOut)
{
    QString error;
    QHash<QString, QByteArray> parts;
    XlsxBook book;
    Styles styles;
    QStringList shared;
    const char* sheet = "xl/worksheets/sheet1.xml";
    bool ok = readZip(file, parts, book.entries, error);
    if (ok && !parts.contains(sheet)) {
        error = "no first sheet";
        ok = false;
    }
    // The order matters, as parseSheet needs the styles and strings filled. A missing workbook or
    // styles part is parsed as empty data, which the XML reader reports as an error; missing
    // shared strings are fine, since a book may do without them.
    ok = ok && parseWorkbook(parts.value("xl/workbook.xml"), book.sheetNames, error)
         && parseStyles(parts.value("xl/styles.xml"), styles, error)
         && (!parts.contains("xl/sharedStrings.xml") || parseSharedStrings(parts.value("xl/sharedStrings.xml"), shared, error))
         && parseSheet(parts.value(sheet), styles, shared, book, error);
    if (!ok) {
        if (errorOut)
            *errorOut = error;
        return std::nullopt;
    }
    return book;
}

double XlsxBook::textWidth(const QString& text, bool bold)
{
    QImage device(1, 1, QImage::Format_RGB32);
    // 720 / 0.0254 m is about 28346 dots per metre.
    device.setDotsPerMeterX(28346);  // 720 dots per inch: no rounding by hinting
    device.setDotsPerMeterY(28346);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(11);
    // Measured before bold is set, because the unit is the regular "0". A bold text as wide as
    // 12.5 regular zeros returns 12.5. If Calibri is not installed, Qt substitutes a font for both
    // measurements.
    const double digit = QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0'));
    font.setBold(bold);
    return QFontMetricsF(font, &device).horizontalAdvance(text) / digit;
}
