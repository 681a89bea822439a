#include "grid/print/SpreadPageLayout.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <map>
#include <optional>

#include "grid/FigureShapes.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "grid/print/HeaderFooterCode.h"
#include "grid/print/SpreadPrintProps.h"

namespace {

constexpr double kTwipsPerPoint = 20.0;
// Space between the header and the sheet, and between the sheet and the footer.
constexpr double kBlockGap = 7.2;
constexpr double kEpsilon = 0.01;

constexpr double kMeasurePixelsPerPoint = FigureShapes::kMeasurePixelsPerPoint;

const QPaintDevice& measureDevice()
{
    return FigureShapes::measureDevice();
}

// The painter's padding on both sides of a cell's text, and a point to spare.
constexpr double kTextPadding = 2.0 * SpreadPageLayout::kCellPadding + 1.0;

// The grid's font in points.
QFont gridFont(const SpreadGrid& grid)
{
    QFont font = grid.font();
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(std::max(1, font.pixelSize()) * 72.0 / 96.0);
    return font;
}

// The grid's font with a cell's own size and weight.
QFont cellFontOf(const QFont& font, const SpreadModel& model, int col, int row)
{
    return FigureFont::of(model.style(col, row)).applied(font);
}

// The width in points of the widest figure noted, each in its cell's font.
double widestFigure(const FigureShapes& shapes, const QFont& font)
{
    const QPaintDevice& device = measureDevice();
    return shapes.widest([&](const FigureFont& f, const QString& shape) {
        const QFontMetricsF metrics(f.applied(font), &device);
        return metrics.horizontalAdvance(FigureShapes::widestDigitText(shape, metrics)) / kMeasurePixelsPerPoint;
    });
}

// Widens the columns whose figures may need more room than the grid shows them in (a column the user
// narrowed on screen, or one exactly as wide as its widest figure there) to their widest figure in the
// printed rows in the cell's font: a figure is printed at its cell's size, never made smaller to fit a
// narrowed column. Only those columns are read; the others have room to spare for their figures.
void widenToFigures(const SpreadGrid& grid, std::vector<SpreadPageLayout::Column>& columns, const std::vector<int>& rows)
{
    const QFont font = gridFont(grid);
    const SpreadModel& model = grid.sheet();
    for (SpreadPageLayout::Column& column : columns) {
        if (!grid.figuresMayNotFit(column.col))
            continue;
        const std::vector<char> joined = FigureShapes::rowsJoinedAcross(model, column.col);
        FigureShapes shapes;
        for (int row : rows) {
            if (joined.empty() || !joined[size_t(row)])
                shapes.noteCell(model, column.col, row);
        }
        const double widest = widestFigure(shapes, font);
        if (widest > 0)
            column.width = std::max(column.width, widest + kTextPadding);
    }
}

// A block of cells joined across printed columns whose first cell holds a figure.
struct JoinedFigure {
    int first = 0, last = 0;  ///< its printed columns (indexes into the columns)
    int col = 0, row = 0;     ///< its first cell
    int top = 0, bottom = 0;  ///< its printed rows (indexes into the rows), bottom one past the last
};

// The blocks of cells joined across printed columns, over printed rows, whose first cell holds a figure
// (a total row's amount over two columns, a code): only their first cells are read, the screen leaves
// them to the room of all their columns.
std::vector<JoinedFigure> joinedFigures(const SpreadModel& model, const std::vector<SpreadPageLayout::Column>& columns,
                                        const std::vector<int>& rows)
{
    std::vector<JoinedFigure> out;
    if (model.spans().empty() || columns.empty())
        return out;
    std::vector<int> indexOf(size_t(columns.back().col) + 1, -1);
    for (size_t j = 0; j < columns.size(); ++j)
        indexOf[size_t(columns[j].col)] = int(j);
    for (const CellSpan& s : model.spans()) {
        if (s.row < 1 || s.col < 1 || s.cols < 2)
            continue;
        JoinedFigure block{-1, -1, s.col, s.row, 0, 0};
        for (int c = s.col; c < s.col + s.cols && c < int(indexOf.size()); ++c) {
            if (indexOf[size_t(c)] < 0)
                continue;
            block.last = indexOf[size_t(c)];
            if (block.first < 0)
                block.first = block.last;
        }
        block.top = int(std::lower_bound(rows.begin(), rows.end(), s.row) - rows.begin());
        block.bottom = int(std::lower_bound(rows.begin(), rows.end(), s.row + s.rows) - rows.begin());
        if (block.first < 0 || block.first == block.last || block.top == block.bottom)
            continue;
        FigureShapes figure;
        figure.noteCell(model, s.col, s.row);
        if (!figure.empty())
            out.push_back(block);
    }
    return out;
}

// The room of a joined block: its printed columns first..last together.
double widthOf(const std::vector<SpreadPageLayout::Column>& columns, int first, int last)
{
    double width = 0;
    for (int j = first; j <= last; ++j)
        width += columns[size_t(j)].width;
    return width;
}

// Printed columns joined in blocks, and the width in points the widest figure of those blocks needs.
struct JoinedColumns {
    int first = 0, last = 0;
    double needs = 0;
};

// Widens the last column of each joined block by what its figure lacks, so that the figure prints at its
// cell's size across the block like any other. Blocks over the same columns are measured together;
// answers them.
std::vector<JoinedColumns> widenJoinsToFigures(const SpreadGrid& grid, std::vector<SpreadPageLayout::Column>& columns,
                                               const std::vector<JoinedFigure>& blocks)
{
    const QFont font = gridFont(grid);
    std::map<std::pair<int, int>, FigureShapes> byColumns;
    for (const JoinedFigure& block : blocks)
        byColumns[{block.first, block.last}].noteCell(grid.sheet(), block.col, block.row);
    std::vector<JoinedColumns> out;
    for (const auto& [span, shapes] : byColumns) {
        const JoinedColumns joined{span.first, span.second, widestFigure(shapes, font) + kTextPadding};
        const double lacking = joined.needs - widthOf(columns, span.first, span.second);
        if (lacking > 0)
            columns[size_t(span.second)].width += lacking;
        out.push_back(joined);
    }
    return out;
}

// A figure in a column or joined block that a page cannot hold wraps onto more lines: the height in
// points it takes at its cell's font in a cell that wide, a point to spare above and below; 0 when it
// needs no more than one line.
double wrappedHeight(const QFont& font, const QString& text, double width)
{
    const QPaintDevice& device = measureDevice();
    const QFontMetricsF metrics(font, &device);
    if (metrics.horizontalAdvance(text) / kMeasurePixelsPerPoint + kTextPadding <= width + kEpsilon)
        return 0;
    const double room = std::max(1.0, width - 2.0 * SpreadPageLayout::kCellPadding) * kMeasurePixelsPerPoint;
    return metrics.boundingRect(QRectF(0, 0, room, 1e9), Qt::TextWrapAnywhere, text).height() / kMeasurePixelsPerPoint + 2.0;
}

// On a print that is not fitted to its page, columns and joined blocks that their figures made wider than
// the page narrow to the page (never below the width the grid gave them), and the rows whose figures then
// wrap grow to their lines. Reads only the columns and blocks that were narrowed.
void fitFiguresToPage(const SpreadGrid& grid, SpreadPageLayout& L, const std::vector<double>& given,
                      const std::vector<JoinedFigure>& blocks)
{
    const double room = L.sheetArea.width() - L.rowHeaderWidth;
    const QFont font = gridFont(grid);
    const SpreadModel& model = grid.sheet();
    const auto growRows = [&L](int top, int bottom, double needed) {
        double height = 0;
        for (int k = top; k < bottom; ++k)
            height += L.rowHeights[size_t(k)];
        if (needed > height + kEpsilon)
            L.rowHeights[size_t(bottom) - 1] += needed - height;
    };
    for (size_t j = 0; j < L.columns.size(); ++j) {
        SpreadPageLayout::Column& column = L.columns[j];
        if (column.width <= std::max(given[j], room) + kEpsilon)
            continue;
        column.width = std::max(given[j], room);
        const std::vector<char> joined = FigureShapes::rowsJoinedAcross(model, column.col);
        for (size_t k = 0; k < L.rows.size(); ++k) {
            const int row = L.rows[k];
            const QString text = model.displayText(column.col, row);
            if ((joined.empty() || !joined[size_t(row)]) && SpreadPageLayout::printsWhole(text))
                growRows(int(k), int(k) + 1, wrappedHeight(cellFontOf(font, model, column.col, row), text, column.width));
        }
    }
    for (const JoinedFigure& block : blocks) {
        double width = widthOf(L.columns, block.first, block.last);
        SpreadPageLayout::Column& last = L.columns[size_t(block.last)];
        if (width > room + kEpsilon && last.width > given[size_t(block.last)]) {
            const double less = std::min(width - room, last.width - given[size_t(block.last)]);
            last.width -= less;
            width -= less;
        }
        growRows(block.top, block.bottom,
                 wrappedHeight(cellFontOf(font, model, block.col, block.row), model.displayText(block.col, block.row), width));
    }
}

// The width in points that the longest text of each printed column needs (its cells' texts as the
// grid shows them, button captions included, with the cell padding on both sides), at the grid's font.
std::vector<double> textWidths(const SpreadGrid& grid, const std::vector<SpreadPageLayout::Column>& columns,
                               const std::vector<int>& rows)
{
    const QFont font = gridFont(grid);
    const QPaintDevice& device = measureDevice();
    const QFontMetricsF metrics(font, &device);
    const SpreadModel& model = grid.sheet();
    std::vector<double> needs;
    needs.reserve(columns.size());
    for (const SpreadPageLayout::Column& column : columns) {
        double widest = 0;
        QSet<QString> seen;
        for (int row : rows) {
            const QString text = model.style(column.col, row).type() == Spread::CellTypeButton
                                     ? model.data(model.index(row - 1, column.col - 1), SpreadModel::ButtonTextRole).toString()
                                     : model.displayText(column.col, row);
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen.insert(text);
            widest = std::max(widest, metrics.horizontalAdvance(text) / kMeasurePixelsPerPoint);
        }
        needs.push_back(widest > 0 ? widest + kTextPadding : 0);
    }
    return needs;
}

// Gives columns too narrow for their texts the room the page leaves beside the sheet: each as much as
// it lacks when the room suffices, else a share of the room in proportion to what it lacks. The sheet
// never grows beyond the room, so no column moves to another page.
double widenToTexts(std::vector<SpreadPageLayout::Column>& columns, const std::vector<double>& needs, double room)
{
    double lacking = 0;
    for (size_t i = 0; i < columns.size(); ++i)
        lacking += std::max(0.0, needs[i] - columns[i].width);
    if (lacking <= kEpsilon || room <= kEpsilon)
        return 0;
    const double share = std::min(1.0, room / lacking);
    double added = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const double more = std::max(0.0, needs[i] - columns[i].width) * share;
        columns[i].width += more;
        added += more;
    }
    return added;
}

struct LineMetrics {
    double height = 0;
    double ascent = 0;
};

LineMetrics metricsOf(const PrintFont& font)
{
    const QPaintDevice& device = measureDevice();
    const QFontMetricsF m(font.toFont(kMeasurePixelsPerPoint, device.logicalDpiY()), &device);
    return {m.height() / kMeasurePixelsPerPoint, m.ascent() / kMeasurePixelsPerPoint};
}

// Reads header and footer tokens into lines.
class BlockReader {
public:
    PrintedBlock read(const QString& code)
    {
        using HeaderFooterCode::Kind;
        for (const HeaderFooterCode::Token& t : HeaderFooterCode::tokenize(code).tokens) {
            switch (t.kind) {
            case Kind::Text: addRun(PrintedRun::Text, t.text); break;
            case Kind::Slash: addRun(PrintedRun::Text, QStringLiteral("/")); break;
            case Kind::PageNumber: addRun(PrintedRun::PageNumber, {}); break;
            case Kind::PageCount: addRun(PrintedRun::PageCount, {}); break;
            case Kind::NewLine:
                openLine();
                m_open = false;
                break;
            case Kind::Left:
            case Kind::Center:
            case Kind::Right:
                openLine();
                m_part = t.kind == Kind::Left ? 0 : t.kind == Kind::Center ? 1 : 2;
                break;
            default: applyFontCode(t); break;
            }
        }
        PrintedBlock block;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            PrintedLine& line = m_lines[i];
            LineMetrics lm = metricsOf(m_lineFonts[i]);
            bool any = false;
            for (const auto& part : line.parts)
                for (const PrintedRun& run : part) {
                    const LineMetrics rm = metricsOf(run.font);
                    lm.height = any ? std::max(lm.height, rm.height) : rm.height;
                    lm.ascent = any ? std::max(lm.ascent, rm.ascent) : rm.ascent;
                    any = true;
                }
            line.height = lm.height;
            line.ascent = lm.ascent;
            block.height += lm.height;
            block.lines.push_back(std::move(line));
        }
        return block;
    }

private:
    void openLine()
    {
        if (m_open)
            return;
        m_lines.emplace_back();
        m_lineFonts.push_back(m_font);
        m_part = 0;
        m_open = true;
    }
    void addRun(PrintedRun::Type type, const QString& text)
    {
        if (type == PrintedRun::Text && text.isEmpty())
            return;
        openLine();
        m_lines.back().parts[size_t(m_part)].push_back({type, text, m_font});
    }
    void applyFontCode(const HeaderFooterCode::Token& t)
    {
        using HeaderFooterCode::Kind;
        switch (t.kind) {
        case Kind::FontName:
            if (!t.text.isEmpty())
                m_font.name = t.text;
            break;
        case Kind::FontSize:
            if (const auto size = HeaderFooterCode::fontSize(t.text))
                m_font.size = *size;
            break;
        case Kind::Bold: m_font.bold = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Italic: m_font.italic = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Underline: m_font.underline = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::Strike: m_font.strike = HeaderFooterCode::switchOn(t.arg); break;
        case Kind::StoreFont:
            if (t.arg.isDigit())
                m_stored[size_t(t.arg.digitValue())] = m_font;
            break;
        case Kind::UseFont:
            if (t.arg.isDigit() && m_stored[size_t(t.arg.digitValue())])
                m_font = *m_stored[size_t(t.arg.digitValue())];
            break;
        default: break;
        }
    }

    PrintFont m_font;
    std::array<std::optional<PrintFont>, 10> m_stored;
    std::vector<PrintedLine> m_lines;
    std::vector<PrintFont> m_lineFonts;  // the font at the start of each line: the height of an empty line
    int m_part = 0;
    bool m_open = false;
};

// Splits extents into pages: each page takes as many as fit in `room`; one that alone is larger than
// the room gets a page of its own. A joined block that a page's end would split so that a part (each
// part shows the block's figure) is too narrow for its figure goes to the next page whole, unless it
// begins the page. Answers the index of each page's first extent, then the count.
std::vector<int> paginate(const std::vector<double>& extents, double room, const std::vector<JoinedColumns>& joined = {})
{
    const auto width = [&extents](int from, int to) {
        double sum = 0;
        for (int m = from; m < to; ++m)
            sum += extents[size_t(m)];
        return sum;
    };
    std::vector<int> starts{0};
    double used = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        if (used > 0 && used + extents[i] > room + kEpsilon) {
            int start = int(i);
            for (bool moved = true; moved;) {
                moved = false;
                for (const JoinedColumns& block : joined) {
                    if (block.first < start && start <= block.last && block.first > starts.back()
                        && (width(block.first, start) < block.needs || width(start, block.last + 1) < block.needs)) {
                        start = block.first;
                        moved = true;
                    }
                }
            }
            starts.push_back(start);
            used = width(start, int(i));
        }
        used += extents[i];
    }
    starts.push_back(int(extents.size()));
    return starts;
}

}  // namespace

QFont PrintFont::toFont(double pointPixels, double deviceDpi) const
{
    QFont f(name);
    const double points = size > 0 ? size : 10.0;
    f.setPointSizeF(std::max(0.1, points * pointPixels * 72.0 / std::max(1.0, deviceDpi)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
}

PrintedBlock PrintedBlock::fromCode(const QString& code)
{
    return BlockReader().read(code);
}

bool SpreadPageLayout::printsWhole(const QString& text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() > 0x7e)
            return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

std::vector<int> SpreadPageLayout::breakRows() const
{
    std::vector<int> out;
    for (int p = 1; p < rowPages(); ++p) {
        const int index = rowPageStart[size_t(p)];
        if (index < int(rows.size()))
            out.push_back(rows[size_t(index)]);
    }
    return out;
}

SpreadPageLayout SpreadPageLayout::build(const SpreadGrid& grid, const SpreadPrintProps& props)
{
    SpreadPageLayout L;
    L.marginLeft = std::max(0, props.PrintMarginLeft) / kTwipsPerPoint;
    L.marginRight = std::max(0, props.PrintMarginRight) / kTwipsPerPoint;
    L.marginTop = std::max(0, props.PrintMarginTop) / kTwipsPerPoint;
    L.marginBottom = std::max(0, props.PrintMarginBottom) / kTwipsPerPoint;
    L.header = PrintedBlock::fromCode(props.PrintHeader);
    L.footer = PrintedBlock::fromCode(props.PrintFooter);
    L.colHeaders = props.PrintColHeaders != 0;
    L.rowHeaders = props.PrintRowHeaders != 0;
    L.gridLines = props.PrintGridLines != 0;
    L.border = props.PrintBorder != 0;
    L.color = props.PrintColor != 0;
    L.shadows = props.PrintShadows != 0;

    // Sizes on screen become points at the grid's own resolution.
    const double xPoints = 72.0 / std::max(1, grid.logicalDpiX());
    const double yPoints = 72.0 / std::max(1, grid.logicalDpiY());
    L.headerRows = L.colHeaders && grid.ColHeadersShow() ? grid.ColHeaderRows() : 0;
    L.headerRowHeight = grid.RowHeight(0);
    // Row headers print as the grid shows them: not while they are switched off or column 0 is hidden.
    if (L.rowHeaders && grid.rowHeadersVisible()) {
        const QHeaderView* v = grid.verticalHeader();
        L.rowHeaderWidth = std::clamp(v->sizeHint().width(), v->minimumWidth(), v->maximumWidth()) * xPoints;
    }

    const bool block = props.PrintRange == SpreadPrintProps::RangeBlock;
    const auto span = [block](int a, int b, int max) {
        if (!block || a < 1 || b < 1)
            return std::pair<int, int>{1, max};
        return std::pair<int, int>{std::min(a, b), std::min(max, std::max(a, b))};
    };
    const auto [c1, c2] = span(grid.Col(), grid.Col2(), grid.MaxCols());
    const auto [r1, r2] = span(grid.Row(), grid.Row2(), grid.MaxRows());

    for (int c = c1; c <= c2; ++c) {
        if (grid.isColumnHidden(c - 1))
            continue;
        const double w = grid.columnWidth(c - 1) * xPoints;
        if (w <= 0)
            continue;
        L.columns.push_back({c, w});
    }
    L.rows.reserve(size_t(std::max(0, r2 - r1 + 1)));
    L.rowHeights.reserve(L.rows.capacity());
    for (int r = r1; r <= r2; ++r) {
        if (grid.isRowHidden(r - 1))
            continue;
        const double h = grid.rowHeight(r - 1) * yPoints;
        if (h <= 0)
            continue;
        L.rows.push_back(r);
        L.rowHeights.push_back(h);
    }

    std::vector<double> given;
    for (const Column& column : L.columns)
        given.push_back(column.width);
    widenToFigures(grid, L.columns, L.rows);
    const std::vector<JoinedFigure> joined = joinedFigures(grid.sheet(), L.columns, L.rows);
    const std::vector<JoinedColumns> joinedColumns = widenJoinsToFigures(grid, L.columns, joined);
    std::vector<double> widths;
    for (const Column& column : L.columns)
        widths.push_back(column.width);
    double sheetWidth = L.rowHeaderWidth;
    for (double w : widths)
        sheetWidth += w;
    double sheetHeight = L.headerRows * L.headerRowHeight;
    for (double h : L.rowHeights)
        sheetHeight += h;

    const QSizeF portrait = props.pageSize.size(QPageSize::Point);
    const auto paperFor = [&portrait](int orientation) {
        const double shortSide = std::min(portrait.width(), portrait.height());
        const double longSide = std::max(portrait.width(), portrait.height());
        return orientation == 2 ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    };
    const double headerRoom = L.header.height + (L.header.lines.empty() ? 0 : kBlockGap);
    const double footerRoom = L.footer.height + (L.footer.lines.empty() ? 0 : kBlockGap);
    const auto areaFor = [&](int orientation) {
        const QSizeF paper = paperFor(orientation);
        return QRectF(L.marginLeft, L.marginTop + headerRoom, std::max(1.0, paper.width() - L.marginLeft - L.marginRight),
                      std::max(1.0, paper.height() - L.marginTop - L.marginBottom - headerRoom - footerRoom));
    };
    const auto fitScale = [&](const QRectF& area) {
        double s = 1.0;
        if (sheetWidth > 0)
            s = std::min(s, area.width() / sheetWidth);
        if (sheetHeight > 0)
            s = std::min(s, area.height() / sheetHeight);
        return s;
    };

    L.orientation = props.PrintOrientation == 2 ? 2 : 1;
    if (props.PrintScalingMethod != 0) {
        // The whole sheet on one page, on the paper's side that shows it larger.
        const int other = L.orientation == 2 ? 1 : 2;
        if (fitScale(areaFor(other)) > fitScale(areaFor(L.orientation)) + 1e-9)
            L.orientation = other;
        L.scale = fitScale(areaFor(L.orientation));
    }
    L.paper = paperFor(L.orientation);
    L.sheetArea = areaFor(L.orientation);
    if (props.PrintScalingMethod == 0) {
        fitFiguresToPage(grid, L, given, joined);
        sheetWidth = L.rowHeaderWidth;
        for (size_t i = 0; i < L.columns.size(); ++i) {
            widths[i] = L.columns[i].width;
            sheetWidth += widths[i];
        }
    }
    if (props.PrintScalingMethod == 0 && !L.columns.empty()) {
        // Columns narrower than their texts take the room the page leaves beside the sheet, so that a
        // name is not cut while half the page is empty.
        const double room = L.sheetArea.width() - sheetWidth;
        if (room > kEpsilon && widenToTexts(L.columns, textWidths(grid, L.columns, L.rows), room) > 0) {
            for (size_t i = 0; i < L.columns.size(); ++i)
                widths[i] = L.columns[i].width;
        }
    }

    const std::vector<int> colStarts = paginate(widths, L.sheetArea.width() / L.scale - L.rowHeaderWidth, joinedColumns);
    for (size_t i = 0; i + 1 < colStarts.size(); ++i)
        if (colStarts[i] < colStarts[i + 1] || L.bands.empty())
            L.bands.push_back({colStarts[i], colStarts[i + 1]});
    if (L.bands.empty())
        L.bands.push_back({0, 0});
    L.rowPageStart = paginate(L.rowHeights, L.sheetArea.height() / L.scale - L.headerRows * L.headerRowHeight);
    if (L.rowPageStart.size() < 2)
        L.rowPageStart = {0, 0};
    return L;
}
