#pragma once
// The floor of writing a stock matrix into its grid: the same values written bare into the same grid's
// storage with its notifications off. The grid is emptied and sized, then every goods header text,
// location, filled cell and total is written as it is. None of the sheet's number formats, spans, tags,
// colours, hidden row or row numbers, and the totals as numbers rather than their texts.
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/StockMatrixSheet.h"

namespace bench {

inline void writeMatrixBare(SpreadGrid& grid, const StockMatrix& matrix)
{
    constexpr int first = StockMatrixSheet::kFirstGoodsCol;
    grid.setReDraw(false);
    grid.setMaxRows(0);
    grid.setMaxCols(first - 1 + matrix.columnCount());
    grid.setMaxRows(matrix.rowCount() + 3);
    for (int c = 0; c < matrix.columnCount(); ++c) {
        const GoodsGroup& group = matrix.columns()[size_t(c)];
        grid.SetText(first + c, Spread::kHeader, group.name);
        grid.SetText(first + c, Spread::kHeader + 1, group.standHeader());
    }
    SpreadModel& sheet = grid.sheet();
    for (int r = 0; r < matrix.rowCount(); ++r) {
        const auto& location = matrix.rows()[size_t(r)];
        sheet.setValue(1, r + 1, location.at.site());
        sheet.setValue(2, r + 1, location.siteName);
        sheet.setValue(3, r + 1, location.at.client());
        sheet.setValue(4, r + 1, location.clientName);
    }
    for (int c = 0; c < matrix.columnCount(); ++c) {
        const auto rows = matrix.cellRows(c);
        const auto values = matrix.cellValues(c);
        for (size_t i = 0; i < rows.size(); ++i)
            sheet.setValue(first + c, rows[i] + 1, values[i]);
    }
    const int totals = matrix.rowCount() + 1;
    for (int c = 0; c < matrix.columnCount(); ++c) {
        sheet.setValue(first + c, totals, matrix.siteTotal(c));
        sheet.setValue(first + c, totals + 1, matrix.depotTotal(c));
        sheet.setValue(first + c, totals + 2, matrix.grandTotal(c));
    }
    grid.setReDraw(true);
}

}  // namespace bench
