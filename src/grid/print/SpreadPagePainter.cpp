#include "grid/print/SpreadPagePainter.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"
#include "grid/print/SpreadPageLayout.h"
#include "ui/Twips.h"

namespace {

constexpr double kCellPadding = SpreadPageLayout::kCellPadding;
constexpr double kLineWidth = 0.5;    // grid lines, points
constexpr double kBorderWidth = 1.0;  // the border around the sheet, points
// The least a figure is made smaller to fit its cell: what the paper's fonts measure beyond the screen's.
// A column or a joined block too narrow for its figures is widened for the print (SpreadPageLayout)
// instead; a figure that a page cannot hold on one line wraps.
constexpr double kLeastFigureScale = 0.8;

const QColor kLineColor(128, 128, 128);
const QColor kGreyShadow(224, 224, 224);

// A block of joined cells on the page: rows k0..k1-1 of the page, band columns j0..j1-1, showing the
// anchor cell's value and look.
struct Region {
    int k0, k1, j0, j1;
    int anchorCol, anchorRow;
};

class PagePainter {
public:
    PagePainter(QPainter& p, const SpreadGrid& grid, const SpreadPageLayout& L, int page, double k, QPointF origin)
        : m_p(p), m_grid(grid), m_model(grid.sheet()), m_L(L), m_page(page), m_k(k), m_origin(origin),
          m_dpi(std::max(1, p.device()->logicalDpiY())), m_s(L.scale)
    {
        const SpreadPageLayout::Band band = L.bands[size_t(L.bandOf(page))];
        m_j0 = band.first;
        m_j1 = band.last;
        const int rp = L.rowPageOf(page);
        m_k0 = L.rowPageStart[size_t(rp)];
        m_k1 = L.rowPageStart[size_t(rp) + 1];
        m_left = L.sheetArea.left();
        m_top = L.sheetArea.top();
        m_bodyLeft = m_left + L.rowHeaderWidth * m_s;
        m_bodyTop = m_top + L.headerRows * L.headerRowHeight * m_s;
        double x = m_bodyLeft;
        for (int j = m_j0; j < m_j1; ++j) {
            m_colX.push_back(x);
            x += L.columns[size_t(j)].width * m_s;
        }
        m_colX.push_back(x);
        double y = m_bodyTop;
        for (int i = m_k0; i < m_k1; ++i) {
            m_rowY.push_back(y);
            y += L.rowHeights[size_t(i)] * m_s;
        }
        m_rowY.push_back(y);
    }

    void paint()
    {
        m_p.save();
        m_p.setRenderHint(QPainter::TextAntialiasing);
        paintBlock(m_L.header, m_L.marginTop);
        paintBlock(m_L.footer, m_L.paper.height() - m_L.marginBottom - m_L.footer.height);
        paintColumnHeaders();
        paintRowHeaders();
        paintBody();
        if (m_L.border) {
            m_p.setPen(QPen(Qt::black, kBorderWidth * m_k));
            m_p.setBrush(Qt::NoBrush);
            m_p.drawRect(map(QRectF(m_left, m_top, m_colX.back() - m_left, m_rowY.back() - m_top)));
        }
        m_p.restore();
    }

private:
    QRectF map(const QRectF& r) const
    {
        return QRectF(m_origin.x() + r.x() * m_k, m_origin.y() + r.y() * m_k, r.width() * m_k, r.height() * m_k);
    }
    // A grid font at the sheet's scale on this device.
    QFont sheetFont(QFont f) const
    {
        const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
        f.setPointSizeF(std::max(0.1, points * m_s * m_k * 72.0 / m_dpi));
        return f;
    }

    // --- header and footer ----------------------------------------------------------------------------
    QString runText(const PrintedRun& run) const
    {
        if (run.type == PrintedRun::PageNumber)
            return QString::number(m_page + 1);
        if (run.type == PrintedRun::PageCount)
            return QString::number(m_L.pageCount());
        return run.text;
    }
    // The runs of one part with the page number and count filled in; neighbouring runs of one font
    // become one piece of text.
    std::vector<std::pair<QFont, QString>> pieces(const std::vector<PrintedRun>& runs) const
    {
        std::vector<std::pair<QFont, QString>> out;
        const PrintFont* last = nullptr;
        for (const PrintedRun& run : runs) {
            if (last && *last == run.font)
                out.back().second += runText(run);
            else
                out.emplace_back(run.font.toFont(m_k, m_dpi), runText(run));
            last = &run.font;
        }
        return out;
    }
    void paintBlock(const PrintedBlock& block, double top)
    {
        const double left = m_L.marginLeft;
        const double right = m_L.paper.width() - m_L.marginRight;
        double y = top;
        m_p.setPen(Qt::black);
        for (const PrintedLine& line : block.lines) {
            for (int part = 0; part < 3; ++part) {
                const auto texts = pieces(line.parts[size_t(part)]);
                double width = 0;
                for (const auto& [font, text] : texts)
                    width += QFontMetricsF(font, m_p.device()).horizontalAdvance(text);
                double x = m_origin.x() + left * m_k;
                if (part == 1)
                    x = m_origin.x() + (left + right) / 2 * m_k - width / 2;
                else if (part == 2)
                    x = m_origin.x() + right * m_k - width;
                const double baseline = m_origin.y() + (y + line.ascent) * m_k;
                for (const auto& [font, text] : texts) {
                    m_p.setFont(font);
                    m_p.drawText(QPointF(x, baseline), text);
                    x += QFontMetricsF(font, m_p.device()).horizontalAdvance(text);
                }
            }
            y += line.height;
        }
    }

    // --- headers --------------------------------------------------------------------------------------
    QColor shadow(const CellStyle& st) const
    {
        if (!m_L.shadows)
            return Qt::white;
        if (!m_L.color)
            return kGreyShadow;
        return st.backColor.gen ? colorFromBgr(st.backColor.value) : colorFromBgr(m_grid.ShadowColor());
    }
    QColor headerText(const CellStyle& st) const
    {
        if (!m_L.color)
            return Qt::black;
        return st.foreColor.gen ? colorFromBgr(st.foreColor.value) : colorFromBgr(m_grid.ShadowText());
    }
    void paintHeaderCell(const QRectF& r, int col, int row, const QString& text)
    {
        const CellStyle st = m_model.style(col, row);
        const QRectF d = map(r);
        m_p.fillRect(d, shadow(st));
        m_p.setPen(QPen(kLineColor, kLineWidth * m_k));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(d);
        QFont f = m_grid.columnHeader()->font();
        if (st.fontSize.gen)
            f.setPointSizeF(st.fontSize.value);
        if (st.fontBold.gen)
            f.setBold(st.fontBold.value);
        m_p.setFont(sheetFont(f));
        m_p.setPen(headerText(st));
        const double pad = kCellPadding * m_s * m_k;
        m_p.drawText(d.adjusted(pad, 0, -pad, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    void paintColumnHeaders()
    {
        if (m_L.headerRows == 0)
            return;
        const double h = m_L.headerRowHeight * m_s;
        if (m_L.rowHeaderWidth > 0)
            paintHeaderCell(QRectF(m_left, m_top, m_bodyLeft - m_left, h * m_L.headerRows), 0, 0, m_model.text(0, 0));
        std::set<const CellSpan*> drawn;
        for (int hr = 0; hr < m_L.headerRows; ++hr) {
            const int row = Spread::kHeader + hr;
            for (int j = m_j0; j < m_j1; ++j) {
                const int col = m_L.columns[size_t(j)].col;
                const CellSpan* span = m_model.spanAt(col, row);
                const double x = m_colX[size_t(j - m_j0)];
                if (!span) {
                    paintHeaderCell(QRectF(x, m_top + hr * h, m_colX[size_t(j - m_j0) + 1] - x, h), col, row,
                                    m_model.text(col, row));
                    continue;
                }
                if (!drawn.insert(span).second)
                    continue;
                // The joined header cell covers the span's columns on this page, its text repeated.
                int jEnd = j;
                while (jEnd < m_j1 && m_L.columns[size_t(jEnd)].col < span->col + span->cols)
                    ++jEnd;
                const int rows = std::min(span->rows, m_L.headerRows - (span->row - Spread::kHeader));
                paintHeaderCell(
                    QRectF(x, m_top + (span->row - Spread::kHeader) * h, m_colX[size_t(jEnd - m_j0)] - x, h * std::max(1, rows)),
                    span->col, span->row, m_model.text(span->col, span->row));
            }
        }
    }
    // Left edges of the row-header columns across the printed row-header width, in the proportions of
    // their widths on screen, then the right edge.
    std::vector<double> rowHeaderEdges() const
    {
        const int n = m_grid.RowHeaderCols();
        std::vector<double> widths;
        double total = 0;
        for (int c = 0; c < n; ++c) {
            widths.push_back(std::max(0.0, m_grid.RowHeaderColWidth(c)));
            total += widths.back();
        }
        std::vector<double> edges{m_left};
        for (int c = 0; c < n; ++c)
            edges.push_back(c + 1 == n
                                ? m_bodyLeft
                                : edges.back() + (m_bodyLeft - m_left) * (total > 0 ? widths[size_t(c)] / total : 1.0 / n));
        return edges;
    }
    QString rowHeaderText(int subCol, int row) const
    {
        return subCol == 0 ? m_model.headerData(row - 1, Qt::Vertical).toString() : m_grid.RowHeaderText(subCol, row);
    }
    // The row headers as on screen: every row-header column, joined blocks once with their first cell's
    // text (cut at the page's edges, the text repeated on the next page).
    void paintRowHeaders()
    {
        if (m_L.rowHeaderWidth <= 0)
            return;
        const std::vector<double> edges = rowHeaderEdges();
        const int subCols = int(edges.size()) - 1;
        std::set<std::pair<int, int>> drawn;
        for (int i = m_k0; i < m_k1; ++i) {
            const int row = m_L.rows[size_t(i)];
            for (int sc = 0; sc < subCols; ++sc) {
                const QRect b = m_grid.RowHeaderSpanAt(sc, row);
                if (!drawn.insert({b.x(), b.y()}).second)
                    continue;
                // The page rows the block covers: from this one down while the rows stay inside it.
                int last = i;
                while (last + 1 < m_k1 && m_L.rows[size_t(last + 1)] < b.y() + b.height())
                    ++last;
                const int right = std::min(subCols, b.x() + std::max(1, b.width()));
                const double y = m_rowY[size_t(i - m_k0)];
                paintHeaderCell(QRectF(edges[size_t(b.x())], y, edges[size_t(right)] - edges[size_t(b.x())],
                                       m_rowY[size_t(last - m_k0) + 1] - y),
                                0, row, rowHeaderText(b.x(), b.y()));
            }
        }
    }

    // --- body -----------------------------------------------------------------------------------------
    // Run starts of a merging column over the page's rows: equal neighbouring texts join; mode 2 joins
    // only within the runs of the column to its left. Runs end at the page's edge.
    const std::vector<int>& runsOf(int col)
    {
        if (auto it = m_runs.find(col); it != m_runs.end())
            return it->second;
        const int n = m_k1 - m_k0;
        std::vector<int> run(size_t(std::max(0, n)));
        const int mode = col >= 1 ? m_grid.ColMergeOf(col) : 0;
        const std::vector<int>* left = mode == 2 ? &runsOf(col - 1) : nullptr;
        QString prev;
        for (int k = 0; k < n; ++k) {
            const QString cur = mode ? m_model.text(col, m_L.rows[size_t(m_k0 + k)]) : QString();
            const bool same =
                k > 0 && mode && !cur.isEmpty() && cur == prev && (!left || (*left)[size_t(k)] == (*left)[size_t(k - 1)]);
            run[size_t(k)] = same ? run[size_t(k - 1)] : k;
            prev = cur;
        }
        return m_runs.emplace(col, std::move(run)).first->second;
    }
    std::vector<Region> regions(std::vector<int>& cover)
    {
        const int n = m_k1 - m_k0;
        const int w = m_j1 - m_j0;
        std::vector<Region> out;
        const auto claim = [&](Region r) {
            if ((r.k1 - r.k0) * (r.j1 - r.j0) < 2)
                return;
            for (int k = r.k0; k < r.k1; ++k)
                for (int j = r.j0; j < r.j1; ++j)
                    if (cover[size_t(k * w + j)] >= 0)
                        return;
            for (int k = r.k0; k < r.k1; ++k)
                for (int j = r.j0; j < r.j1; ++j)
                    cover[size_t(k * w + j)] = int(out.size());
            out.push_back(r);
        };
        // A joined cell lying within one run of its merging column gives way to the run, as on the screen.
        const auto withinRun = [&](const CellSpan& s) {
            if (s.cols != 1 || m_grid.ColMergeOf(s.col) == 0)
                return false;
            const std::vector<int>& run = runsOf(s.col);
            int start = -1;
            int rows = 0;
            for (int k = 0; k < n; ++k) {
                if (!s.contains(s.col, m_L.rows[size_t(m_k0 + k)]))
                    continue;
                if (rows > 0 && run[size_t(k)] != start)
                    return false;
                start = run[size_t(k)];
                ++rows;
            }
            // The run must reach beyond the joined cell, or both are the same block.
            return rows > 0 && std::count(run.begin(), run.end(), start) > rows;
        };
        for (const CellSpan& s : m_model.spans()) {
            if (s.row < 1 || s.col < 1 || withinRun(s))
                continue;
            Region r{n, -1, w, -1, s.col, s.row};
            for (int k = 0; k < n; ++k)
                if (s.contains(s.col, m_L.rows[size_t(m_k0 + k)]))
                    r.k0 = std::min(r.k0, k), r.k1 = std::max(r.k1, k + 1);
            for (int j = 0; j < w; ++j)
                if (s.contains(m_L.columns[size_t(m_j0 + j)].col, s.row))
                    r.j0 = std::min(r.j0, j), r.j1 = std::max(r.j1, j + 1);
            if (r.k1 > r.k0 && r.j1 > r.j0)
                claim(r);
        }
        for (int j = 0; j < w; ++j) {
            const int col = m_L.columns[size_t(m_j0 + j)].col;
            if (m_grid.ColMergeOf(col) == 0)
                continue;
            const std::vector<int>& run = runsOf(col);
            for (int k = 0; k < n;) {
                int end = k + 1;
                while (end < n && run[size_t(end)] == k)
                    ++end;
                claim(Region{k, end, j, j + 1, col, m_L.rows[size_t(m_k0 + k)]});
                k = end;
            }
        }
        return out;
    }
    void paintCell(const QRectF& r, int col, int row)
    {
        const QModelIndex index = m_model.index(row - 1, col - 1);
        const QRectF d = map(r);
        if (m_L.color) {
            const QVariant back = m_model.data(index, Qt::BackgroundRole);
            if (back.canConvert<QBrush>())
                m_p.fillRect(d, back.value<QBrush>());
        }
        // A button cell prints its caption, as the grid shows it.
        const QString text = m_model.style(col, row).type() == Spread::CellTypeButton
                                 ? m_model.data(index, SpreadModel::ButtonTextRole).toString()
                                 : m_model.data(index, Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        QFont f = m_grid.font();
        const QVariant own = m_model.data(index, Qt::FontRole);
        if (own.canConvert<QFont>()) {
            const QFont o = own.value<QFont>();
            if (o.pointSizeF() > 0)
                f.setPointSizeF(o.pointSizeF());
            f.setBold(o.bold());
        }
        const double pad = kCellPadding * m_s * m_k;
        const QRectF inner = d.adjusted(pad, 0, -pad, 0);
        QFont font = sheetFont(f);
        bool wrap = false;
        if (SpreadPageLayout::printsWhole(text)) {
            if (const std::optional<QFont> smaller = fitted(font, text, inner.width())) {
                font = *smaller;
            } else {
                font = wrapped(font, text, inner);
                wrap = true;
            }
        }
        m_p.setFont(font);
        QColor fore = Qt::black;
        const QVariant fv = m_model.data(index, Qt::ForegroundRole);
        if (m_L.color && fv.canConvert<QBrush>())
            fore = fv.value<QBrush>().color();
        m_p.setPen(fore);
        const QVariant align = m_model.data(index, Qt::TextAlignmentRole);
        const int flags =
            (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | (wrap ? int(Qt::TextWrapAnywhere) : 0);
        m_p.save();
        // A figure wrapped onto lines as wide as its cell is never cut, also where the cell is too low.
        if (!wrap)
            m_p.setClipRect(d);
        m_p.drawText(inner, flags, text);
        m_p.restore();
    }
    // The font, or the font made smaller when the text is wider than the room, so that the whole text
    // fits: a figure is never cut at its cell's edge (an amount would lose its leading digits). Nothing
    // when it would have to be smaller than kLeastFigureScale of the font to fit.
    std::optional<QFont> fitted(QFont font, const QString& text, double room) const
    {
        const double least = font.pointSizeF() * kLeastFigureScale;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const double width = QFontMetricsF(font, m_p.device()).size(0, text).width();
            if (width <= room || width <= 0)
                return font;
            if (room <= 0 || font.pointSizeF() <= least)
                return std::nullopt;
            font.setPointSizeF(std::max(least, font.pointSizeF() * room / width * 0.995));
        }
        return QFontMetricsF(font, m_p.device()).size(0, text).width() <= room ? std::optional<QFont>(font) : std::nullopt;
    }
    // The font for a figure that does not fit its cell on one line at a readable size and wraps onto
    // more: as large as lets its lines fit the cell's height, between kLeastFigureScale of the font and
    // the font itself (the print makes its rows high enough for the font).
    QFont wrapped(QFont font, const QString& text, const QRectF& room) const
    {
        const double full = font.pointSizeF();
        for (const double scale : {1.0, 0.95, 0.9, 0.85, kLeastFigureScale}) {
            font.setPointSizeF(full * scale);
            const QFontMetricsF metrics(font, m_p.device());
            if (metrics.boundingRect(QRectF(0, 0, room.width(), 1e9), Qt::TextWrapAnywhere, text).height() <= room.height())
                break;
        }
        return font;
    }
    QRectF cellRect(int k0, int k1, int j0, int j1) const
    {
        return QRectF(m_colX[size_t(j0)], m_rowY[size_t(k0)], m_colX[size_t(j1)] - m_colX[size_t(j0)],
                      m_rowY[size_t(k1)] - m_rowY[size_t(k0)]);
    }
    void paintBody()
    {
        const int n = m_k1 - m_k0;
        const int w = m_j1 - m_j0;
        std::vector<int> cover(size_t(std::max(0, n * w)), -1);
        const std::vector<Region> joined = regions(cover);
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < w; ++j)
                if (cover[size_t(k * w + j)] < 0)
                    paintCell(cellRect(k, k + 1, j, j + 1), m_L.columns[size_t(m_j0 + j)].col, m_L.rows[size_t(m_k0 + k)]);
        for (const Region& r : joined)
            paintCell(cellRect(r.k0, r.k1, r.j0, r.j1), r.anchorCol, r.anchorRow);
        if (!m_L.gridLines)
            return;
        // Lines last, so that no cell's background covers a neighbour's edge.
        m_p.setPen(QPen(kLineColor, kLineWidth * m_k));
        m_p.setBrush(Qt::NoBrush);
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < w; ++j)
                if (cover[size_t(k * w + j)] < 0)
                    m_p.drawRect(map(cellRect(k, k + 1, j, j + 1)));
        for (const Region& r : joined)
            m_p.drawRect(map(cellRect(r.k0, r.k1, r.j0, r.j1)));
    }

    QPainter& m_p;
    const SpreadGrid& m_grid;
    const SpreadModel& m_model;
    const SpreadPageLayout& m_L;
    int m_page;
    double m_k;
    QPointF m_origin;
    int m_dpi;
    double m_s;
    int m_j0 = 0, m_j1 = 0, m_k0 = 0, m_k1 = 0;
    double m_left = 0, m_top = 0, m_bodyLeft = 0, m_bodyTop = 0;
    std::vector<double> m_colX;  // left edge of each band column, then the right edge of the last
    std::vector<double> m_rowY;  // top edge of each page row, then the bottom edge of the last
    std::map<int, std::vector<int>> m_runs;
};

}  // namespace

void paintSpreadPage(QPainter& painter, const SpreadGrid& grid, const SpreadPageLayout& layout, int page, double pointPixels,
                     QPointF origin)
{
    if (page < 0 || page >= layout.pageCount())
        return;
    PagePainter(painter, grid, layout, page, pointPixels, origin).paint();
}
