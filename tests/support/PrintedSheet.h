#pragma once
#include <optional>

#include "grid/print/SpreadPageLayout.h"
#include "support/PrintedPdf.h"

/// Where a cell of a printed grid stands: its page (from 1) and its left and right edges in points, as
/// the layout of the print places it.
struct PrintedCell {
    int page = 0;
    double left = 0;
    double right = 0;

    /// The printed word of exactly this text on the cell's page that lies inside the cell (half a point
    /// of slack); nothing when the text is not printed whole there.
    std::optional<PrintedPdf::Word> wordInside(const PrintedPdf& pdf, const QString& text) const
    {
        for (const PrintedPdf::Word& w : pdf.words(page))
            if (w.text == text && w.left >= left - 0.5 && w.right <= right + 0.5)
                return w;
        return std::nullopt;
    }
};

/// The cell of a grid column and row in a print laid out as layout; nothing when it is not printed.
inline std::optional<PrintedCell> printedCell(const SpreadPageLayout& layout, int col, int row)
{
    int j = -1;
    for (size_t i = 0; i < layout.columns.size(); ++i)
        if (layout.columns[i].col == col)
            j = int(i);
    int k = -1;
    for (size_t i = 0; i < layout.rows.size(); ++i)
        if (layout.rows[i] == row)
            k = int(i);
    if (j < 0 || k < 0)
        return std::nullopt;
    int band = 0;
    while (band < int(layout.bands.size()) && j >= layout.bands[size_t(band)].last)
        ++band;
    int rowPage = 0;
    while (rowPage + 1 < layout.rowPages() && k >= layout.rowPageStart[size_t(rowPage) + 1])
        ++rowPage;
    double x = layout.rowHeaderWidth;
    for (int i = layout.bands[size_t(band)].first; i < j; ++i)
        x += layout.columns[size_t(i)].width;
    PrintedCell cell;
    cell.page = band * layout.rowPages() + rowPage + 1;
    cell.left = layout.sheetArea.left() + x * layout.scale;
    cell.right = cell.left + layout.columns[size_t(j)].width * layout.scale;
    return cell;
}
