#pragma once
#include "ui/SpreadCellAccess.h"
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QTableView>
#include <functional>
#include <vector>

#include "grid/SpreadMergeRuns.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadTypes.h"

class SpreadDelegate;
class SpreadHeaderView;
class SpreadRowHeaderView;
class SpreadRowSource;
class SpreadRowWriter;
class SpreadGrid;

/// Writes a grid to an Excel file. The grid writes through the .xlsx writer of its export layer unless
/// another writer is installed (tests install fakes).
class SpreadExcelWriter {
public:
    virtual ~SpreadExcelWriter() = default;
    /// One sheet named sheetName into file, a log into logFile; true on success.
    virtual bool exportSheet(const SpreadGrid& grid, const QString& file, const QString& sheetName, const QString& logFile) = 0;
    /// The grid's whole book into file; true on success.
    virtual bool exportBook(const SpreadGrid& grid, const QString& file, const QString& logFile) = 0;
};

/// The system's spreadsheet grid: a QTableView over a SpreadModel, with the grid operations every list,
/// search, report and calculation window uses, under the names those windows use.
///
/// Coordinates are those of SpreadTypes.h. Block properties act on the block chosen by Col/Row (a single
/// cell; setting Col or Row also moves Col2 or Row2 there) widened by Col2/Row2; -1 in Col or Row means
/// all columns or rows. Program writes (SetText, Text, Formula) work on locked cells; locking only stops
/// the user. Colours are colour numbers r + 256·g + 65536·b. ColWidth is in character widths of the grid's
/// font, RowHeight in points.
///
/// Figures are never shown cut: a column holding number cells or codes (texts of printable ASCII without
/// blanks that hold a digit: goods codes, dates, numbers written as text) is shown at least as wide as its
/// widest figure needs in the cell's font with the item margins, and never narrower than its set width
/// (ColWidth). The columns are measured after each fill (setDataSource, fillRows), when painting is
/// switched back on, when a width is set and when a column is shown again (while painting is off, when it
/// is switched back on); cells written while painting is on widen their columns at the next pass of the
/// event loop. A grid of more than kMeasureAllCells cells (the stock matrix: thousands of goods columns)
/// measures a column when it first comes into view after the fill, so that the fill reads only the
/// columns a user sees. Names and remarks keep their widths (a cut one shows its whole text as a tip).
/// The widening is no width the user chose: it is neither reported by ColWidthChanged nor stored. A
/// column the user drags narrower than its figures keeps that width until the next measuring; its
/// figures then show marks (SpreadDelegate), and the print and the Excel export still give them room.
class SpreadGrid : public QTableView, public SpreadCellAccess {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    // The cell access the shell's cell helpers (SpreadGetText, SpreadSetCellType) use ----------------
    void SetCol(qint32 col) override { setCol(col); }
    void SetRow(qint32 row) override { setRow(row); }
    void SetCellType(qint32 cellType) override { setCellType(cellType); }
    void SetTypeHAlign(qint32 align) override { setTypeHAlign(align); }
    void SetTypeVAlign(qint32 align) override { setTypeVAlign(align); }
    void SetTypeNumberDecPlaces(qint16 places) override { setTypeNumberDecPlaces(places); }
    void SetTypeNumberShowSep(bool show) override { setTypeNumberShowSep(show); }

    SpreadModel& sheet() { return *m_model; }
    const SpreadModel& sheet() const { return *m_model; }

    // Size and addressing -----------------------------------------------------------------------------
    int MaxRows() const { return m_model->maxRows(); }
    void setMaxRows(int rows);
    int MaxCols() const { return m_model->maxCols(); }
    void setMaxCols(int cols);
    /// Last row holding data.
    int DataRowCnt() const { return m_model->dataRowCnt(); }
    int ColHeaderRows() const { return m_model->colHeaderRows(); }
    void setColHeaderRows(int rows);
    /// The grid's setting for its row headers (column 0); they show when it is on and column 0 is not hidden.
    bool RowHeadersShow() const { return m_rowHeadersShow; }
    void setRowHeadersShow(bool show);
    /// True when the row headers are shown: RowHeadersShow is on and column 0 is not hidden.
    bool rowHeadersVisible() const { return m_rowHeadersShow && !m_rowHeaderColHidden; }
    bool ColHeadersShow() const;
    void setColHeadersShow(bool show);
    /// Active cell, 0 when there is none.
    int ActiveRow() const override;
    int ActiveCol() const override;
    void SetActiveCell(int col, int row);
    /// First visible data row; setting it scrolls that row to the top.
    int TopRow() const;
    void setTopRow(int row);
    /// The grid has no type-to-find: a typed character edits the active cell where cells take typing and
    /// never moves the active row (a digit typed blind into a list of goods picks no goods by its code).
    void keyboardSearch(const QString& search) override;
    /// Control name (objectName without the "_index" of a control-array member) and array index (-1 none).
    QString Name() const;
    int Index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    int Col() const { return m_col; }
    void setCol(int col);
    int Row() const { return m_row; }
    void setRow(int row);
    int Col2() const { return m_col2; }
    void setCol2(int col) { m_col2 = col; }
    int Row2() const { return m_row2; }
    void setRow2(int row) { m_row2 = row; }

    // Values ------------------------------------------------------------------------------------------
    void SetText(int col, int row, const QString& value);
    /// Gives the cell's text (number and formula cells their plain value) in value; false when the cell is
    /// outside the grid or empty.
    bool GetText(int col, int row, QString& value) const override;
    /// Text of the cell (Col, Row); setting writes every cell of the block.
    QString Text() const;
    void setText(const QString& text);
    QString CellTag() const;
    void setCellTag(const QString& tag);
    QString Formula() const;
    void setFormula(const QString& formula);
    /// Fills the grid from a row source: columns, header texts and rows as the source has them.
    void setDataSource(const SpreadRowSource& source);
    /// Fills the grid as setDataSource does, the columns and header texts being the headers, the cells
    /// those write hands the writer row after row (SpreadModel::fillRows). When write throws, the grid
    /// has no rows and the exception passes on.
    void fillRows(const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write);

    // Cell style of the block ---------------------------------------------------------------------------
    int CellType() const;
    void setCellType(int type);
    void setTypeNumberDecPlaces(int places);
    void setTypeNumberShowSep(bool on);
    void setTypeNumberMin(double min);
    void setTypeNumberMax(double max);
    void setTypeHAlign(int align);
    void setTypeVAlign(int align);
    void setTypeNegRed(bool on);
    bool Lock() const;
    void setLock(bool on);
    double FontSize() const;
    /// Font size of the block in points; a size that is not above 0 and at most kMaxFontSize changes nothing.
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    quint32 BackColor() const;
    void setBackColor(quint32 colour);
    quint32 ForeColor() const;
    void setForeColor(quint32 colour);
    void setButtonText(const QString& text);
    bool Protect() const { return m_model->protect(); }
    void setProtect(bool on);

    // Rows and columns ----------------------------------------------------------------------------------
    bool RowHidden() const;
    /// Hides or shows the rows Row..Row2 (-1 all).
    void setRowHidden(bool hidden);
    bool ColHidden() const;
    /// Hides or shows the columns Col..Col2 (-1 all data columns); column 0 is the row-header column.
    void setColHidden(bool hidden);
    /// The widest column, in character widths, and the highest row and largest font, in points, that the
    /// grid takes (the limits of a worksheet, where the grid's contents also go).
    static constexpr double kMaxColWidth = 255;
    static constexpr double kMaxRowHeight = 409;
    static constexpr double kMaxFontSize = 409;
    /// The most cells a grid measures for its figures at once; a larger grid measures a column when it
    /// comes into view.
    static constexpr qint64 kMeasureAllCells = 1000000;
    /// The width of a column as set (by the program, the layout file or the user's drag), in character
    /// widths: the least width the column shows. A column of figures shows wider where its figures need it.
    double ColWidth(int col) const;
    /// Whether the figures of a column may need more room than the column shows: the column is no wider
    /// than its widest figure was on screen when last measured (a user may have narrowed it since), or it
    /// has not been measured since its cells were filled. A column of names, or one wider than its
    /// figures, answers false.
    bool figuresMayNotFit(int col) const;
    /// Width of a column in character widths; -1 for every column. A width that is not a number, below 0
    /// or above kMaxColWidth changes nothing.
    void setColWidth(int col, double width);
    double RowHeight(int row) const;
    /// Height in points of a data row, of every row (-1) or of header row 0 (all header rows). A height
    /// that is not a number or above kMaxRowHeight changes nothing.
    void setRowHeight(int row, double points);
    /// Merge mode of column Col: 0 none, 1 equal neighbouring cells merge, 2 only within the left column's runs.
    int ColMerge() const;
    void setColMerge(int mode);
    QString ColTag() const;
    void setColTag(const QString& tag);
    /// Merge mode and tag of a column without moving Col (for renderers of the grid).
    int ColMergeOf(int col) const;
    QString ColTagOf(int col) const;
    int FrozenColCount() const { return m_frozenCount; }
    void setFrozenColCount(int count);
    int ScrollBarMode() const { return m_scrollBarMode; }
    /// 0 none, 1 horizontal, 2 vertical, 3 both.
    void setScrollBarMode(int mode);
    void InsertRows(int row, int count);
    void DeleteRows(int row, int count);
    void InsertCols(int col, int count);
    void DeleteCols(int col, int count);
    void AddCellSpan(int col, int row, int numCols, int numRows);
    /// Several row-header columns side by side (at least 1), numbered 0 (the leftmost, whose texts are
    /// those of column 0) upwards; together they are the row headers' width. The corner above them
    /// shows the text of cell (0, 0).
    int RowHeaderCols() const { return int(m_rowHeaderColWidths.size()); }
    void setRowHeaderCols(int count);
    /// Width of row-header column subCol in character widths.
    void setRowHeaderColWidth(int subCol, double width);
    double RowHeaderColWidth(int subCol) const
    {
        return subCol >= 0 && subCol < RowHeaderCols() ? m_rowHeaderColWidths[size_t(subCol)] : 0.0;
    }
    /// Text of a row-header cell of a data row; subCol 0 is the row-header column itself (SetText(0, row)).
    void SetRowHeaderText(int subCol, int row, const QString& text);
    QString RowHeaderText(int subCol, int row) const;
    /// Joins row-header cells into one from (subCol, row) over numCols columns and numRows rows; it shows
    /// the text of its first cell. A join that overlaps earlier ones replaces them.
    void AddRowHeaderSpan(int subCol, int row, int numCols, int numRows);
    void ClearRowHeaderSpans();
    /// The joined block of row-header cells that covers (subCol, row), as (subCol, row, cols, rows).
    QRect RowHeaderSpanAt(int subCol, int row) const;

    // Search --------------------------------------------------------------------------------------------
    /// First column after colStart (0 = from the first) up to colEnd (-1 = the last) whose text matches;
    /// -1 when none. Flags: 0 equal, 2 contains, + 8 letter case counts.
    int SearchRow(int row, int colStart, int colEnd, const QString& text, int flags) const;
    /// First row after rowStart up to rowEnd whose text in column col matches; -1 when none.
    int SearchCol(int col, int rowStart, int rowEnd, const QString& text, int flags) const;

    // Painting ------------------------------------------------------------------------------------------
    bool ReDraw() const { return m_redraw; }
    /// Off: changes are not painted until it is switched on again.
    void setReDraw(bool on);
    void Refresh();
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // House style ---------------------------------------------------------------------------------------
    int OperationMode() const { return m_operationMode; }
    /// 0 normal, 1 read-only, 2 row mode, 3 single selection (whole rows).
    void setOperationMode(int mode);
    int SelectBlockOptions() const { return m_selectBlockOptions; }
    void setSelectBlockOptions(int options);
    bool EditModePermanent() const { return m_editPermanent; }
    void setEditModePermanent(bool on);
    bool EditModeReplace() const { return m_editReplace; }
    void setEditModeReplace(bool on) { m_editReplace = on; }
    int UserColAction() const { return m_userColAction; }
    /// 1: a click on a column header sorts the rows by that column (again: the other way).
    void setUserColAction(int action) { m_userColAction = action; }
    quint32 ShadowColor() const { return m_shadowColor; }
    void setShadowColor(quint32 colour);
    quint32 ShadowText() const { return m_shadowText; }
    void setShadowText(quint32 colour);
    quint32 SelBackColor() const { return m_selBackColor; }
    void setSelBackColor(quint32 colour);
    void SetOddEvenRowColor(quint32 oddBack, quint32 oddFore, quint32 evenBack, quint32 evenFore);
    // Settings kept for the windows that read them back; the grid looks the same whatever they hold.
    int AppearanceStyle() const { return m_appearanceStyle; }
    void setAppearanceStyle(int v) { m_appearanceStyle = v; }
    int CursorType() const { return m_cursorType; }
    void setCursorType(int v) { m_cursorType = v; }
    int CursorStyle() const { return m_cursorStyle; }
    void setCursorStyle(int v) { m_cursorStyle = v; }
    bool NoBeep() const { return m_noBeep; }
    void setNoBeep(bool v) { m_noBeep = v; }
    bool DAutoCellTypes() const { return m_dAutoCellTypes; }
    void setDAutoCellTypes(bool v) { m_dAutoCellTypes = v; }
    int BackColorStyle() const { return m_backColorStyle; }
    void setBackColorStyle(int v) { m_backColorStyle = v; }
    int TextTip() const { return m_textTip; }
    /// Not 0: resting the mouse on a cell whose text does not fit shows the whole text as a tip.
    void setTextTip(int v) { m_textTip = v; }
    /// Built-in key actions 0..2 (key 0 = none); the grid has no built-in key actions of its own.
    void SetActionKey(int action, bool shift, bool ctrl, int key);
    /// 2: formulas use relative row-column references (the only notation the grid reads).
    void SetRefStyle(int style) { m_refStyle = style; }
    int RefStyle() const { return m_refStyle; }

    /// The block the user has selected (grid coordinates; 0 when nothing is selected).
    int SelBlockCol1() const;
    int SelBlockCol2() const;
    int SelBlockRow1() const;
    int SelBlockRow2() const;

    // Export seam ---------------------------------------------------------------------------------------
    /// Installs another writer (not owned); nullptr returns to the .xlsx writer.
    static void setExcelWriter(SpreadExcelWriter* writer);
    /// Writes the grid's one sheet, named sheetName, into file and a line into logFile; false when the
    /// writer fails.
    bool ExportToExcel(const QString& file, const QString& sheetName, const QString& logFile);
    /// Writes the grid's book (its one sheet) into file and a line into logFile; false when the writer fails.
    bool ExportExcelBook(const QString& file, const QString& logFile);

    SpreadHeaderView* columnHeader() const { return m_header; }
    using QTableView::edit;

signals:
    /// After the user has changed the widths of the columns col1..col2 (at the end of the drag).
    void ColWidthChanged(int col1, int col2);
    /// Before the grid handles a key; a handler that sets keyCode to 0 keeps it from the grid.
    /// Shift: 1 Shift, 2 Ctrl, 4 Alt, added.
    void KeyDown(int& keyCode, int shift);
    /// A typed character; setting keyAscii to 0 drops it.
    void KeyPress(int& keyAscii);
    /// Button 1 left, 2 right, 4 middle; x and y in twips from the grid's top left.
    void MouseDown(int button, int shift, int x, int y);
    /// A click on a cell; row 0 for the column header, column 0 for the row header.
    void Click(int col, int row);
    void DblClick(int col, int row);
    /// Mode 1 when editing of (col, row) begins, 0 when it ends; changeMade when the text was changed.
    /// The end is told once per edit, when the cell's own editor closes, after its text went to the cell.
    void EditModeChanged(int col, int row, int mode, bool changeMade);
    /// A button cell that is not locked was clicked.
    void ButtonCellClicked(int col, int row, int buttonDown);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    class FrozenView;
    friend class FrozenView;
    struct Block {
        int c1, r1, c2, r2;
    };
    Block block() const;
    /// The first syllable the input method composes while no cell is being edited, into the active
    /// cell's editor.
    void composeIntoNewEditor(const QInputMethodEvent& first);
    void forgetDroppedRowHeights();
    void forgetDroppedColumnSettings();
    void editBlockStyle(const SpreadModel::StyleEdit& edit);
    void applyHeaderColors();
    void applySelection();
    void applyBodySpans();
    /// Adds the changed cells (model coordinates) to the noted block of a pass; true when the pass is to be
    /// scheduled, false when it was due already.
    static bool noteChangedCells(QRect& noted, bool& pending, const QModelIndex& topLeft, const QModelIndex& bottomRight);
    /// Notes cells whose texts changed, for the merged columns to follow at the next pass of the event loop.
    void scheduleSpans(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    /// Re-merges the rows of the noted changes only, or everything when that cannot be done.
    void applyPendingSpans();
    /// Notes written cells, for their columns to widen to their figures at the next pass of the event loop.
    void scheduleFigureFit(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    /// Gives the columns c1..c2 the width their figures in rows r1..r2 need: with whole (every row
    /// measured) at least the set width, else only ever wider than they are.
    void fitFigureColumns(int c1, int c2, int r1, int r2, bool whole);
    /// Every column measured again (whole), after a fill or when painting is switched back on: at once,
    /// or in a large grid the columns in view and the others as they come into view.
    void fitAllFigureColumns();
    /// Measures the columns still due that are in view (the frozen ones and those beside them).
    void fitDueColumnsInView();
    /// Measures one column (whole) now, or in a large grid when it comes into view.
    void fitColumnWhenSeen(int col);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onHeaderClicked(int logical);
    void updateFrozen();
    void onFrozenSectionResized(int logical, int newSize);
    /// Width in pixels of the shown frozen columns; 0 when the grid has none.
    int frozenWidth() const;
    bool hasFrozenPart() const { return m_frozen && m_frozenCount > 0; }
    /// Horizontal scroll positions with frozen columns: each puts a column's left edge against the frozen
    /// part. The one at or after (up) or at or before (!up) a position, and the last one needed.
    int frozenScrollStop(int value, bool up) const;
    int frozenScrollMax() const;
    /// The scroll position that shows the non-frozen column col whole beside the frozen part.
    int frozenScrollFor(int col, int current) const;
    void stepFrozenScroll(int action);
    void updateRowHeaderVisibility();
    double charPixels() const;
    int rowPixels(double points) const;
    double rowPoints(int pixels) const;
    void emitMouseDown(QMouseEvent* event, QWidget* source);
    void connectDelegate(SpreadDelegate* delegate);
    void updateCorner();
    /// Key code (letters and digits their ASCII codes, F1 112, Enter 13, ...) of a Qt key; 0 for others.
    static int keyCode(int qtKey);
    /// 1 Shift, 2 Ctrl, 4 Alt, added.
    static int keyShift(Qt::KeyboardModifiers modifiers);
    void moveRowSettings(int from, const std::function<int(int)>& newRow);
    /// Inserts (count > 0) or deletes (count < 0) columns at col, keeping MaxCols.
    void moveColumns(int col, int count);

    SpreadModel* m_model;
    SpreadHeaderView* m_header;
    SpreadRowHeaderView* m_rowHeader = nullptr;
    SpreadDelegate* m_delegate;
    QTableView* m_frozen = nullptr;  // a FrozenView
    SpreadHeaderView* m_frozenHeader = nullptr;
    QWidget* m_corner = nullptr;
    int m_col = 1, m_row = 1, m_col2 = 1, m_row2 = 1;
    int m_index = -1;
    bool m_redraw = true;
    bool m_spansPending = false;
    /// The cells changed since the merged columns were last brought up to date (model coordinates).
    QRect m_spansDirty;
    SpreadMergeRuns m_mergeRuns;
    bool m_fitPending = false;
    /// Columns of a large grid not measured since its last fill (1: due), by column.
    std::vector<char> m_figuresDue;
    int m_figuresDueCount = 0;
    /// The cells written since the columns were last fitted to their figures (model coordinates).
    QRect m_fitDirty;
    bool m_programResize = false;
    bool m_frozenSync = false;  // the grid itself is sizing the frozen part's columns
    bool m_scrollSnap = false;  // the grid itself is moving the horizontal scroll: no snapping to a column edge
    bool m_rowHeadersShow = true;
    bool m_rowHeaderColHidden = false;
    std::vector<double> m_rowHeaderColWidths{0};  // in character widths; 0: as the single column's own width
    bool m_editChanged = false;
    QModelIndex m_editing;
    /// The editor of the cell being edited (m_editing). A request to commit or close any other editor is
    /// left over from one closed before and is dropped.
    QPointer<QWidget> m_editor;
    /// The editor whose end is being told (EditModeChanged); a second request to close it meanwhile is
    /// dropped.
    QPointer<QWidget> m_closingEditor;
    std::vector<int> m_resizedCols;
    QHash<int, double> m_colWidth;  // set widths in character units, by column
    /// The pixels each measured column's figures needed when it was last measured (0: it holds none).
    QHash<int, int> m_figureWidth;
    QHash<int, int> m_colMerge;
    QHash<int, QString> m_colTag;
    QHash<int, double> m_rowHeights;  // rows given their own height, in points
    double m_rowHeightAll = 0;        // 0: the font's own height
    double m_headerRowHeight = 0;
    int m_frozenCount = 0;
    int m_scrollBarMode = 3;
    int m_operationMode = 0;
    int m_selectBlockOptions = 15;
    bool m_editPermanent = false;
    bool m_editReplace = false;
    int m_userColAction = 0;
    int m_sortCol = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    quint32 m_shadowColor = 16048844;
    quint32 m_shadowText = 0;
    quint32 m_selBackColor = 12254974;
    int m_appearanceStyle = 0;
    int m_cursorType = 0;
    int m_cursorStyle = 0;
    bool m_noBeep = false;
    bool m_dAutoCellTypes = true;
    int m_backColorStyle = 0;
    int m_textTip = 0;
    int m_refStyle = 2;
    int m_actionKeys[3] = {0, 0, 0};
};
