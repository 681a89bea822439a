#include "grid/export/SpreadXlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>
#include <xlsxwriter.h>

#include "core/Clock.h"
#include "grid/FigureShapes.h"
#include "grid/SpreadMergeRuns.h"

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

constexpr quint32 kBold = 1u << 4;
constexpr quint32 kNumberFormat = 1u << 5;

// Notes a number as a cell of the look shows it: in its number format, or in the general format (a whole
// number as its digits, another with up to ten significant digits).
void noteNumber(FigureShapes& figures, quint32 look, double number)
{
    const FigureFont font{0, (look & kBold) ? 1 : 0};
    if (look & kNumberFormat)
        figures.noteNumber(font, number, int(look >> 8 & 15u), (look & 1u << 6) != 0);
    else if (number == std::trunc(number) && std::abs(number) < 1e11)
        figures.noteNumber(font, number, 0, false);
    else
        figures.noteText(font, QString::number(number, 'g', 10));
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

// Writes one cell; false with the reason when the library refuses it. The figure it shows, if it shows
// one, is noted in figures (when given) as the sheet shows it: a number in its number format or in the
// general format, a code as its text.
lxw_error writeCell(lxw_worksheet* sheet, FormatCache& formats, const SpreadModel& model, int col, int row, lxw_row_t sheetRow,
                    lxw_col_t sheetCol, FigureShapes* figures)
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
        if (type == Spread::CellTypeNumber || SpreadModel::isNumberValue(v))
            number = SpreadModel::parseNumber(v);
        if (!number)
            text = v.toString();
    }
    const quint32 look = lookKey(st, number && type == Spread::CellTypeNumber);
    if (number) {
        if (!std::isfinite(*number))
            return LXW_NO_ERROR;
        if (figures)
            noteNumber(*figures, look, *number);
        return worksheet_write_number(sheet, sheetRow, sheetCol, *number, formats.get(look));
    }
    if (text.isEmpty())
        return LXW_NO_ERROR;
    if (figures && type != Spread::CellTypeButton)
        figures->noteText(FigureFont{0, (look & kBold) ? 1 : 0}, text);
    return worksheet_write_string(sheet, sheetRow, sheetCol, cellText(text).constData(), formats.get(look));
}

struct Written {
    int rows = 0;
    int cols = 0;
};

// The row-header columns the sheet starts with: those of a grid whose row headers carry a layout or
// texts of their own (several columns, joined cells, a row's own caption), as long as they are shown;
// none for the plain numbered row header.
int rowHeaderColumnsOf(const SpreadGrid& grid)
{
    if (!grid.rowHeadersVisible())
        return 0;
    if (grid.RowHeaderCols() > 1)
        return grid.RowHeaderCols();
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (grid.RowHeaderSpanAt(0, r).height() > 1 || !grid.sheet().text(0, r).isEmpty())
            return 1;
    return 0;
}

// A block of sheet cells shown as one (0-based sheet rows and columns, inclusive), and the grid cell
// whose text and look its first cell takes (for a row-header block: its row-header column and row).
struct Block {
    lxw_row_t row1 = 0, row2 = 0;
    lxw_col_t col1 = 0, col2 = 0;
    int col = 0;
    int row = 0;
};

// The joined blocks of a sheet as the grid shows them: row-header blocks, spans of body cells (over the
// columns the sheet holds) and the runs of equal texts of merging columns. A span that lies within one
// run of its merging column gives way to the run, as on the screen; blocks never overlap (Excel refuses
// overlapping merged ranges): the first one made keeps its cells.
class SheetBlocks {
public:
    SheetBlocks(const SpreadGrid& grid, const std::vector<int>& cols, int headerCols)
    {
        const int maxRows = grid.MaxRows();
        for (int h = 0; h < headerCols; ++h) {
            for (int r = 1; r <= maxRows; ++r) {
                const QRect b = grid.RowHeaderSpanAt(h, r);
                if (b.x() != h || b.y() != r || (b.width() < 2 && b.height() < 2))
                    continue;
                const int lastCol = std::min(b.x() + b.width() - 1, headerCols - 1);
                const int lastRow = std::min(b.y() + b.height() - 1, maxRows);
                add({lxw_row_t(r - 1), lxw_row_t(lastRow - 1), lxw_col_t(h), lxw_col_t(lastCol), h, r});
            }
        }
        // Where each grid column stands in the sheet (-1: hidden).
        std::vector<int> sheetCol(size_t(grid.MaxCols()) + 1, -1);
        for (size_t i = 0; i < cols.size(); ++i)
            sheetCol[size_t(cols[i])] = headerCols + int(i);

        QHash<int, int> modes;
        for (int c : cols)
            if (const int mode = grid.ColMergeOf(c); mode != 0)
                modes.insert(c, mode);
        std::vector<SpreadMergeRuns::Span> runs;
        if (!modes.isEmpty() && maxRows >= 2)
            SpreadMergeRuns().rebuild(grid.sheet(), modes, runs);
        // Per merging column, the run that holds each row (its index in runs, -1 for none).
        std::unordered_map<int, std::vector<int>> runOfRow;
        for (size_t i = 0; i < runs.size(); ++i) {
            std::vector<int>& of = runOfRow.try_emplace(runs[i].col, size_t(maxRows) + 1, -1).first->second;
            for (int r = runs[i].row; r < runs[i].row + runs[i].rows && r <= maxRows; ++r)
                of[size_t(r)] = int(i);
        }
        const auto insideRun = [&](const CellSpan& s, int lastRow) {
            const auto it = runOfRow.find(s.col);
            if (s.cols != 1 || it == runOfRow.end())
                return false;
            const int run = it->second[size_t(s.row)];
            return run >= 0 && it->second[size_t(lastRow)] == run && runs[size_t(run)].rows > lastRow - s.row + 1;
        };
        for (const CellSpan& s : grid.sheet().spans()) {
            if (s.row < 1 || s.col < 1 || s.row > maxRows)
                continue;
            const int lastRow = std::min(s.row + s.rows - 1, maxRows);
            int first = -1, last = -1;
            for (int c = s.col; c < s.col + s.cols && c <= grid.MaxCols(); ++c) {
                if (sheetCol[size_t(c)] < 0)
                    continue;
                if (first < 0)
                    first = sheetCol[size_t(c)];
                last = sheetCol[size_t(c)];
            }
            if (first < 0 || insideRun(s, lastRow))
                continue;
            add({lxw_row_t(s.row - 1), lxw_row_t(lastRow - 1), lxw_col_t(first), lxw_col_t(last), s.col, s.row});
        }
        for (const SpreadMergeRuns::Span& run : runs) {
            if (run.col < 1 || run.col > grid.MaxCols() || sheetCol[size_t(run.col)] < 0)
                continue;
            const auto c = lxw_col_t(sheetCol[size_t(run.col)]);
            const int lastRow = std::min(run.row + run.rows - 1, maxRows);
            add({lxw_row_t(run.row - 1), lxw_row_t(lastRow - 1), c, c, run.col, run.row});
        }
    }

    /// The block that holds a sheet cell; null for a cell of its own.
    const Block* at(lxw_row_t row, lxw_col_t col) const
    {
        if (m_owner.empty())
            return nullptr;
        const auto it = m_owner.find(key(row, col));
        return it == m_owner.end() ? nullptr : &m_blocks[size_t(it->second)];
    }
    /// The blocks of more than one cell whose last row is row.
    const std::vector<int>* endingAt(lxw_row_t row) const
    {
        const auto it = m_ending.find(row);
        return it == m_ending.end() ? nullptr : &it->second;
    }
    const Block& block(int index) const { return m_blocks[size_t(index)]; }

private:
    static quint64 key(lxw_row_t row, lxw_col_t col) { return quint64(row) << 16 | col; }
    void add(const Block& b)
    {
        for (lxw_row_t r = b.row1; r <= b.row2; ++r)
            for (lxw_col_t c = b.col1; c <= b.col2; ++c)
                if (m_owner.count(key(r, c)))
                    return;
        const int index = int(m_blocks.size());
        m_blocks.push_back(b);
        for (lxw_row_t r = b.row1; r <= b.row2; ++r)
            for (lxw_col_t c = b.col1; c <= b.col2; ++c)
                m_owner.emplace(key(r, c), index);
        if (b.row2 > b.row1 || b.col2 > b.col1)
            m_ending[b.row2].push_back(index);
    }

    std::vector<Block> m_blocks;
    std::unordered_map<quint64, int> m_owner;
    std::unordered_map<lxw_row_t, std::vector<int>> m_ending;
};

// Writes one row-header cell of a row header with a layout of its own.
lxw_error writeRowHeaderCell(lxw_worksheet* sheet, FormatCache& formats, const SpreadGrid& grid, int subCol, int row,
                             lxw_row_t sheetRow, lxw_col_t sheetCol)
{
    const QString text =
        subCol == 0 ? grid.sheet().headerData(row - 1, Qt::Vertical).toString() : grid.RowHeaderText(subCol, row);
    if (text.isEmpty())
        return LXW_NO_ERROR;
    // Centred both ways and bold, as the sheet's header cells.
    return worksheet_write_string(sheet, sheetRow, sheetCol, cellText(text).constData(), formats.get(3u | 3u << 2 | 1u << 4));
}

// Fills the sheet row by row (constant-memory mode writes rows in order only). A joined block shows its
// text in its first cell and is merged over its cells; its other cells hold nothing. The merge is made
// while the block's last row is written: the library takes no range that ends above the row being written.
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
    const SheetBlocks blocks(grid, cols, headerCols);
    // The figures of each column, noted as they are written: the widths follow once the rows are written
    // (the sheet's columns are written when the workbook closes, so that constant-memory mode takes them
    // at any time).
    std::vector<FigureShapes> figures(cols.size());
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        const auto sheetRow = lxw_row_t(r - 1);
        if (grid.isRowHidden(r - 1)) {
            const lxw_error e = worksheet_set_row_opt(sheet, sheetRow, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
            if (e != LXW_NO_ERROR)
                return e;
        }
        const int sheetCols = headerCols + int(cols.size());
        for (int i = 0; i < sheetCols; ++i) {
            const auto sheetCol = lxw_col_t(i);
            const Block* b = blocks.at(sheetRow, sheetCol);
            if (b && (b->row1 != sheetRow || b->col1 != sheetCol))
                continue;
            lxw_error e;
            if (i < headerCols)
                e = writeRowHeaderCell(sheet, formats, grid, b ? b->col : i, b ? b->row : r, sheetRow, sheetCol);
            else
                e = writeCell(sheet, formats, model, b ? b->col : cols[size_t(i - headerCols)], b ? b->row : r, sheetRow,
                              sheetCol, b && b->col2 > b->col1 ? nullptr : &figures[size_t(i - headerCols)]);
            if (e != LXW_NO_ERROR)
                return e;
        }
        if (const std::vector<int>* ending = blocks.endingAt(sheetRow)) {
            for (int index : *ending) {
                const Block& b = blocks.block(index);
                const lxw_error e = worksheet_merge_range(sheet, b.row1, b.col1, b.row2, b.col2, "", nullptr);
                if (e != LXW_NO_ERROR)
                    return e;
            }
        }
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        const auto sheetCol = lxw_col_t(size_t(headerCols) + i);
        const lxw_error e = worksheet_set_column(sheet, sheetCol, sheetCol,
                                                 SpreadXlsxWriter::ColumnWidth(grid.ColWidth(cols[i]), figures[i]), nullptr);
        if (e != LXW_NO_ERROR)
            return e;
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

double SpreadXlsxWriter::ColumnWidth(double designed, const FigureShapes& figures)
{
    if (figures.empty())
        return designed;
    // The sheet's unit is the width of a digit of its default font; a bold figure is measured bold.
    QFont normal(QString::fromLatin1(kSheetFont));
    normal.setPointSizeF(kSheetFontPoints);
    const QPaintDevice& device = FigureShapes::measureDevice();
    const double digit = QFontMetricsF(normal, &device).horizontalAdvance(QLatin1Char('0'));
    if (digit <= 0)
        return designed;
    const double widest = figures.widest([&](const FigureFont& f, const QString& shape) {
        QFont font = normal;
        font.setBold(f.bold == 1);
        const QFontMetricsF metrics(font, &device);
        return metrics.horizontalAdvance(FigureShapes::widestDigitText(shape, metrics));
    });
    const double needed = std::ceil((widest / digit + kFigureMargin) * 100.0) / 100.0;
    return std::min(SpreadGrid::kMaxColWidth, std::max(designed, needed));
}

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
