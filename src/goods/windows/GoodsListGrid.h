#pragma once
#include <QStringList>
#include <functional>

#include "goods/repo/ProductRepo.h"
#include "shell/GridSource.h"

/// The grid of the goods list: 32 columns, their headers those of GoodsColumnSet::ListHeaders (column 1
/// the key, column 2 the print mark as the caption of a button cell, column 19 the vehicle flag).
///
/// A query writes every row with the residual value (column 14), the monthly depreciation (24) and the
/// undepreciated balance (25) computed for today from the purchase date and price; the re-read of one
/// saved row writes those three as stored and leaves its print mark cell alone.
class GoodsListGrid final : public GridSource {
public:
    /// How the three derived columns are filled.
    enum class Derived {
        /// Computed for today.
        Today,
        /// As the row stores them.
        Stored,
    };

    /// The filter is read at each query.
    explicit GoodsListGrid(std::function<ProductRepo::ListFilter()> filter);

    int columnCount() const override;
    QString header(int col) const override;
    double width(int col) const override;
    int fill(SpreadGrid& grid) const override;
    bool fillRow(SpreadGrid& grid, int row, qint64 key) const override;

    /// The texts of the 32 columns of a row, amounts as plain numbers.
    static QStringList Cells(const ProductRow& row, Derived derived);

    /// Columns of the grid.
    static constexpr int kMarkColumn = 2;
    static constexpr int kCarColumn = 19;
    /// The columns that hold amounts.
    static const std::vector<int>& NumberColumns();

private:
    std::function<ProductRepo::ListFilter()> m_filter;
};

/// Shows a print mark in its button cell (column 2 of a row): the caption and the cell's text.
void ShowPrintMark(SpreadGrid& grid, int row, const QString& mark);
