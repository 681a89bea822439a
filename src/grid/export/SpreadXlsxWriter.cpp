#include "grid/export/SpreadXlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>
#include <xlsxwriter.h>

#include "core/Clock.h"

namespace {

// Excel's limits: a longer text is cut, a larger grid cannot be written.
constexpr int kMaxTextLength = 32767;

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A cell text as the library takes it, so that Excel reads back exactly the text of the grid: the
// library writes a C string (a NUL would end the cell) and leaves a typed "_x0041_" as it is, which
// Excel would read as "A". A NUL becomes Excel's escape "_x0000_", and the underscore that begins a
// typed escape becomes "_x005F_". The written text, escapes included, stays within the kMaxTextLength
// characters a cell holds; the text is cut at the end, never inside an escape.
QByteArray cellText(const QString& text)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxTextLength));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString piece;
        if (c.isNull()) {
            piece = QStringLiteral("_x0000_");
        } else if (c == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
                   && isHexDigit(text.at(i + 2)) && isHexDigit(text.at(i + 3)) && isHexDigit(text.at(i + 4))
                   && isHexDigit(text.at(i + 5)) && text.at(i + 6) == QLatin1Char('_')) {
            piece = QStringLiteral("_x005F_");
        } else {
            piece = c;
        }
        if (out.size() + piece.size() > kMaxTextLength)
            break;
        out += piece;
    }
    return out.toUtf8();
}
constexpr int kMaxSheetRows = LXW_ROW_MAX;
constexpr int kMaxSheetCols = LXW_COL_MAX;

bool isNumberValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// The look of a cell packed into one number, so that each distinct look gets one workbook format.
// Bits 0-1 horizontal, 2-3 vertical alignment (0 unset), 4 bold, 5 number format, 6 separators,
// 7 negatives red, 8-11 decimal places.
quint32 lookKey(const CellStyle& st, bool numberFormat)
{
    const auto align = [](const StyleField<int>& a) -> quint32 { return a.gen ? quint32(a.value + 1) & 3u : 0u; };
    quint32 key = align(st.hAlign) | align(st.vAlign) << 2;
    if (st.fontBold.gen && st.fontBold.value)
        key |= 1u << 4;
    if (numberFormat) {
        key |= 1u << 5;
        if (st.showSep.gen && st.showSep.value)
            key |= 1u << 6;
        if (st.negRed.gen && st.negRed.value)
            key |= 1u << 7;
        const int places = st.decPlaces.gen ? std::clamp(st.decPlaces.value, 0, 15) : 2;
        key |= quint32(places) << 8;
    }
    return key;
}

// The number format of a number cell: "#,##0.00" with separators, "0.00" without; red negatives as a
// second section.
QByteArray numberFormat(quint32 key)
{
    const int places = int(key >> 8 & 15u);
    QByteArray f = (key & 1u << 6) ? QByteArrayLiteral("#,##0") : QByteArrayLiteral("0");
    if (places > 0)
        f += '.' + QByteArray(places, '0');
    if (key & 1u << 7)
        f = f + ";[Red]-" + f;
    return f;
}

// One workbook format per distinct look, made when first needed.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}
    lxw_format* get(quint32 key)
    {
        if (key == 0)
            return nullptr;
        if (const auto it = m_formats.find(key); it != m_formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(m_book);
        static const uint8_t kHorizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_RIGHT, LXW_ALIGN_CENTER};
        static const uint8_t kVertical[] = {LXW_ALIGN_NONE, LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_BOTTOM,
                                            LXW_ALIGN_VERTICAL_CENTER};
        if (key & 3u)
            format_set_align(f, kHorizontal[key & 3u]);
        if (key >> 2 & 3u)
            format_set_align(f, kVertical[key >> 2 & 3u]);
        if (key & 1u << 4)
            format_set_bold(f);
        if (key & 1u << 5)
            format_set_num_format(f, numberFormat(key).constData());
        m_formats.emplace(key, f);
        return f;
    }

private:
    lxw_workbook* m_book;
    std::unordered_map<quint32, lxw_format*> m_formats;
};

// Writes one cell; false with the reason when the library refuses it.
lxw_error writeCell(lxw_worksheet* sheet, FormatCache& formats, const SpreadModel& model, int col, int row, lxw_row_t sheetRow,
                    lxw_col_t sheetCol)
{
    const CellStyle st = model.style(col, row);
    const int type = st.type();
    QString text;
    std::optional<double> number;
    if (type == Spread::CellTypeButton) {
        text = st.buttonText.value;
    } else if (!model.formula(col, row).isEmpty()) {
        const double d = model.numericValue(col, row);
        if (!std::isnan(d))
            number = d;
    } else {
        const QVariant v = model.value(col, row);
        if (v.isNull() || !v.isValid())
            return LXW_NO_ERROR;
        if (type == Spread::CellTypeNumber || isNumberValue(v))
            number = SpreadModel::parseNumber(v);
        if (!number)
            text = v.toString();
    }
    if (number) {
        if (!std::isfinite(*number))
            return LXW_NO_ERROR;
        return worksheet_write_number(sheet, sheetRow, sheetCol, *number,
                                      formats.get(lookKey(st, type == Spread::CellTypeNumber)));
    }
    if (text.isEmpty())
        return LXW_NO_ERROR;
    return worksheet_write_string(sheet, sheetRow, sheetCol, cellText(text).constData(), formats.get(lookKey(st, false)));
}

struct Written {
    int rows = 0;
    int cols = 0;
};

// The row-header columns the sheet starts with: those of a grid whose row headers carry a layout of
// their own (several columns, or joined cells), as long as they are shown; none for the plain numbered
// row header.
int rowHeaderColumnsOf(const SpreadGrid& grid)
{
    if (!grid.rowHeadersVisible())
        return 0;
    if (grid.RowHeaderCols() > 1)
        return grid.RowHeaderCols();
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (grid.RowHeaderSpanAt(0, r).height() > 1)
            return 1;
    return 0;
}

// Writes one row-header cell: the text a joined block shows stands in its first cell only.
lxw_error writeRowHeaderCell(lxw_worksheet* sheet, FormatCache& formats, const SpreadGrid& grid, int subCol, int row,
                             lxw_row_t sheetRow)
{
    const QRect block = grid.RowHeaderSpanAt(subCol, row);
    if (block.x() != subCol || block.y() != row)
        return LXW_NO_ERROR;
    const QString text =
        subCol == 0 ? grid.sheet().headerData(row - 1, Qt::Vertical).toString() : grid.RowHeaderText(subCol, row);
    if (text.isEmpty())
        return LXW_NO_ERROR;
    // Centred both ways and bold, as the sheet's header cells.
    return worksheet_write_string(sheet, sheetRow, lxw_col_t(subCol), cellText(text).constData(),
                                  formats.get(3u | 3u << 2 | 1u << 4));
}

// Fills the sheet row by row (constant-memory mode writes rows in order only).
lxw_error writeSheet(const SpreadGrid& grid, lxw_worksheet* sheet, FormatCache& formats, Written& written)
{
    const SpreadModel& model = grid.sheet();
    std::vector<int> cols;
    for (int c = 1; c <= grid.MaxCols(); ++c)
        if (!grid.isColumnHidden(c - 1))
            cols.push_back(c);
    const int headerCols = rowHeaderColumnsOf(grid);
    if (int(cols.size()) + headerCols > kMaxSheetCols || grid.MaxRows() > kMaxSheetRows)
        return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (int h = 0; h < headerCols; ++h) {
        const double width = headerCols > 1 ? grid.RowHeaderColWidth(h) : grid.ColWidth(0);
        const lxw_error e = worksheet_set_column(sheet, lxw_col_t(h), lxw_col_t(h), width, nullptr);
        if (e != LXW_NO_ERROR)
            return e;
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        const auto sheetCol = lxw_col_t(size_t(headerCols) + i);
        const lxw_error e = worksheet_set_column(sheet, sheetCol, sheetCol, grid.ColWidth(cols[i]), nullptr);
        if (e != LXW_NO_ERROR)
            return e;
    }
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        const auto sheetRow = lxw_row_t(r - 1);
        if (grid.isRowHidden(r - 1)) {
            const lxw_error e = worksheet_set_row_opt(sheet, sheetRow, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
            if (e != LXW_NO_ERROR)
                return e;
        }
        for (int h = 0; h < headerCols; ++h) {
            const lxw_error e = writeRowHeaderCell(sheet, formats, grid, h, r, sheetRow);
            if (e != LXW_NO_ERROR)
                return e;
        }
        for (size_t i = 0; i < cols.size(); ++i) {
            // A joined cell anchored in a hidden column shows the anchor's text over the shown columns it
            // covers: the first of them takes that text.
            int col = cols[i];
            if (const CellSpan* span = model.spanAt(col, r); span && span->col != col && span->row == r
                                                             && grid.isColumnHidden(span->col - 1)
                                                             && (i == 0 || !span->contains(cols[i - 1], r)))
                col = span->col;
            const lxw_error e = writeCell(sheet, formats, model, col, r, sheetRow, lxw_col_t(size_t(headerCols) + i));
            if (e != LXW_NO_ERROR)
                return e;
        }
    }
    written.rows = grid.MaxRows();
    written.cols = headerCols + int(cols.size());
    return LXW_NO_ERROR;
}

// A hidden name beside the file for the workbook while it is written.
QString partName(const QString& file)
{
    const QFileInfo info(file);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
}

void appendLog(const QString& logFile, const QString& file, const QString& sheetName, const Written& written,
               const QString& error)
{
    QFile log(logFile);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString line = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t')
                         + QFileInfo(file).fileName() + QLatin1Char('\t') + sheetName
                         + QStringLiteral("\trows %1\tcolumns %2\t").arg(written.rows).arg(written.cols)
                         + (error.isEmpty() ? QStringLiteral("OK") : QStringLiteral("FAILED: ") + error) + QLatin1Char('\n');
    log.write(line.toUtf8());
}

}  // namespace

int SpreadXlsxWriter::RowHeaderColumns(const SpreadGrid& grid)
{
    return rowHeaderColumnsOf(grid);
}

SpreadXlsxWriter& SpreadXlsxWriter::instance()
{
    static SpreadXlsxWriter writer;
    return writer;
}

bool SpreadXlsxWriter::exportSheet(const SpreadGrid& grid, const QString& file, const QString& sheetName, const QString& logFile)
{
    return write(grid, file, sheetName, logFile);
}

bool SpreadXlsxWriter::exportBook(const SpreadGrid& grid, const QString& file, const QString& logFile)
{
    return write(grid, file, QStringLiteral("Sheet1"), logFile);
}

bool SpreadXlsxWriter::write(const SpreadGrid& grid, const QString& file, const QString& sheetName, const QString& logFile)
{
    m_lastError.clear();
    Written written;
    const QString part = partName(file);
    if (QFileInfo::exists(file)) {
        m_lastError = QStringLiteral("the file exists already");
    } else {
        QFile::remove(part);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(part).constData(), &options);
        lxw_error error = LXW_ERROR_MEMORY_MALLOC_FAILED;
        if (book) {
            const QByteArray name = sheetName.toUtf8();
            const char* sheetArg = name.isEmpty() ? nullptr : name.constData();
            error = sheetArg ? workbook_validate_sheet_name(book, sheetArg) : LXW_NO_ERROR;
            lxw_worksheet* sheet = error == LXW_NO_ERROR ? workbook_add_worksheet(book, sheetArg) : nullptr;
            if (sheet) {
                FormatCache formats(book);
                error = writeSheet(grid, sheet, formats, written);
            } else if (error == LXW_NO_ERROR) {
                error = LXW_ERROR_MEMORY_MALLOC_FAILED;
            }
            // Closing writes the file; it also frees the workbook after a failed sheet.
            const lxw_error closed = workbook_close(book);
            if (error == LXW_NO_ERROR)
                error = closed;
        }
        if (error != LXW_NO_ERROR) {
            if (m_lastError.isEmpty())
                m_lastError = QString::fromUtf8(lxw_strerror(error));
            QFile::remove(part);
        } else if (!QFile::rename(part, file)) {
            // rename never replaces: a file made under the same name meanwhile stays as it is.
            m_lastError = QStringLiteral("the file could not be given its name");
            QFile::remove(part);
        }
    }
    if (!m_lastError.isEmpty())
        written = Written();
    appendLog(logFile, file, sheetName, written, m_lastError);
    return m_lastError.isEmpty();
}
