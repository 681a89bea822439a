/*
 * Carries what the reports share: bars, buttons, grid, load sequence, query, print and export. The
 * constructor builds the controls, and formLoad() later calls the report's hooks in a fixed order.
 * RefreshReport() wraps runReport() so that painting, pointer and progress window are restored on
 * success and failure alike. Its outcome stays in m_lastRunFailed, which printGrid() reads before
 * it prints.
 */
#include "reports/windows/ReportWindow.h"

#include <exception>
#include <functional>
#include <limits>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/WholeNumber.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "reports/windows/SiteClientLookup.h"
#include "shell/ListFilters.h"
#include "ui/FormStyle.h"
#include "ui/FrmProgress.h"
#include "ui/GuardedStep.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/cFpPreview.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

constexpr int kBarHeight = 480;
constexpr int kSecondBarTop = 495;
constexpr int kGridBarTop = 990;
constexpr int kButtonTop = 45;
constexpr int kGridInset = 45;
constexpr int kOpenWidth = 15300;
constexpr int kOpenHeight = 9195;

/// The progress window as the report's steps report to it: shown from start() to finish() of a step
/// that has items, released when the window's query ends whatever happened.
class ProgressWindow final : public ReportProgress {
public:
    ~ProgressWindow() override { finish(); }
    void start(const QString& title, qint64 total) override
    {
        // A step that starts while another is still shown ends that one first, so at most one is
        // open.
        finish();
        if (total <= 0)
            return;
        // The count is cut to the largest qint32, 2147483647, before the narrowing cast, which
        // could otherwise turn a huge total negative.
        FrmProgress::instance().SetFormMode(title, qint32(qMin<qint64>(total, std::numeric_limits<qint32>::max())));
        m_shown = true;
    }
    void step() override
    {
        if (m_shown)
            FrmProgress::instance().ProgInc();
    }
    void steps(qint64 count) override
    {
        if (m_shown)
            FrmProgress::instance().ProgInc(count);
    }
    void finish() override
    {
        // Only a window that start() has shown is unloaded, so repeated calls do nothing. The
        // destructor and RefreshReport() rely on this.
        if (!m_shown)
            return;
        m_shown = false;
        FrmProgress::Unload();
    }

private:
    bool m_shown = false;
};

/// The grid's painting off and the hourglass while it lives; afterwards the window places the active
/// cell, given the one that was active before.
class QuerySkeleton {
public:
    // The active cell is read here, before runReport() can change the rows and lose it.
    QuerySkeleton(SpreadGrid& grid, std::function<void(int, int)> placeActiveCell)
        : m_grid(grid), m_place(std::move(placeActiveCell)), m_keptCol(grid.ActiveCol()), m_keptRow(grid.ActiveRow())
    {
        m_grid.setReDraw(false);
    }
    ~QuerySkeleton()
    {
        // The active cell is placed while painting is still off, so its move appears together with
        // the new figures. This also runs after a failed query, when the grid has no rows. An
        // exception leaving this destructor would end the program, so placeActiveCell() overrides
        // must not throw.
        m_place(m_keptCol, m_keptRow);
        m_grid.setReDraw(true);
    }
    QuerySkeleton(const QuerySkeleton&) = delete;
    QuerySkeleton& operator=(const QuerySkeleton&) = delete;

private:
    // Declared first and therefore destroyed last: the pointer returns to normal only after the
    // destructor above has placed the cell and turned painting on.
    WaitCursor m_wait;
    SpreadGrid& m_grid;
    std::function<void(int, int)> m_place;
    int m_keptCol;
    int m_keptRow;
};

}  // namespace

ReportWindow::ReportWindow(const QString& name, const QString& caption, ButtonCaptions captions, QWidget* parent)
    : ChildWindow(name, caption, parent), m_progress(std::make_unique<ProgressWindow>())
{
    // The report's hooks cannot be called from here, as the derived part does not exist yet;
    // formLoad() calls them.
    buildControls(captions);
}

ReportWindow::~ReportWindow() = default;

const QString& ReportWindow::failedRunPrintText()
{
    static const QString text = QStringLiteral("자료 조회에 실패하여 인쇄할 자료가 없습니다.\r\n다시 조회한 후 인쇄하세요.");
    return text;
}

void ReportWindow::buildControls(ButtonCaptions captions)
{
    for (int i = 0; i < 3; ++i)
        m_pnlTop[i] = WindowParts::Bar(this, QStringLiteral("pnlTop_%1").arg(i));
    WindowParts::Place(m_pnlTop[0], 0, 0, kOpenWidth, kBarHeight);
    WindowParts::Place(m_pnlTop[1], 0, kSecondBarTop, kOpenWidth, kBarHeight);
    WindowParts::Place(m_pnlTop[2], 0, kGridBarTop, kOpenWidth, kOpenHeight - kGridBarTop);

    m_spList = new SpreadGrid(m_pnlTop[2]);
    m_spList->setObjectName(QStringLiteral("spList"));
    // 105 is the inset of 45 plus 60 left free at the right and bottom: the grid starts 15195 wide
    // and 8100 high.
    WindowParts::Place(m_spList, kGridInset, kGridInset, kOpenWidth - 105, kOpenHeight - kGridBarTop - 105);

    const bool padded = captions == ButtonCaptions::Padded;
    const auto button = [padded](SSPanel* bar, const char* name, const QString& caption, const QString& blanks) {
        chameleonButton* b = WindowParts::Button(bar, QString::fromLatin1(name), padded ? caption + blanks : caption);
        // Only the height is final here; arrange() sets the horizontal place from the window's
        // width.
        b->move(0, Twips::toPixelsY(kButtonTop));
        return b;
    };
    const QString two = QStringLiteral("  ");
    const QString three = QStringLiteral("   ");
    m_btnClose = button(m_pnlTop[0], "btnClose", QStringLiteral("닫기 &C"), three);
    m_btnExcel = button(m_pnlTop[0], "btnExcel", QStringLiteral("엑셀 F8"), two);
    m_btnPrint = button(m_pnlTop[0], "btnPrint", QStringLiteral("인쇄 F7"), two);
    m_btnRecDel = button(m_pnlTop[1], "btnRecDel", QStringLiteral("삭제 F4"), two);
    m_btnRecDel->setForeColor(WindowParts::kDeleteText);
    m_btnRecEdit = button(m_pnlTop[1], "btnRecEdit", QStringLiteral("수정 &E"), three);
    m_btnRecAdd = button(m_pnlTop[1], "btnRecAdd", QStringLiteral("추가 F2"), two);
    m_btnQuery = button(m_pnlTop[1], "btnQuery", QStringLiteral("조회 F5"), two);
    for (chameleonButton* unused : {m_btnRecDel, m_btnRecEdit, m_btnRecAdd})
        unused->setEnabled(false);

    connect(m_btnClose, &QPushButton::clicked, this, &ReportWindow::CloseWindow);
    connect(m_btnExcel, &QPushButton::clicked, this, &ReportWindow::ExportReport);
    // PrintReport() is virtual, so a report's own override is reached through this connection as
    // well.
    connect(m_btnPrint, &QPushButton::clicked, this, &ReportWindow::PrintReport);
    connect(m_btnQuery, &QPushButton::clicked, this, &ReportWindow::RefreshReport);

    bindKey(Qt::Key_F5, m_btnQuery);
    bindKey(Qt::Key_F7, m_btnPrint);
    bindKey(Qt::Key_F8, m_btnExcel);

    ConnectSheetServices(*this, *m_spList);
}

SiteClientLookup* ReportWindow::addSiteClientLookup(const QString& siteLabel, const QString& clientLabel, int siteLeft,
                                                    int clientLeft, int boxWidth)
{
    // Made on the first call only; later calls return the same pair and ignore their arguments.
    if (!m_lookup)
        m_lookup = new SiteClientLookup(*this, *m_pnlTop[1], siteLabel, clientLabel, siteLeft, clientLeft, boxWidth);
    return m_lookup;
}

// The order matters. The sheet is designed before the layout file is read, so that stored column
// widths fall on columns that exist. The position is recorded after the file is applied, so that
// restoring it does not count as a move by the user. afterLoad() comes when filters and grid are
// ready, because a report may query there.
void ReportWindow::formLoad()
{
    placeFrame(0, 0, kOpenWidth, kOpenHeight);
    SetFormStyle(this, true);
    InitReportSheet();
    InitFilter();
    showFilters();
    LoadFormIni(*this, false, QString());
    afterLayoutLoaded();
    recordPosition();
    afterLoad();
    arrange();
}

void ReportWindow::showFilters()
{
    // The window is on the screen while it loads: controls made by the report's hooks show only when told,
    // unless the report hid them on purpose.
    for (SSPanel* bar : {m_pnlTop[0], m_pnlTop[1]}) {
        for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Qt sets this attribute on an explicit show() or hide(), so a control that
            // InitFilter() hid stays hidden.
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
                control->show();
        }
    }
}

void ReportWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void ReportWindow::arrange()
{
    // Nothing is moved when the limit check says no.
    if (!FrmResizeLimit(this, -1, -1))
        return;
    const double w = Twips::fromPixelsX(width());
    const double h = Twips::fromPixelsY(height());
    CtrlResizeWidth(m_pnlTop[0], w);
    // The number is the button's place counted from the right edge: 1 is the outermost, and
    // btnQuery, with 4, stands furthest left in its bar.
    CtrlAlignRight(m_btnClose, w, 1);
    CtrlAlignRight(m_btnExcel, w, 2);
    CtrlAlignRight(m_btnPrint, w, 3);
    CtrlResizeWidth(m_pnlTop[1], w);
    CtrlAlignRight(m_btnRecDel, w, 1);
    CtrlAlignRight(m_btnRecEdit, w, 2);
    CtrlAlignRight(m_btnRecAdd, w, 3);
    CtrlAlignRight(m_btnQuery, w, 4);
    CtrlResizeWidth(m_pnlTop[2], w, m_spList);
    CtrlResizeHeight(m_pnlTop[2], h, m_spList);
}

void ReportWindow::RefreshReport()
{
    // Both checks come before the skeleton and before the failed mark is reset. A query stopped
    // here leaves grid and mark as they were, so after a failed run printing stays refused.
    const auto [from, to] = queryPeriod();
    if (ListFilters::PeriodReversed(from, to)) {
        MsgPlain(ListFilters::kReversedPeriodText);
        return;
    }
    if (queryRefused())
        return;
    // Declared outside the try block, so it outlives the handlers: the active cell is placed after
    // a failure has emptied the grid.
    QuerySkeleton skeleton(*m_spList, [this](int keptCol, int keptRow) { placeActiveCell(keptCol, keptRow); });
    m_lastRunFailed = false;
    try {
        runReport();
    } catch (const AppError& error) {
        // The progress window closes before the message is shown. The rows go too, as runReport()
        // may have filled some of them before it threw.
        m_progress->finish();
        m_spList->setMaxRows(0);
        m_lastRunFailed = true;
        // A figure too large to be a whole number is no failure of the database: said with the report's name.
        if (error.number() == WholeNumber::kOverflow)
            MsgWarn(windowTitle() + QStringLiteral(": ") + error.description());
        else
            ShowDBQueryFailure(error);
    } catch (const std::exception& error) {
        // Exceptions other than AppError end the same way, but are reported as an unexpected
        // failure in this procedure.
        m_progress->finish();
        m_spList->setMaxRows(0);
        m_lastRunFailed = true;
        ShowProcedureError(kUnexpectedFailureNumber, QString::fromUtf8(error.what()),
                           QStringLiteral(") in procedure RefreshReport of Form ") + objectName());
    }
    // Closes a step that runReport() left open on a normal return; after a handler it does
    // nothing.
    m_progress->finish();
}

void ReportWindow::placeActiveCell(int, int)
{
    // The earlier cell is ignored here; a report that wants to return to it overrides this and
    // uses the two arguments.
    m_spList->SetActiveCell(1, 1);
}

QString ReportWindow::printTitle() const
{
    return windowTitle();
}

QString ReportWindow::printHeadLeft() const
{
    return g_sUserName;
}

void ReportWindow::PrintReport()
{
    // Title and left header come from the virtual hooks, so a report can change either without
    // replacing the print.
    printGrid(printTitle(), printHeadLeft());
}

bool ReportWindow::printGrid(const QString& title, const QString& headLeft)
{
    // The failed mark is tested first, so the user gets the reason. Without a preview object the
    // print ends silently with false.
    if (m_lastRunFailed) {
        MsgInfo(failedRunPrintText());
        return false;
    }
    if (!g_objFpPreview)
        return false;
    return g_objFpPreview->SpreadPreview(m_spList, objectName(), title, headLeft, QString(), 1, 0.3, 0.2, 0.5, 0.5, false, 1,
                                         QString(), false, 16);
}

void ReportWindow::ExportReport()
{
    // A failed query left no rows: the export says there is nothing to write.
    ExportToExcelFile(*m_spList, QStringLiteral("Sheet1"), true, false, false, true, true);
}

void ReportWindow::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    // A report that made no lookup pair ignores the call. The lookup is given the sending window
    // along with the record; the fourth argument is not used.
    if (m_lookup)
        m_lookup->InputData(frmTemp, nCode, sName);
}
