#pragma once
#include <QStyle>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "support/WindowLook.h"

/// Whether a grid shows its figures whole: the text of a cell, measured in the font the cell is shown
/// in, with the margins the style keeps on either side of an item's text and the grid line, is no wider
/// than its column. A wider text is drawn cut ("3,249,000…").
namespace FiguresShownWhole {

/// The width a cell's shown text needs in its column, in pixels.
inline int neededWidth(const SpreadGrid& grid, int col, int row)
{
    const QModelIndex index = grid.model()->index(row - 1, col - 1);
    QFont font = grid.font();
    const QVariant own = index.data(Qt::FontRole);
    if (own.isValid())
        font = own.value<QFont>().resolve(font);
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * margin + 1;
}

/// Every number cell of the data rows, and every cell of the code columns given, shows its text whole.
/// Cells joined across columns (a total row's label) are left out. `name` names the grid in failures;
/// with EQUIP_GRAB_DIR set, the grid's window is written there as a PNG.
inline void expectShownWhole(const SpreadGrid& grid, const QString& name, const std::vector<int>& codeCols = {})
{
    int checked = 0;
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        if (grid.isColumnHidden(c - 1))
            continue;
        const bool codes = std::find(codeCols.begin(), codeCols.end(), c) != codeCols.end();
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            const QModelIndex index = grid.model()->index(r - 1, c - 1);
            const QString shown = index.data(Qt::DisplayRole).toString();
            const CellSpan* span = grid.sheet().spanAt(c, r);
            if (shown.isEmpty() || (span && span->cols > 1))
                continue;
            if (!codes && index.data(SpreadModel::CellTypeRole).toInt() != Spread::CellTypeNumber)
                continue;
            ++checked;
            EXPECT_LE(neededWidth(grid, c, r), grid.columnWidth(c - 1))
                << name.toStdString() << " column " << c << " row " << r << ": " << shown.toStdString() << " is cut";
        }
    }
    EXPECT_GT(checked, 0) << name.toStdString() << ": no figure to look at";
    WindowLook::grab(*grid.window(), name);
}

}  // namespace FiguresShownWhole
