/*
 * Runs a list window from its ListWindowDef: it builds the bars, buttons and grid, fills the grid
 * through the grid source, and sends buttons, bound keys and grid events to the same few methods.
 * The constructor only creates and connects; design, layout file and first query wait for
 * formLoad, when the overrides of a derived window can be reached. Adding and editing open the
 * entity's edit window with this window as its target, and SyncUpdate then rewrites a single row
 * instead of running the query again. A deletion passes its guards twice, before the question and
 * inside the transaction.
 */
#include "shell/ListWindow.h"

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/modMsgBox.h"
#include "db/DBTransaction.h"
#include "db/modDBMS_comn.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "shell/EditDialog.h"
#include "shell/GridSource.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/cFpPreview.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

constexpr int kBarHeight = 480;
// The bars are stacked with a gap of 15: the first ends at 480, the second runs from 495 to 975,
// and the grid's bar starts at 990.
constexpr int kSecondBarTop = 495;
constexpr int kGridBarTop = 990;
constexpr int kButtonTop = 45;
constexpr int kGridInset = 45;
/// The size a list window opens with before its layout file applies.
constexpr int kOpenWidth = 15300;
constexpr int kOpenHeight = 9195;

const QString kNothingFound = QStringLiteral("검색된 결과가 없습니다.");

}  // namespace

// The base class is initialised before m_def, so name and caption are read before def is moved
// from.
ListWindow::ListWindow(ListWindowDef def, QWidget* parent) : ChildWindow(def.name, def.caption, parent), m_def(std::move(def))
{
    buildControls();
    connectGrid();
}

ListWindow::~ListWindow() = default;

void ListWindow::buildControls()
{
    for (int i = 0; i < 3; ++i)
        m_pnlTop[i] = WindowParts::Bar(this, QStringLiteral("pnlTop_%1").arg(i));
    WindowParts::Place(m_pnlTop[0], 0, 0, kOpenWidth, kBarHeight);
    WindowParts::Place(m_pnlTop[1], 0, kSecondBarTop, kOpenWidth, kBarHeight);
    m_spList = new SpreadGrid(m_pnlTop[2]);
    m_spList->setObjectName(QStringLiteral("spList"));
    placeGrid(kGridBarTop);

    const auto button = [](SSPanel* bar, const char* name, const QString& caption) {
        chameleonButton* b = WindowParts::Button(bar, QString::fromLatin1(name), caption);
        // Only the top is set here; the left edge comes from arrange, which aligns the buttons to
        // the right whenever the window's width changes.
        b->move(0, Twips::toPixelsY(kButtonTop));
        return b;
    };
    m_btnClose = button(m_pnlTop[0], "btnClose", QStringLiteral("닫기 &C   "));
    m_btnExcel = button(m_pnlTop[0], "btnExcel", QStringLiteral("엑셀 F8  "));
    m_btnPrint = button(m_pnlTop[0], "btnPrint", QStringLiteral("인쇄 F7  "));
    m_btnRecDel = button(m_pnlTop[1], "btnRecDel", QStringLiteral("삭제 F4  "));
    m_btnRecDel->setForeColor(WindowParts::kDeleteText);
    m_btnRecEdit = button(m_pnlTop[1], "btnRecEdit", QStringLiteral("수정 &E   "));
    m_btnRecAdd = button(m_pnlTop[1], "btnRecAdd", QStringLiteral("추가 F2  "));
    m_btnQuery = button(m_pnlTop[1], "btnQuery", QStringLiteral("조회 F5  "));

    // Connecting through a pointer to a virtual member still calls the override, so a derived
    // window replaces EditRecord, PrintList or ExportList without connecting anew.
    connect(m_btnClose, &QPushButton::clicked, this, &ListWindow::CloseWindow);
    connect(m_btnExcel, &QPushButton::clicked, this, &ListWindow::ExportList);
    connect(m_btnPrint, &QPushButton::clicked, this, &ListWindow::PrintList);
    // The focus returns to the grid here whatever RecDelete did, including its early returns and
    // the overrides of derived windows.
    connect(m_btnRecDel, &QPushButton::clicked, this, [this] {
        RecDelete();
        m_spList->SetFocus();
    });
    connect(m_btnRecEdit, &QPushButton::clicked, this, &ListWindow::EditRecord);
    connect(m_btnRecAdd, &QPushButton::clicked, this, &ListWindow::AddRecord);
    connect(m_btnQuery, &QPushButton::clicked, this, &ListWindow::QueryList);

    // A bound key is used up even when its button is disabled, so F4 in a list without deletion
    // does not go on to the grid.
    bindKey(Qt::Key_F5, m_btnQuery);
    bindKey(Qt::Key_F2, m_btnRecAdd);
    bindKey(Qt::Key_F4, m_btnRecDel);
    bindKey(Qt::Key_F7, m_btnPrint);
    bindKey(Qt::Key_F8, m_btnExcel);

    // An empty std::function converts to false, which is how the definition says that an action
    // does not exist.
    m_btnRecAdd->setEnabled(bool(m_def.editWindow));
    m_btnRecEdit->setEnabled(bool(m_def.editWindow));
    m_btnRecDel->setEnabled(bool(m_def.remove));
}

ListFilters::Total ListWindow::addTotalBar(int captionWidth, int boxWidth, int barWidth)
{
    const ListFilters::Total total =
        ListFilters::AddTotal(this, kGridBarTop, barWidth > 0 ? barWidth : kOpenWidth, captionWidth, boxWidth);
    // The grid's bar moves from 990 to 1470 to make room. placeGrid works with the opening size,
    // whatever size the window has at the moment, so the bar belongs in the construction of a
    // derived window.
    placeGrid(kGridBarTop + kBarHeight);
    return total;
}

ListFilters::Period ListWindow::addPeriod(QWidget* bar, const QString& windowName, const QRect& boxTwips, int checkLeft,
                                          const QString& boxName)
{
    // Kept so that QueryList can check it. Without this call m_period holds null pointers and no
    // query is refused.
    m_period = ListFilters::AddPeriod(bar, windowName, boxTwips, checkLeft, boxName);
    return m_period;
}

void ListWindow::QueryList()
{
    // Only this path checks the period; a direct call of RefreshList, as in formLoad, queries
    // without it.
    if (ListFilters::RefuseReversedPeriod(m_period))
        return;
    RefreshList();
}

void ListWindow::placeGrid(int top)
{
    WindowParts::Place(m_pnlTop[2], 0, top, kOpenWidth, kOpenHeight - top);
    // The 105 is the inset of 45 at the left or top plus 60 left free at the other side. With top
    // 990 the bar is 15300 x 8205 and the grid 15195 x 8100.
    WindowParts::Place(m_spList, kGridInset, kGridInset, kOpenWidth - 105, kOpenHeight - top - 105);
}

void ListWindow::connectGrid()
{
    // Enter edits (unless the entity leaves it to the grid); the grid's own shortcut keys get every other
    // key (ConnectSheetServices after this).
    connect(m_spList, &SpreadGrid::KeyDown, this, [this](int& keyCode, int) {
        // keyCode is a reference shared by the handlers of the signal, and Qt calls them in the
        // order they were connected. Setting it to 0 before editing means the sheet services,
        // connected last, do not see the Enter. They get it unchanged when enterEditsRow is false.
        if (keyCode == 13 && enterEditsRow()) {
            keyCode = 0;
            EditRecord();
        }
    });
    connect(m_spList, &SpreadGrid::DblClick, this, [this](int, int row) {
        // Records start at row 1; a double-click on the header above them edits nothing.
        if (row >= 1)
            EditRecord();
    });
    ConnectSheetServices(*this, *m_spList);
}

void ListWindow::formLoad()
{
    // The order matters: opening size and column design are defaults, so they come before
    // LoadFormIni, which could not override them otherwise. The query follows once the columns
    // exist.
    placeFrame(0, 0, kOpenWidth, kOpenHeight);
    SetFormStyle(this, true);
    designSheet();
    LoadFormIni(*this, false, QString());
    recordPosition();
    if (m_def.refreshOnLoad)
        RefreshList();
    arrange();
}

void ListWindow::designSheet()
{
    DesignSheet(*m_spList, *m_def.grid);
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void ListWindow::arrange()
{
    // When the limit check answers false the controls keep their places.
    if (!FrmResizeLimit(this, -1, -1))
        return;
    const double w = Twips::fromPixelsX(width());
    const double h = Twips::fromPixelsY(height());
    CtrlResizeWidth(m_pnlTop[0], w);
    CtrlResizeWidth(m_pnlTop[1], w);
    CtrlResizeWidth(m_pnlTop[2], w, m_spList);
    // The last argument is numbered per bar: 1 to 3 on the first, 1 to 4 on the second. A button
    // added to a bar needs a number of its own.
    CtrlAlignRight(m_btnClose, w, 1);
    CtrlAlignRight(m_btnExcel, w, 2);
    CtrlAlignRight(m_btnPrint, w, 3);
    CtrlAlignRight(m_btnRecDel, w, 1);
    CtrlAlignRight(m_btnRecEdit, w, 2);
    CtrlAlignRight(m_btnRecAdd, w, 3);
    CtrlAlignRight(m_btnQuery, w, 4);
    CtrlResizeHeight(m_pnlTop[2], h, m_spList);
}

void ListWindow::RefreshList()
{
    WaitCursor wait;
    // Painting is held back while the old rows go and the new ones arrive, so the list does not
    // appear half filled.
    m_spList->setReDraw(false);
    m_spList->setMaxRows(0);
    int count = 0;
    try {
        count = m_def.grid->fill(*m_spList);
    } catch (const AppError& error) {
        m_spList->setMaxRows(0);
        m_spList->setReDraw(true);
        listRefreshed();
        ShowDBSearchFailure(error);
    }
    m_spList->SetActiveCell(1, 1);
    m_spList->setReDraw(true);
    listRefreshed();
    // The emptied grid and its totals are on screen before the message shows.
    if (count <= 0 && m_def.reportNothingFound && isVisible() && !loading())
        ShowFloatMsg(kNothingFound, 500, 1);
}

void ListWindow::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    SyncGridRow(*m_spList, *m_def.grid, eUpdateMode, nCode);
}

bool ListWindow::inUse(qint64 key) const
{
    // The first guard that finds a use ends the loop, so the user gets one message even if several
    // tables use the record. An AppError is not caught here; RecDelete handles it in both of its
    // runs.
    for (const InUseGuard& guard : m_def.guards) {
        if (CheckInUse(guard.table, guard.column, key, guard.valueIsText, guard.label, true))
            return true;
    }
    return false;
}

void ListWindow::editWindowClosed(qint32)
{
}

bool ListWindow::deletionRefused(qint64)
{
    return false;
}

void ListWindow::RecDelete()
{
    if (!m_def.remove)
        return;
    const qint64 key = GetSelCode(*m_spList, -2);
    // 0 stands for no selected record, so a record with key 0 could be neither deleted nor edited
    // here.
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        m_spList->SetFocus();
        return;
    }
    // Shared by both guard runs: a guard that could not be evaluated stops the deletion just as a
    // use does.
    const auto guardsFailed = [this](const AppError& error) {
        ShowProcedureError(error, QStringLiteral(") in procedure RecDelete of Form ") + objectName());
    };
    // This first run spares the user the question about a record that cannot go anyway.
    try {
        if (inUse(key))
            return;
    } catch (const AppError& error) {
        guardsFailed(error);
        return;
    }
    if (m_def.builtInKeys.contains(key)) {
        MsgInfo(QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."));
        return;
    }
    if (deletionRefused(key))
        return;
    if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        m_spList->SetFocus();
        return;
    }
    // The guards run again with the delete in one transaction: a use saved by another PC while the
    // question was open still keeps the record.
    int deleted = 0;
    try {
        DBTransaction transaction;
        try {
            if (inUse(key))
                return;
        } catch (const AppError& error) {
            guardsFailed(error);
            return;
        }
        deleted = m_def.remove(key);
        // Commits only when a row was deleted; the returns above and a thrown error leave the
        // block without a commit.
        if (deleted > 0)
            transaction.commit();
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        // deleted may already be 1 when commit throws. Resetting it leads to the warning below and
        // keeps the row in the grid, since the record was not deleted for certain.
        deleted = 0;
    }
    if (deleted <= 0) {
        MsgWarn(QStringLiteral("코드[") + QString::number(key) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."));
        return;
    }
    // Reached only after a commit, so the row is taken out of the grid without a new query and the
    // other rows stay as they were.
    DeleteSheetRow(*m_spList, -2, true, true);
    m_spList->SetFocus();
}

void ListWindow::AddRecord()
{
    if (!m_def.editWindow)
        return;
    openEditWindow(UpdateModeNew, 0);
}

void ListWindow::EditRecord()
{
    // Enter and a double-click come here without passing the button, so its disabled state alone
    // would not stop them.
    if (!m_def.editWindow)
        return;
    const qint64 key = GetSelCode(*m_spList, -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
        m_spList->SetFocus();
        return;
    }
    openEditWindow(UpdateModeEdit, key);
}

void ListWindow::openEditWindow(qint32 mode, qint64 key)
{
    // The dialog has this window as its parent, yet the unique_ptr deletes it on return; otherwise
    // each edit would leave one more hidden dialog until the list closes. Deleting a child also
    // takes it off its parent's list.
    std::unique_ptr<EditDialog> dialog(m_def.editWindow(this));
    // Mode, target and key must be set before the dialog runs, because ExecDialog returns only
    // when it has closed.
    dialog->SetFormMode(mode, this, key, QString());
    ExecDialog(*dialog);
    editWindowClosed(mode);
    m_spList->SetFocus();
}

void ListWindow::PrintList()
{
    // Without a preview object printing does nothing and shows no message.
    if (g_objFpPreview)
        g_objFpPreview->SpreadPreview(m_spList, objectName(), windowTitle(), g_sUserName, QString(), 1, 0.3, 0.2, 0.5, 0.5, false,
                                      1, QString(), false, 16);
}

void ListWindow::ExportList()
{
    ExportToExcelFile(*m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}
