/*
 * Fills the grid from the repository under the filter boxes, keeps a row without a key at its end
 * for new entries, and stores a row when the edit of one of its cells ends. Edits run through
 * editModeChanged, which notes the cell's text when the editor opens and calls editEnded when it
 * closes; editEnded decides whether SaveRecord runs. The old text and the Enter flag are shared by
 * the edit, refresh and F3 paths, so a path that moves the active cell or stores a value has to
 * set them again. After a refresh, a stored edit or a delete the total is added up anew.
 */
#include "bills/windows/FrmAccount_Edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "bills/rules/AccountStore.h"
#include "bills/windows/FrmAccount_Search.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/WholeNumber.h"
#include "core/modDate2.h"
#include "core/modMsgBox.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/ImeMode.h"
#include "ui/PopupMenuItems.h"
#include "ui/SSPanel.h"
#include "ui/SpreadCellAccess.h"
#include "ui/Twips.h"
#include "ui/cFpPreview.h"
#include "ui/chameleonButton.h"

namespace {

// Also the section under which the "기간무시" state is looked up in the settings, so another name here
// would no longer find the kept state.
const QString kName = QStringLiteral("FrmAccount_Edit");
const QString kAll = QStringLiteral("모두보기");
const QString kIgnorePeriodKey = QStringLiteral("기간무시");

/// Columns of the grid, counted from 1.
enum Col { ColKey = 1, ColDate, ColCategory, ColItem, ColPrice, ColRemark };

constexpr int kSearchButtonWidth = 1905;
/// The amounts a cell takes.
constexpr double kPriceLimit = 999999999.99;

using Grid = RowGridSource<AccountRow>;

// The source holds the window's pointer and asks for filter() when a query runs, not when it is
// built. That matters because the constructor passes it to the base class before the filter boxes
// exist.
std::shared_ptr<const GridSource> entryGrid(const FrmAccount_Edit* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("code"), 8, Grid::field(&AccountRow::account_code)},
                                  {QStringLiteral("등록일자"), 23.5, Grid::field(&AccountRow::account_date)},
                                  {QStringLiteral("구    분"), 23.5, Grid::field(&AccountRow::account_check)},
                                  {QStringLiteral("항    목"), 23.5, Grid::field(&AccountRow::account_name)},
                                  // The amount goes into its number cell as the number stored, which the total adds up.
                                  {QStringLiteral("금    액"), 23.5, {}, &AccountRow::account_price},
                                  {QStringLiteral("비    고"), 23.5, Grid::field(&AccountRow::account_bigo)}},
        [window](const Grid::Each& each) { AccountRepo::list(window->filter(), each); }, &AccountRepo::byKey);
}

ListWindowDef bookList(const FrmAccount_Edit* window)
{
    return {kName,
            QStringLiteral("현금출납장"),
            entryGrid(window),
            {},
            {1},
            &AccountRepo::remove,
            // No edit window: entries are typed into the grid.
            {}};
}

/// The input limit of a column's cells, in characters; 0 for none (the amount, limited by its range).
int inputLimit(int col)
{
    switch (col) {
    case ColKey:
    case ColDate: return 60;
    case ColCategory:
    case ColItem: return 100;
    case ColRemark: return 500;
    default: return 0;
    }
}

}  // namespace

FrmAccount_Edit::FrmAccount_Edit(QWidget* parent) : ListWindow(bookList(this), parent)
{
    buildFilterControls();
    SpreadGrid& grid = spList();
    connect(&grid, &SpreadGrid::EditModeChanged, this, &FrmAccount_Edit::editModeChanged);
    connect(&grid, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        // Key 13 is Enter. The flag lets editEnded go on for an empty cell that the grid does not
        // report as changed.
        if (keyCode == 13) {
            m_bEnterPressed = true;
        } else if (keyCode == 40) {
            // Down lands on the category cell of the next row.
            SpreadGrid& g = spList();
            // Sets the column only, in the same row, and leaves keyCode as it is; the step down is
            // left to the grid's own handling of the key.
            if (g.ActiveRow() >= 1 && g.ActiveCol() != ColCategory)
                g.SetActiveCell(ColCategory, g.ActiveRow());
        }
    });
}

// Creates the controls whose pointers designSheet, filter and RecalcTotal use without a null test,
// so it has to run before any of them. The two boxes stay empty here; designSheet fills them.
void FrmAccount_Edit::buildFilterControls()
{
    ListFilters::Caption(pnlTop(0), QStringLiteral("lblDate"), QStringLiteral("등록일자 :"), 60, 1020);
    const ListFilters::Period period = addPeriod(pnlTop(0), kName, {1140, 45, 3960, 390}, 5220);
    m_mbDate = period.mbDate;
    m_chkTerm = period.chkTerm;
    m_btnSearch = WindowParts::Button(pnlTop(0), QStringLiteral("btnSearch"), QStringLiteral("구분, 항목 검색 F3  "));
    WindowParts::Place(m_btnSearch, 6600, 45, kSearchButtonWidth, WindowParts::kButtonHeight);
    connect(m_btnSearch, &QPushButton::clicked, this, &FrmAccount_Edit::SearchValue);
    bindKey(Qt::Key_F3, m_btnSearch);

    ListFilters::Caption(pnlTop(1), QStringLiteral("lblSelect_0"), QStringLiteral("구분 :"), 60, 600);
    ListFilters::Caption(pnlTop(1), QStringLiteral("lblSelect_1"), QStringLiteral("항목 :"), 4800, 600);
    for (int i = 0; i < 2; ++i)
        m_cmbSelect[i] =
            ListFilters::ListBox(pnlTop(1), QStringLiteral("cmbSelect_%1").arg(i), {i == 0 ? 720 : 5460, 60, 3900, 360});

    m_txtPriceSum = addTotalBar(1380, 3300).txtPriceSum;

    WindowParts::SetTabOrder(m_mbDate, m_chkTerm, m_cmbSelect[0], m_cmbSelect[1]);
}

// Takes column count, headers and widths from the grid source, so a column added there needs no
// change here except in the Col numbering and the cell types below.
void FrmAccount_Edit::designSheet()
{
    SpreadGrid& grid = spList();
    const GridSource& source = *def().grid;
    grid.setMaxCols(source.columnCount());
    for (int c = 1; c <= source.columnCount(); ++c) {
        grid.SetText(c, 0, source.header(c));
        grid.setColWidth(c, source.width(c));
    }
    // An editable grid: cells stay in edit mode and typing replaces a cell's text.
    CommonSpreadDesign(grid, false, true, true, true, true);
    SetHangulMode(true, &grid);
    grid.setScrollBarMode(3);
    SetColHidden(grid, ColKey, true);
    // The type setters act on the cells chosen by setCol and setRow, so the column and "all rows"
    // are set before each group of them.
    grid.setCol(ColDate);
    grid.setRow(Spread::kAll);
    grid.setTypeHAlign(Spread::AlignCenter);
    SetNumberCell(grid, ColPrice, 0);
    grid.setCol(ColPrice);
    grid.setRow(Spread::kAll);
    // The range belongs to number cells, so it follows SetNumberCell. Amounts may be negative:
    // -999999999.99 is the lowest one taken.
    grid.setTypeNumberMin(-kPriceLimit);
    grid.setTypeNumberMax(kPriceLimit);

    // The window's own loading steps come with the grid's design, before its layout file applies.
    m_mbDate->ToDay();
    FillFilter(m_cmbSelect[0], AccountRepo::PickKind::Category);
    FillFilter(m_cmbSelect[1], AccountRepo::PickKind::Item);
    // A kept text that is no whole number reads as 0 and leaves the box unchecked, as a missing
    // one does.
    m_chkTerm->setChecked(GetSetting(g_sAppTitle, kName, kIgnorePeriodKey, QStringLiteral("0")).toInt() != 0);
}

// The "모두보기" entry has to stay first, because filter() tells it from a value by its index and not
// by its text. When the query fails the box holds this entry alone, and the list stays usable
// without that condition.
void FrmAccount_Edit::FillFilter(QComboBox* box, AccountRepo::PickKind kind)
{
    box->clear();
    box->addItem(kAll);
    try {
        box->addItems(AccountRepo::distinctValues(kind));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    box->setCurrentIndex(0);
}

void FrmAccount_Edit::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the print button's position is read after its own layout
    // step. The search button is then put to its left with a gap of 30 twips. With 15 twips to a
    // pixel, a print button at x 500 and a search button 127 wide give 500 - 127 - 2 = 371. The
    // test of m_btnSearch covers a resize that comes before the button is made.
    ListWindow::resizeEvent(event);
    if (auto* print = findChild<QWidget*>(QStringLiteral("btnPrint")); print && m_btnSearch)
        m_btnSearch->move(print->x() - m_btnSearch->width() - Twips::toPixelsX(30), print->y());
}

// A box without a current entry (index -1) sets no condition either, the same as index 0.
AccountRepo::ListFilter FrmAccount_Edit::filter() const
{
    AccountRepo::ListFilter f;
    f.ignorePeriod = m_chkTerm->isChecked();
    f.dateFrom = m_mbDate->Text1();
    f.dateTo = m_mbDate->Text2();
    // The first entry of each box is "모두보기"; any other entry, the empty value too, is a value.
    if (m_cmbSelect[0]->currentIndex() > 0)
        f.category = m_cmbSelect[0]->currentText();
    if (m_cmbSelect[1]->currentIndex() > 0)
        f.item = m_cmbSelect[1]->currentText();
    return f;
}

// Takes the date from the database's clock, not this computer's, and keeps its first ten
// characters, the length of a date such as 2024-03-05. A failed query is shown and gives an empty
// string, so the caller goes on with an undated row.
QString FrmAccount_Edit::todayOfDatabase() const
{
    try {
        return GetDBNow().left(10);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return QString();
    }
}

qint64 FrmAccount_Edit::GetRowCode(int row) const
{
    return GetSelCode(spList(), row);
}

void FrmAccount_Edit::RefreshList()
{
    SpreadGrid& grid = spList();
    // While the flag is set editModeChanged returns at once, so filling the rows and moving the
    // active cell cannot store anything.
    m_refreshing = true;
    ListWindow::RefreshList();
    grid.setReDraw(false);
    AddNewRow();
    grid.SetActiveCell(ColCategory, grid.MaxRows());
    grid.setReDraw(true);
    m_refreshing = false;
    // The editor's opening was ignored during the refresh, so the old text of the now active cell
    // is noted here by hand. Without it the first edit would be compared with the text of a cell
    // from the previous list.
    m_sOldText = grid.sheet().text(ColCategory, grid.MaxRows());
    m_bEnterPressed = false;
    if (isVisible() && !loading())
        grid.SetFocus();
    RecalcTotal();
}

// The new row's key cell stays empty, which GetRowCode reads as 0; that alone marks it as the
// entry row.
void FrmAccount_Edit::AddNewRow()
{
    SpreadGrid& grid = spList();
    grid.setMaxRows(grid.MaxRows() + 1);
    // An empty list's only row stays undated until a cell of it is stored.
    if (grid.MaxRows() > 1)
        grid.SetText(ColDate, grid.MaxRows(), todayOfDatabase());
}

// Needed after a row has received its key and after a delete, since either can leave the grid
// without rows or with a stored entry as its last one. The test for no rows comes first, so
// GetRowCode is not asked about row 0.
void FrmAccount_Edit::EnsureEntryRow()
{
    const SpreadGrid& grid = spList();
    if (grid.MaxRows() == 0 || GetRowCode(grid.MaxRows()) != 0)
        AddNewRow();
}

// Rounds once, after adding. Amounts of 1000.4 and 2000.4 make 3000.8 and show as 3001, while
// adding the rounded figures 1000 and 2000 would show 3000. A cell that holds no number adds 0.
void FrmAccount_Edit::RecalcTotal()
{
    // The amounts the cells hold as numbers (as read from the table, or typed and stored), never their
    // display texts with separators and rounding; the entry row counts 0.
    double total = 0;
    const SpreadModel& sheet = spList().sheet();
    for (int row = 1; row <= sheet.maxRows(); ++row)
        total += SpreadModel::parseNumber(sheet.value(ColPrice, row)).value_or(0.0);
    m_txtPriceSum->setText(WholeNumber::roundedText(total));
}

// Finds the cell's editor as the widget that has the focus, so it works only once the editor is
// open. The check that it lies inside the grid keeps the limit off the line edits of the filter
// bars.
void FrmAccount_Edit::limitEditor(int col)
{
    const int limit = inputLimit(col);
    if (limit == 0)
        return;
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget()); editor && spList().isAncestorOf(editor))
        editor->setMaxLength(limit);
}

void FrmAccount_Edit::editModeChanged(int col, int row, int mode, bool changeMade)
{
    // Editors that open and close while the list is filled are no user's edits.
    if (m_refreshing)
        return;
    // Mode 1 is an editor opening: the text is noted for the later comparison, and an Enter
    // pressed in an earlier cell is forgotten. Any other mode is taken as the edit's end.
    if (mode == 1) {
        m_sOldText = spList().sheet().text(col, row);
        m_bEnterPressed = false;
        limitEditor(col);
        return;
    }
    editEnded(col, row, changeMade);
}

// Goes on to the save in two cases: the cell changed, or it is empty and Enter was pressed in it.
// The date rule runs before the save, because SaveRecord reads the date back from the grid.
void FrmAccount_Edit::editEnded(int col, int row, bool changeMade, bool picked)
{
    SpreadGrid& grid = spList();
    if (row < 1 || row > grid.MaxRows())
        return;
    QString text = grid.sheet().text(col, row);
    // The grid reports a cell as changed whenever its editor hands the text back; a cell left as it was
    // is no change, unless a value was picked for it.
    const bool changed = changeMade && (picked || text != m_sOldText);
    if (!changed && !(text.isEmpty() && m_bEnterPressed))
        return;
    if (col == ColDate) {
        if (!text.isEmpty()) {
            QString date = text;
            // MyFormatDate rewrites its argument, so it works on a copy; on success the rewritten
            // form goes into the cell and into the text compared below.
            if (!MyFormatDate(date)) {
                // The date typed is refused: the previous one comes back and nothing is stored.
                grid.SetText(ColDate, row, m_sOldText);
                grid.SetFocus();
                return;
            }
            grid.SetText(ColDate, row, date);
            text = date;
        } else {
            // An emptied date becomes today's, but text stays empty on purpose of the next test.
            // Enter in a date cell that was empty before only fills in the date; clearing a date
            // that was there also stores the row.
            grid.SetText(ColDate, row, todayOfDatabase());
        }
    }
    if (m_sOldText.isEmpty() && text.isEmpty())
        return;
    SaveRecord(row);
    // The next step on this cell starts from what is stored now.
    m_sOldText = grid.sheet().text(col, row);
    RecalcTotal();
}

// Reads every cell of the row from the grid, whichever cell was edited. A key of 0 marks a new
// entry, and a price cell without a number is stored as 0.
bool FrmAccount_Edit::SaveRecord(int row)
{
    SpreadGrid& grid = spList();
    const SpreadModel& sheet = grid.sheet();
    AccountRow entry;
    entry.account_code = GetRowCode(row);
    // A new row without a date gets one in the grid first and is read from there, so the grid and
    // the stored entry hold the same date. The sheet is held by reference and shows the new text
    // at once.
    if (entry.account_code == 0 && sheet.text(ColDate, row).isEmpty())
        grid.SetText(ColDate, row, todayOfDatabase());
    entry.account_date = sheet.text(ColDate, row);
    entry.account_check = sheet.text(ColCategory, row);
    entry.account_name = sheet.text(ColItem, row);
    entry.account_price = SpreadModel::parseNumber(sheet.value(ColPrice, row)).value_or(0.0);
    entry.account_bigo = sheet.text(ColRemark, row);

    qint64 key = 0;
    try {
        key = AccountStore::Save(entry);
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        key = 0;
    }
    // Key 0 covers both a save that wrote nothing and a database error, which has already shown
    // its own message. The row's cells are left as typed.
    if (key == 0) {
        MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
        grid.SetFocus();
        return false;
    }
    // The row still has no key, so it was inserted. The key has to be written before
    // EnsureEntryRow looks at the last row; otherwise that row would still pass for the entry row
    // and no new one would follow.
    if (GetRowCode(row) == 0) {
        grid.SetText(ColKey, row, QString::number(key));
        EnsureEntryRow();
    }
    grid.SetFocus();
    return true;
}

// Relies on the active row being the one SearchValue started from. The values are put in by code,
// and it is SearchValue that stores the row after the picker has closed.
void FrmAccount_Edit::InputData(QWidget* frmTemp, const QString& sSelect, const QString& sInputString)
{
    static const CallerNames answering{QStringLiteral("FrmAccount_Search")};
    if (!answering.contains(frmTemp))
        return;
    SpreadGrid& grid = spList();
    const int row = grid.ActiveRow();
    if (row < 1)
        return;
    if (sSelect == AccountKind::kCategory)
        grid.SetText(ColCategory, row, sInputString);
    else if (sSelect == AccountKind::kItem)
        grid.SetText(ColItem, row, sInputString);
}

void FrmAccount_Edit::SearchValue()
{
    SpreadGrid& grid = spList();
    const int col = grid.ActiveCol();
    const int row = grid.ActiveRow();
    if (row < 1 || (col != ColCategory && col != ColItem))
        return;
    const QString kind = col == ColCategory ? AccountKind::kCategory : AccountKind::kItem;
    // The cell's edit has ended with the focus's move to the button: what it holds now is stored.
    m_sOldText = grid.sheet().text(col, row);
    {
        FrmAccount_Search picker(this);
        picker.SetFormMode(this, kind, m_sOldText);
        picker.Refresh_Sheet();
        const int rows = picker.rowCount();
        if (rows == 0)
            MsgPlain(QStringLiteral("검색된 ") + kind + QStringLiteral("이 존재하지 않습니다."));
        else if (rows == 1)
            picker.ChoiceValue(1);
        else
            picker.showModal();
    }
    RecalcTotal();
    grid.SetActiveCell(col, row);
    m_bEnterPressed = false;
    // Making the cell active may have opened its editor, and the old text would then already be
    // the picked one. Passing picked as true keeps the row from being taken as unchanged; a cell
    // that was empty and still is stores nothing.
    editEnded(col, row, true, true);
    grid.SetFocus();
}

// Works on the active row (-2). The entry row has key 0 and therefore gets the request to select
// an entry instead of the question.
void FrmAccount_Edit::RecDelete()
{
    SpreadGrid& grid = spList();
    const qint64 key = GetRowCode(-2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
    } else {
        grid.setOperationMode(2);
        if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) == vbYes) {
            int deleted = 0;
            // The error is caught here so that the operation mode set above goes back to 0 on this
            // path too. Only a count above 0 takes the row out of the grid.
            try {
                deleted = AccountRepo::remove(key);
            } catch (const AppError& error) {
                ShowDBExecuteFailure(error);
                deleted = 0;
            }
            if (deleted <= 0)
                MsgWarn(
                    QStringLiteral("코드[") + QString::number(key)
                    + QStringLiteral(
                        "]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
            else
                DeleteSheetRow(grid, -2, true, true);
        }
        grid.setOperationMode(0);
    }
    // Whatever went before, the grid still ends in its entry row.
    EnsureEntryRow();
    grid.SetFocus();
    RecalcTotal();
}

// Cuts the last row off for the length of the output and appends a fresh one afterwards. With
// three entries the grid has 4 rows, the output sees 3, and then there are 4 again. The row that
// comes back is blank but for its date.
void FrmAccount_Edit::withoutEntryRow(const std::function<void()>& output)
{
    SpreadGrid& grid = spList();
    const bool entryRow = grid.MaxRows() > 0 && GetRowCode(grid.MaxRows()) == 0;
    if (entryRow)
        grid.setMaxRows(grid.MaxRows() - 1);
    output();
    if (entryRow)
        AddNewRow();
}

// Without a preview object nothing is printed, yet the entry row is still taken off and put back.
void FrmAccount_Edit::PrintList()
{
    withoutEntryRow([this] {
        if (g_objFpPreview)
            g_objFpPreview->SpreadPreview(&spList(), objectName(), windowTitle(), g_sUserName, QString(), 2, 0.3, 0.2, 0.5, 0.5,
                                          false, 1, QString(), false, 16);
    });
}

void FrmAccount_Edit::ExportList()
{
    withoutEntryRow([this] { ListWindow::ExportList(); });
}
