#pragma once
#include <QString>
#include <QtGlobal>

/// Coordinates, cell types and the layered cell style of the spreadsheet grid.
///
/// Coordinates: data columns 1..MaxCols, data rows 1..MaxRows. Column 0 (also -1000) is the row-header
/// column; row 0 is the column-header row and the same cell as the first header row -1000; with several
/// header rows they are -1000, -999, -998 from the top. -1 means every column or row; -2 the active one
/// (only where a service says so).
namespace Spread {

inline constexpr int kHeader = -1000;     ///< First header row, and the row-header column.
inline constexpr int kMaxHeaderRows = 3;  ///< At most three column-header rows.
inline constexpr int kAll = -1;           ///< All columns or all rows.
inline constexpr int kActive = -2;        ///< The active column or row (services only).

/// Cell types, numbered as the grid numbers them.
enum CellTypeCode : int {
    CellTypeEdit = 1,
    CellTypeStaticText = 5,
    CellTypeButton = 7,
    CellTypeNumber = 13,
};

/// Alignment codes of TypeHAlign / TypeVAlign: 0 left (top), 1 right (bottom), 2 centre.
enum AlignCode : int { AlignStart = 0, AlignEnd = 1, AlignCenter = 2 };

/// Search flags of SearchRow / SearchCol, combined by addition.
enum SearchFlag : int {
    SearchEqual = 0,          ///< The whole cell text equals the text.
    SearchPartial = 2,        ///< The cell text contains the text.
    SearchCaseSensitive = 8,  ///< Letter case counts (otherwise it does not).
};

/// Normalises a header-row address: 0 and -1000 are the first header row (index 0), -999 the second, -998
/// the third. Returns -1 for anything else.
inline int headerIndex(int row)
{
    if (row == 0)
        return 0;
    if (row >= kHeader && row < kHeader + kMaxHeaderRows)
        return row - kHeader;
    return -1;
}
/// Column -1000 is the row-header column, the same as column 0.
inline int normaliseCol(int col)
{
    return col == kHeader ? 0 : col;
}

}  // namespace Spread

/// One setting of a cell style; gen is 0 while unset. A later setting wins over an earlier one whatever
/// level it was made on (whole sheet, column, row or cell), as the grid applies property writes in order.
template <class T>
struct StyleField {
    T value{};
    quint64 gen = 0;
    void set(const T& v, quint64 g)
    {
        value = v;
        gen = g;
    }
    void take(const StyleField& other)
    {
        if (other.gen > gen)
            *this = other;
    }
};

/// Everything the block properties set on a cell.
struct CellStyle {
    StyleField<int> cellType;
    StyleField<int> decPlaces;
    StyleField<bool> showSep;
    StyleField<double> numberMin;
    StyleField<double> numberMax;
    StyleField<int> hAlign;
    StyleField<int> vAlign;
    StyleField<bool> negRed;
    StyleField<bool> lock;
    StyleField<double> fontSize;
    StyleField<bool> fontBold;
    StyleField<quint32> backColor;
    StyleField<quint32> foreColor;
    StyleField<QString> buttonText;
    StyleField<QString> cellTag;

    /// Takes every field of other that was set later than this one's.
    void merge(const CellStyle& other)
    {
        cellType.take(other.cellType);
        decPlaces.take(other.decPlaces);
        showSep.take(other.showSep);
        numberMin.take(other.numberMin);
        numberMax.take(other.numberMax);
        hAlign.take(other.hAlign);
        vAlign.take(other.vAlign);
        negRed.take(other.negRed);
        lock.take(other.lock);
        fontSize.take(other.fontSize);
        fontBold.take(other.fontBold);
        backColor.take(other.backColor);
        foreColor.take(other.foreColor);
        buttonText.take(other.buttonText);
        cellTag.take(other.cellTag);
    }
    /// The cell type, edit when never set.
    int type() const { return cellType.gen ? cellType.value : Spread::CellTypeEdit; }
};

/// A joined block of cells (AddCellSpan): first column and row in grid coordinates and the size.
struct CellSpan {
    int col = 0;
    int row = 0;
    int cols = 1;
    int rows = 1;
    bool contains(int c, int r) const { return c >= col && c < col + cols && r >= row && r < row + rows; }
};
