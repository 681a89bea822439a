#pragma once
#include <QString>
#include <memory>
#include <utility>

#include "reports/rules/ReportProgress.h"
#include "shell/ChildWindow.h"
#include "shell/WindowCalls.h"

class SSPanel;
class SiteClientLookup;
class SpreadGrid;
class chameleonButton;
struct ReportTable;

/// The frame every report window stands on (reports 1 to 10), an MDI child of the main window, one
/// instance per report.
///
/// Layout (twips): three 3-D bars pnlTop_0 (0, 0, full width x 480), pnlTop_1 (0, 495, full width x 480)
/// and pnlTop_2 (from 990 down to the bottom) holding the grid spList 45 from its left and top. The
/// report's filters stand at the left of the first two bars; at their right btnPrint "인쇄 F7",
/// btnExcel "엑셀 F8", btnClose "닫기 &C" (first bar) and btnQuery "조회 F5", btnRecAdd "추가 F2",
/// btnRecEdit "수정 &E", btnRecDel "삭제 F4" (second bar), right-aligned 30 apart, the first 60 from the
/// right edge. Reports 1 to 3 caption their buttons with the trailing blanks of their house
/// (ButtonCaptions::Padded), reports 4 to 10 without (Plain). 추가, 수정 and 삭제 are disabled and have no
/// action; F2 and F4 do nothing.
///
/// Keys, wherever the focus is: F5 focuses 조회 and runs the query, F7 인쇄, F8 엑셀. In the grid the
/// right button opens the grid menu (with the subtotal items), Ctrl keys are the grid's shortcut keys, and a
/// changed column width is stored in the layout file at once.
///
/// Load, when the window is first shown: the frame goes to 0, 0 at 15300 x 9195; the house style;
/// InitReportSheet(); InitFilter(); the layout file (position, size, state, column widths, font size,
/// row height); afterLayoutLoaded(); the position is recorded; afterLoad(). Closing writes the layout
/// file only when the frame was moved or resized since (only the state of a maximised window; nothing
/// for a minimised one). The layout follows the window down to 4635 x 5000.
///
/// Query (RefreshReport, by 조회 and F5): a period of the report (queryPeriod()) that starts after it
/// ends stops it first with "조회기간의 시작일자가 종료일자보다 늦습니다." (a plain box); queryRefused()
/// may stop it then (a filter not chosen); either way the grid keeps what it shows. Then, with the hourglass and the grid's
/// painting off, runReport() does the report's own steps; afterwards placeActiveCell() sets the active cell ((1, 1) unless a
/// report says otherwise), painting is back on and the pointer normal, whatever happened. A database failure (AppError thrown out
/// of runReport) shows the database's message once, empties the grid and marks the run failed: no partial figure stays, 인쇄
/// refuses with a message, 엑셀 finds no data; the window stays open and the next query starts afresh. A figure too large to be
/// a whole number (the overflow of core/WholeNumber.h) fails the run alike, with "<caption>: " and the reason in a warning box.
///
/// Print (인쇄, F7): the grid with the window's name as the print-settings section, printTitle() centred,
/// printHeadLeft() at the left (the user's name by default; passed as an argument, no global changes),
/// portrait, margins 0.3 / 0.2 / 0.5 / 0.5 inch, no footer, scaling 1, preview first, title 16 pt.
/// Export (엑셀, F8): asks first, writes "Sheet1" with the header rows and opens the file.
///
/// Hooks of a report (each called on the window's own thread, none of them while another runs):
///   InitReportSheet()     load step 3: the grid design (ReportGrid.h DesignReportSheet, hidden columns,
///                         frozen columns, corner text). Required.
///   InitFilter()          load step 4: the filter controls and their defaults (ReportPeriodFilter for
///                         the year and month lists, addSiteClientLookup for the site and client pair),
///                         made in pnlTop(0) and pnlTop(1); the frame shows them afterwards unless the
///                         report hid one on purpose. Required.
///   afterLayoutLoaded()   after the layout file is applied, before the position is recorded.
///   afterLoad()           the last load step: report 2 restores its saved choices, report 4 queries.
///   queryPeriod()         the first and last day ("yyyy-mm-dd") of a period the report is queried for
///                         from two dates the user sets; none by default (a year and month, or one date,
///                         cannot be reversed).
///   queryRefused()        before the skeleton: shows the report's own message and returns true to stop.
///   runReport()           the report's own steps inside the skeleton: clear what it fills (a list
///                         report sets MaxRows 0), compute (plain code over the repositories and
///                         calculations, reporting its long steps to progress() under the title its
///                         house uses: the window's name for reports 1 to 3, its caption for 4 to 10)
///                         and render the result with ReportGrid.h. Throws AppError on a database
///                         failure (a calculator's failure() is thrown as it is). Required.
///   printTitle()          the page title: the caption by default.
///   printHeadLeft()       the left header: the user's name by default.
///   PrintReport()         a report with a print of its own overrides the whole print.
class ReportWindow : public ChildWindow, public InputDataTarget {
    Q_OBJECT
public:
    /// The captions of the command buttons: with the trailing blanks of reports 1 to 3, or plain.
    enum class ButtonCaptions { Padded, Plain };

    ~ReportWindow() override;

    /// The query (조회, F5): the skeleton around runReport().
    void RefreshReport();
    /// The print (인쇄, F7).
    virtual void PrintReport();
    /// The Excel export (엑셀, F8).
    void ExportReport();

    /// Takes a record chosen in the site or client search into the lookup pair; calls from any other
    /// window, or without a window, change nothing.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    SpreadGrid& spList() const { return *m_spList; }
    /// True when the last query failed: its figures were thrown away.
    bool lastRunFailed() const { return m_lastRunFailed; }

    /// The text of the message 인쇄 shows after a failed query.
    static const QString& failedRunPrintText();

protected:
    ReportWindow(const QString& name, const QString& caption, ButtonCaptions captions, QWidget* parent);

    virtual void InitReportSheet() = 0;
    virtual void InitFilter() = 0;
    virtual void afterLayoutLoaded() {}
    virtual void afterLoad() {}
    virtual std::pair<QString, QString> queryPeriod() const { return {}; }
    virtual bool queryRefused() { return false; }
    virtual void runReport() = 0;
    /// After the query, whatever happened: places the active cell, given the column and row active before
    /// it (0 when none). (1, 1) by default.
    virtual void placeActiveCell(int keptCol, int keptRow);
    virtual QString printTitle() const;
    virtual QString printHeadLeft() const;

    /// The frame's print with a title and left header: the frame's print parameters, refused after a
    /// failed query. Returns whether the grid was printed.
    bool printGrid(const QString& title, const QString& headLeft);

    /// The first two bars hold the filters (0 or 1); the third the grid.
    SSPanel* pnlTop(int index) const { return m_pnlTop[index]; }
    /// The progress window as runReport's computations report to it (shown only while a step runs).
    ReportProgress& progress() { return *m_progress; }
    /// The site and client lookup boxes txtInput_0 and txtInput_1 in the second bar, labelled; made once
    /// from InitFilter. Null until made.
    SiteClientLookup* addSiteClientLookup(const QString& siteLabel, const QString& clientLabel, int siteLeft, int clientLeft,
                                          int boxWidth);
    SiteClientLookup* lookup() const { return m_lookup; }

    void formLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls(ButtonCaptions captions);
    void arrange();
    void showFilters();

    SSPanel* m_pnlTop[3] = {};
    SpreadGrid* m_spList = nullptr;
    chameleonButton* m_btnClose = nullptr;
    chameleonButton* m_btnExcel = nullptr;
    chameleonButton* m_btnPrint = nullptr;
    chameleonButton* m_btnRecDel = nullptr;
    chameleonButton* m_btnRecEdit = nullptr;
    chameleonButton* m_btnRecAdd = nullptr;
    chameleonButton* m_btnQuery = nullptr;
    SiteClientLookup* m_lookup = nullptr;
    std::unique_ptr<ReportProgress> m_progress;
    bool m_lastRunFailed = false;
};
