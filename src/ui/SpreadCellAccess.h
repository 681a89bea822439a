#pragma once
#include <QString>
#include <QtGlobal>

/// The cell operations of the spreadsheet grid that the shell's cell helpers use, by the grid's own
/// names. The grid widget implements it; tests use a small fake.
///
/// Coordinates are 1-based for data cells; row 0 is the column header and column 0 the row header
/// (further header rows are addressed by the grid's own negative row numbers).
/// Col and Row choose the current cell that the setters act on.
class SpreadCellAccess {
public:
    virtual ~SpreadCellAccess() = default;

    /// The column and row of the active cell.
    virtual qint32 ActiveCol() const = 0;
    virtual qint32 ActiveRow() const = 0;
    /// Reads the text of a cell into value; false when the grid cannot give it (outside the grid).
    virtual bool GetText(qint32 col, qint32 row, QString& value) const = 0;

    /// Chooses the current cell.
    virtual void SetCol(qint32 col) = 0;
    virtual void SetRow(qint32 row) = 0;
    /// Settings of the current cell.
    virtual void SetCellType(qint32 cellType) = 0;
    virtual void SetTypeHAlign(qint32 align) = 0;
    virtual void SetTypeVAlign(qint32 align) = 0;
    virtual void SetTypeNumberDecPlaces(qint16 places) = 0;
    virtual void SetTypeNumberShowSep(bool show) = 0;
};

/// Cell types of the grid.
inline constexpr qint32 kCellTypeEdit = 1;
inline constexpr qint32 kCellTypeStaticText = 5;
inline constexpr qint32 kCellTypeButton = 7;
inline constexpr qint32 kCellTypeNumber = 13;
/// Alignment value "centred" of TypeHAlign and TypeVAlign.
inline constexpr qint32 kTypeAlignCenter = 2;
/// The column or row number that stands for the active one in SpreadGetText.
inline constexpr qint32 kSpreadActiveCell = -2;

/// The text of one cell: a column or row of -2 means the grid's active column or row. Answers "" when
/// the grid cannot give the cell (or grid is null).
QString SpreadGetText(const SpreadCellAccess* grid, qint32 col, qint32 row);

/// Gives every cell of the block (rows firstRow..lastRow outer, columns firstCol..lastCol inner) the cell
/// type, visiting each cell by setting Col, then Row, then CellType. Text cells (1) are then centred
/// both ways; number cells (13) are centred vertically and show whole numbers with thousands
/// separators. Other types get nothing more. An empty range changes nothing.
void SpreadSetCellType(SpreadCellAccess* grid, qint32 cellType, qint32 firstRow, qint32 lastRow, qint32 firstCol, qint32 lastCol);
