#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "grid/SpreadColumn.h"
#include "grid/SpreadFormula.h"
#include "grid/SpreadTypes.h"

class SpreadRowSource;
class SpreadRowWriter;

/// The values and cell styles of one grid, addressed in grid coordinates (see SpreadTypes.h).
///
/// Values are kept column by column, numbers as numbers and other values as QVariants (no item objects;
/// grid/SpreadColumn.h), rows in slots that inserting, deleting and sorting rows never move; styles are
/// kept in four layers (whole sheet, column, row, cell), sparse, resolved per cell with the latest setting
/// winning. As a Qt model, model row i is grid row i + 1 and model column j is grid column j + 1; header
/// rows and the row-header column are reached through the grid-coordinate functions only.
class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Extra roles for delegates and renderers.
    enum Role { CellTypeRole = Qt::UserRole + 1, ButtonTextRole, LockedRole, RawValueRole };

    explicit SpreadModel(QObject* parent = nullptr);

    // Size ------------------------------------------------------------------------------------------
    int maxRows() const { return m_rows; }
    int maxCols() const { return m_cols; }
    /// Raising adds empty rows at the end; lowering drops rows with their cells.
    void setMaxRows(int rows);
    /// Raising adds empty columns; lowering drops the columns beyond with cells, header texts and spans.
    void setMaxCols(int cols);
    int colHeaderRows() const { return m_headerRows; }
    /// 1 to 3 (clamped).
    void setColHeaderRows(int rows);
    /// Last row holding a value in a data column (0 when none).
    int dataRowCnt() const;

    // Values ----------------------------------------------------------------------------------------
    /// True when (col, row) addresses a cell: a data cell, a header cell of a present header row, or a
    /// row-header cell.
    bool isCell(int col, int row) const;
    /// The stored value (null for an empty cell or a cell outside the grid).
    QVariant value(int col, int row) const;
    /// Stores a value as given; for a number cell text is read as a number (separators allowed), and a
    /// number outside the cell's range is refused (the cell keeps its value). Returns false when refused or
    /// outside the grid.
    bool setValue(int col, int row, const QVariant& value);
    /// Writes numbers into cells of one data column as setValue writes each (a number cell refuses a
    /// number outside its range and keeps its value): values[i] into grid row firstRow + rows[i]. Quicker
    /// than a setValue per cell for a whole column: the settings the column's cells share are read once,
    /// and rows in ascending order add each cell at the end of the column.
    void setNumbers(int col, int firstRow, std::span<const int> rows, std::span<const double> values);
    /// The cell's text as the grid gives it back: a number cell or a formula gives its plain value
    /// ("1234.5"), any other cell its text; empty for no value.
    QString text(int col, int row) const;
    /// The cell's text as shown: number cells formatted (decimals, separators).
    QString displayText(int col, int row) const;
    /// The number a value holds: numbers as they are, texts read with "," separators allowed; nothing for
    /// an empty or non-numeric value.
    static std::optional<double> parseNumber(const QVariant& value);
    /// True for a value held as a number (of any numeric type), not as a text.
    static bool isNumberValue(const QVariant& value);
    /// Numeric value for formulas: empty or non-numeric counts 0; NaN for a failed formula.
    double numericValue(int col, int row, int depth = 0) const;
    QString formula(int col, int row) const;
    /// Sets (non-empty) or clears (empty) a formula; the cell shows its value.
    void setFormula(int col, int row, const QString& formula);

    // Styles ----------------------------------------------------------------------------------------
    using StyleEdit = std::function<void(CellStyle&, quint64 gen)>;
    /// Applies edit to the block (col..col2, row..row2) where -1 in col or row means all: whole sheet when
    /// both are -1, a column or row layer when one is; header rows and the row-header column take their
    /// own cells.
    void editStyle(int col, int row, int col2, int row2, const StyleEdit& edit);
    /// The resolved style of one cell.
    CellStyle style(int col, int row) const;
    /// Odd/even row background and text colours (colour numbers); enabled by setOddEvenColors.
    void setOddEvenColors(quint32 oddBack, quint32 oddFore, quint32 evenBack, quint32 evenFore);
    void setProtect(bool on);
    bool protect() const { return m_protect; }
    /// True when the user cannot edit the cell (locked and protected, static text, button).
    bool isReadOnlyCell(int col, int row) const;

    // Spans -----------------------------------------------------------------------------------------
    void addSpan(const CellSpan& span);
    const std::vector<CellSpan>& spans() const { return m_spans; }
    /// The span that holds the cell, or nullptr.
    const CellSpan* spanAt(int col, int row) const;
    void clearSpans();

    // Rows and columns ------------------------------------------------------------------------------
    /// Moves rows row.. down by count; rows pushed past MaxRows are lost; MaxRows stays.
    void insertRowsKeep(int row, int count);
    /// Removes count rows from row; the rows below move up, empty rows enter at the end; MaxRows stays.
    void deleteRowsKeep(int row, int count);
    void insertColsKeep(int col, int count);
    void deleteColsKeep(int col, int count);
    /// Sorts data rows 1..MaxRows by one column; empty cells go last either way. Stable.
    void sortByColumn(int col, Qt::SortOrder order);
    /// Fills from a row source: columns = its columns, rows = its rows, header texts = column names.
    void fill(const SpreadRowSource& source);
    /// Fills as fill does, the columns and header texts being the headers, the rows whatever write hands
    /// the writer (a last row begun and not finished is dropped). When write throws, the grid is left
    /// with no rows and the exception passes on.
    void fillRows(const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write);

    /// While off, value changes send no signals; switching on refreshes every view once.
    void setNotify(bool on);
    bool notifying() const { return m_notify; }
    /// Tells the views that every cell and header may have changed (no-op while notification is off).
    void refreshAll();

    // QAbstractTableModel --------------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    /// A user edit changed a cell (not program writes).
    void cellEdited(int col, int row);

private:
    static quint64 key(int col, int row) { return (quint64(quint32(row + 4096)) << 32) | quint32(col + 4096); }
    static int keyRow(quint64 k) { return int(k >> 32) - 4096; }
    static int keyCol(quint64 k) { return int(k & 0xffffffffu) - 4096; }
    /// The row under which a row's sparse settings (cell styles, whole-row styles, formulas) are kept: for a
    /// data row its storage slot + 1, so that they move with the row for free; other rows their own number.
    int rowKey(int row) const { return row >= 1 && row <= m_rows ? int(m_slotOf[size_t(row - 1)]) + 1 : row; }
    /// Writes a cell that exists (isCell).
    void store(int col, int row, QVariant value);
    void cellChanged(int col, int row);
    void headerChanged(Qt::Orientation orientation, int first, int last);
    void headerChangedIfNotifying(Qt::Orientation orientation, int first, int last);
    /// Tells the views that the look of the cells of columns c1 to c2 and rows r1 to r2 changed (column
    /// 0: the row headers), and of those columns' header cells when asked.
    void styleChanged(int c1, int r1, int c2, int r2, bool withColumnHeaders);
    /// Tells the views that the rows from row on (and their row headers) may have changed.
    void rowsChangedFrom(int row);
    template <class Map>
    static Map shiftedKeys(const Map& map, const std::function<bool(int& col, int& row)>& move);
    void shiftColsOfSparse(const std::function<bool(int& col)>& move);
    /// Moves or drops the spans of data rows; move answers false for a span to drop.
    void shiftSpanRows(const std::function<bool(int& row)>& move);
    /// Empties the given storage slots: values, cell styles, whole-row styles and formulas.
    void clearSlots(const quint32* emptied, size_t count);
    /// Moves everything stored in slot from into the empty slot to.
    void moveSlot(quint32 from, quint32 to);
    /// Drops the rows from position rows on and packs the slots of the rows kept into 0..rows-1.
    void dropRowsFrom(int rows);
    /// The end of a fill: the data columns hold the rows in slot order; sets the rows, the header texts
    /// and drops the settings of the old rows.
    void finishFill(int rows, const QStringList& headers);
    /// The formula index is rebuilt before its next use.
    void formulasMoved() { m_readersValid = false; }
    void ensureReaders() const;
    void addReader(quint64 formulaCell, const QString& formula) const;
    void removeReader(quint64 formulaCell) const;
    /// The block of formula cells whose value reads the cell, directly or through other formulas; false
    /// when there is none.
    bool formulaReadersOf(int col, int row, int& c1, int& r1, int& c2, int& r2) const;

    int m_rows = 0;
    int m_cols = 0;
    int m_headerRows = 1;
    bool m_notify = true;
    bool m_protect = true;
    quint64 m_gen = 0;
    /// Cell values by column and storage slot: [col 0..MaxCols][slot]. Rows are kept in slots that never
    /// move; m_slotOf gives the slot of each row, so that inserting, deleting and sorting rows move row
    /// numbers, not cells. A column of few values keeps only those (grid/SpreadColumn.h).
    std::vector<SpreadColumn> m_values;
    std::vector<quint32> m_slotOf;                                       // [row-1] -> slot
    std::array<std::vector<QVariant>, Spread::kMaxHeaderRows> m_header;  // [header row][col 0..MaxCols]
    CellStyle m_sheetStyle;
    std::vector<CellStyle> m_colStyle;      // [col 0..MaxCols]
    QHash<int, CellStyle> m_rowStyle;       // by rowKey: data rows and header rows (-1000..)
    QHash<quint64, CellStyle> m_cellStyle;  // by key(col, rowKey)
    QHash<quint64, QString> m_formulas;     // by key(col, rowKey)
    std::vector<CellSpan> m_spans;
    bool m_oddEven = false;
    std::array<quint32, 4> m_oddEvenColors{};

    /// Which formulas read which cells, by grid position, so that a write repaints only the formulas it
    /// changes: formula cells by block of 64 rows of one column they read, and the formulas reading too
    /// many blocks to list (a column total), which every write checks. Rebuilt after rows or columns move.
    mutable bool m_readersValid = false;
    mutable QHash<quint64, std::vector<quint64>> m_readers;  // key(col, row / 64) -> formula cells
    mutable std::vector<quint64> m_wideReaders;
    mutable QHash<quint64, std::vector<SpreadFormula::CellRange>> m_formulaReads;  // formula cell -> ranges
};
