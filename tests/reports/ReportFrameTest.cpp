// The report frame on a small report: loading, keys, layout and layout file, grid events, print and
// export, and the query skeleton with its failure rule.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiSubWindow>
#include <QTest>

#include "TestReport.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "controls/DUText.h"
#include "core/Clock.h"
#include "grid/PrivateProfile.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/RecordingPreview.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "ui/FrmProgress.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"

namespace {

// Sends the key to the child of the window that last took the focus, or to the window itself when
// there is none, so a key starts where the user's would and has to find its way up to the frame.
void press(QWidget& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

// Gives null when no chameleonButton with that object name lies below w. The callers use the
// result unchecked, so the names in their tables must match exactly.
chameleonButton* button(QWidget& w, const char* name)
{
    return w.findChild<chameleonButton*>(QString::fromLatin1(name));
}

// Compared as a whole, line break included, wherever F8 meets a grid without rows.
const QString kNoData = QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요.");

/// Two rows of the small report.
ReportTable twoRows()
{
    // Each row gives three texts for a grid of four columns. They land in columns 1 to 3: 합판, the
    // second text of the second row, is read back as text(2, 2), column first.
    ReportTable t;
    t.rows.push_back({{QStringLiteral("7"), QStringLiteral("철근"), QStringLiteral("1000")}});
    t.rows.push_back({{QStringLiteral("8"), QStringLiteral("합판"), QStringLiteral("2500.5")}});
    return t;
}

// Gives each test the database of DbFixture, a known user name, a preview that only records its
// calls, and an MDI host for the reports it opens.
class ReportFrameTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // This name comes back as a field of the recorded preview call, so the expected text of
        // the F7 check depends on it.
        g_sUserName = QStringLiteral("관리자");
        g_objFpPreview = std::make_unique<RecordingPreview>();
    }
    void TearDown() override
    {
        // The windows go first, while the preview, the set clock and the database are still there;
        // the base class closes the sequence, as it opened it in SetUp.
        m_mdi.reset();
        g_objFpPreview.reset();
        Clock::reset();
        DbFixture::TearDown();
    }
    // Hosts the report in the MDI area, puts the focus on the grid and handles the pending events,
    // so a test starts from a settled window. The report is handed to m_mdi and never deleted
    // here.
    TestReport& open(TestReport* report = nullptr)
    {
        if (!report)
            report = new TestReport;
        m_mdi.add(report);
        report->spList().setFocus();
        QCoreApplication::processEvents();
        return *report;
    }
    // The cast is unchecked and holds because SetUp installs a RecordingPreview; a test that puts
    // another preview in its place must not call this.
    QStringList previewCalls() const { return static_cast<RecordingPreview*>(g_objFpPreview.get())->calls; }
    // Reads one value of the report's layout file. The default "-" comes back for a key that was
    // not written, which is how the tests tell an absent key from a stored one.
    QString ini(const char* section, const char* key, const QString& name = QStringLiteral("TestReport")) const
    {
        return PrivateProfile::GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                       QStringLiteral("-"), FormIniPath(name));
    }
    MdiHost m_mdi;
};

TEST_F(ReportFrameTest, LoadsInTheFramesOrderWithEmptyFiltersAndAnEmptyGrid)
{
    TestReport& r = open();
    // A query would add "refused?" and "run" to this list, so comparing it whole also shows that
    // none has run.
    EXPECT_EQ(QStringList({"sheet", "filter", "layout loaded", "loaded"}), r.hooks) << "no query at load";
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_EQ(4, r.spList().MaxCols());
    EXPECT_EQ(QStringLiteral("시험 보고서"), r.windowTitle());
    EXPECT_FALSE(r.pair().clientBox()->isEnabled());
    EXPECT_EQ(QStringLiteral("1"), r.pair().siteBox()->Tag());
    WindowLook::expectNothingCutOff(r.bar(0));
    WindowLook::expectNothingCutOff(r.bar(1));
}

TEST_F(ReportFrameTest, ButtonsAreCaptionedAsTheReportsHouseHasThem)
{
    const struct {
        const char* name;
        const char* padded;
        const char* plain;
    } cases[] = {{"btnPrint", "인쇄 F7  ", "인쇄 F7"},  {"btnExcel", "엑셀 F8  ", "엑셀 F8"},
                 {"btnClose", "닫기 &C   ", "닫기 &C"}, {"btnQuery", "조회 F5  ", "조회 F5"},
                 {"btnRecAdd", "추가 F2  ", "추가 F2"}, {"btnRecEdit", "수정 &E   ", "수정 &E"},
                 {"btnRecDel", "삭제 F4  ", "삭제 F4"}};
    // Neither report is opened in the host: the captions and the disabled state must already be
    // right when the constructor returns. The blanks at the end of the padded captions count in
    // the comparison.
    TestReport padded(QStringLiteral("A"), ReportWindow::ButtonCaptions::Padded);
    TestReport plain(QStringLiteral("B"), ReportWindow::ButtonCaptions::Plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.padded), button(padded, c.name)->text());
        EXPECT_EQ(QString::fromUtf8(c.plain), button(plain, c.name)->text());
    }
    for (const char* unused : {"btnRecAdd", "btnRecEdit", "btnRecDel"})
        EXPECT_FALSE(button(padded, unused)->isEnabled()) << unused;
}

TEST_F(ReportFrameTest, FunctionKeysRunTheirButtonsFromALookupBoxAndF2AndF4DoNothing)
{
    TestReport& r = open();
    int runs = 0;
    r.steps = [&runs](TestReport& report) {
        ++runs;
        report.appendRows(twoRows());
    };
    // The focus is moved off the grid, where open() left it, so the keys have to get from a lookup
    // box to the frame.
    r.pair().siteBox()->setFocus();
    QCoreApplication::processEvents();

    for (Qt::Key idle : {Qt::Key_F2, Qt::Key_F4}) {
        press(r, idle);
        EXPECT_EQ(0, runs);
        // The focus may sit on an editor inside the box, hence the test for an ancestor and not
        // for the box itself.
        EXPECT_TRUE(r.pair().siteBox()->isAncestorOf(QApplication::focusWidget())) << "the focus stays";
    }
    EXPECT_TRUE(testMessages().records().empty());

    press(r, Qt::Key_F5);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(button(r, "btnQuery"), QApplication::focusWidget());
    EXPECT_EQ(2, r.spList().MaxRows());
    EXPECT_EQ(1, r.spList().ActiveRow());

    // F5 has left the focus on the query button; it goes back to the lookup box before each
    // further key so that each one starts from there.
    r.pair().siteBox()->setFocus();
    press(r, Qt::Key_F7);
    EXPECT_EQ(button(r, "btnPrint"), QApplication::focusWidget());
    EXPECT_EQ(QStringList({QStringLiteral("spList|TestReport|시험 보고서|관리자||1|0.3,0.2,0.5,0.5|0|1||0|16")}), previewCalls());

    // The answer is queued before the key because F8 asks its question while the key is being
    // handled. The two rows from F5 are what lets it get as far as asking.
    testMessages().answer(vbNo);
    r.pair().siteBox()->setFocus();
    press(r, Qt::Key_F8);
    EXPECT_EQ(button(r, "btnExcel"), QApplication::focusWidget());
    EXPECT_EQ(QStringLiteral("엑셀로 자료를 내보내기 하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("관리자"), g_sUserName);
}

TEST_F(ReportFrameTest, ExportOfAnEmptyGridSaysSoAndAsksNothing)
{
    TestReport& r = open();
    // No query has run, so the grid has no rows. Exactly one recorded message means the export
    // question did not follow, and no answer is queued for it.
    press(r, Qt::Key_F8);
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(kNoData, testMessages().lastBox().text);
}

TEST_F(ReportFrameTest, ARefusedQueryLeavesTheGridAsItWas)
{
    TestReport& r = open();
    r.steps = [](TestReport& report) { report.appendRows(twoRows()); };
    press(r, Qt::Key_F5);
    // Set only after a good query, so there are two rows to lose. The replaced steps fail the test
    // if the refusal does not stop the run before them.
    r.refuse = true;
    r.steps = [](TestReport&) { ADD_FAILURE() << "the steps ran"; };
    press(r, Qt::Key_F5);
    EXPECT_EQ(2, r.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("합판"), r.spList().sheet().text(2, 2));
}

// A period that starts after it ends could only find nothing: the query does not run and a box says
// why; a period of one day, one not given or one with a partial date runs.
TEST_F(ReportFrameTest, AReversedPeriodIsRefusedWithItsMessage)
{
    TestReport& r = open();
    r.steps = [](TestReport& report) { report.appendRows(twoRows()); };
    press(r, Qt::Key_F5);
    ASSERT_EQ(2, r.spList().MaxRows());
    // Loading and the first query have filled the list; once it is cleared, an entry can only come
    // from the next F5.
    r.hooks.clear();

    // The start is one day after the end. The hooks must stay empty, without even "refused?", so
    // the period is checked before the report is asked.
    r.periodDates = {QStringLiteral("2024-05-02"), QStringLiteral("2024-05-01")};
    press(r, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("조회기간의 시작일자가 종료일자보다 늦습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
    EXPECT_TRUE(r.hooks.isEmpty()) << r.hooks.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(2, r.spList().MaxRows());

    // A partial date is the date box's to refuse, not a reversed period.
    for (const auto& dates :
         {std::pair{QStringLiteral("2024-05-01"), QStringLiteral("2024-05-01")}, std::pair{QString(), QString()},
          std::pair{QStringLiteral("2024-05-__"), QStringLiteral("2024-04-30")}}) {
        // As plain text "2024-05-__" sorts after "2024-04-30", so the third pair would look
        // reversed if a partial date were compared.
        r.periodDates = dates;
        r.hooks.clear();
        press(r, Qt::Key_F5);
        EXPECT_EQ(QStringList({QStringLiteral("refused?"), QStringLiteral("run")}), r.hooks);
    }
    // Still the one box from the reversed period: none of the three runs added another.
    EXPECT_EQ(1, testMessages().boxTexts().size());
}

TEST_F(ReportFrameTest, AFailingQueryShowsTheMessageOnceAndLeavesNothingToPrintOrExport)
{
    TestReport& r = open();
    // Fails halfway on purpose: the progress stands at one step of three and two rows are in the
    // grid when the error is thrown, so the frame has something of each to undo.
    r.steps = [](TestReport& report) {
        report.reportProgress().start(QStringLiteral("TestReport"), 3);
        report.reportProgress().step();
        report.appendRows(twoRows());
        throw AppError(3011, QStringLiteral("no such table: product_move"));
    };
    press(r, Qt::Key_F5);

    ASSERT_EQ(1u, testMessages().records().size()) << "the database message once";
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.")))
        << testMessages().lastBox().text.toStdString();
    EXPECT_TRUE(r.lastRunFailed());
    EXPECT_EQ(0, r.spList().MaxRows()) << "no partial figures";
    EXPECT_TRUE(r.spList().ReDraw());
    EXPECT_EQ(nullptr, QApplication::overrideCursor()) << "the pointer is normal again";
    EXPECT_FALSE(FrmProgress::isLoaded());

    // F7 answers with the failed-run text and makes no preview call, while F8 finds the emptied
    // grid and gives the same text as for a report never queried.
    press(r, Qt::Key_F7);
    EXPECT_TRUE(previewCalls().isEmpty()) << "nothing printed from the failed run";
    EXPECT_EQ(ReportWindow::failedRunPrintText(), testMessages().lastBox().text);
    press(r, Qt::Key_F8);
    EXPECT_EQ(kNoData, testMessages().lastBox().text);

    // The next query starts afresh.
    r.steps = [](TestReport& report) { report.appendRows(twoRows()); };
    // A good run clears the failure mark, and F7 prints again. The count of one also confirms that
    // the F7 after the failure left no call behind.
    press(r, Qt::Key_F5);
    EXPECT_FALSE(r.lastRunFailed());
    press(r, Qt::Key_F7);
    EXPECT_EQ(1, previewCalls().size());
    EXPECT_TRUE(r.isVisible());
}

TEST_F(ReportFrameTest, LayoutKeepsTheButtonsRightAlignedAndTheGridFilling)
{
    TestReport& r = open();
    // The parent is the MDI subwindow. The tests size that frame, as a user would, and the report
    // takes the room inside it.
    QWidget* frame = r.parentWidget();
    frame->resize(760, 480);
    QCoreApplication::processEvents();
    const int w = Twips::fromPixelsX(r.width());
    const int h = Twips::fromPixelsY(r.height());
    // Distances in twips from the report's right edge to each button's left edge, in steps of
    // 1155. Close and delete share 1185 because the buttons stand in two bars, one above the
    // other.
    const struct {
        const char* button;
        int fromRight;
    } rightEdge[] = {{"btnClose", 1185},   {"btnExcel", 2340},  {"btnPrint", 3495}, {"btnRecDel", 1185},
                     {"btnRecEdit", 2340}, {"btnRecAdd", 3495}, {"btnQuery", 4650}};
    for (const auto& b : rightEdge) {
        SCOPED_TRACE(b.button);
        // One pixel of tolerance covers the rounding between twips and pixels. At 15 twips to the
        // pixel, 1185 puts the button 79 pixels from the right edge.
        EXPECT_NEAR(Twips::toPixelsX(w - b.fromRight), button(r, b.button)->x(), 1);
    }
    EXPECT_NEAR(Twips::toPixelsX(w - 105), r.spList().width(), 1);
    EXPECT_NEAR(Twips::toPixelsY(h - 990 - 105), r.spList().height(), 1);

    const int height = frame->height();
    // 100 pixels is below the least width of 4635 twips, 309 pixels at 15 twips each. The height
    // is noted beforehand to show that correcting one dimension leaves the other alone.
    frame->resize(100, height);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Twips::toPixelsX(4635), frame->width(), 1) << "widened back to the least width";
    EXPECT_EQ(height, frame->height()) << "the other dimension kept";
    frame->resize(900, 100);
    QCoreApplication::processEvents();
    EXPECT_NEAR(Twips::toPixelsY(5000), frame->height(), 1);
    EXPECT_EQ(900, frame->width());
    WindowLook::grab(r, QStringLiteral("report-frame-small"));
}

TEST_F(ReportFrameTest, TheLayoutFileIsWrittenOnlyForAMovedWindowAndOnlyTheStateWhenMaximised)
{
    TestReport& first = open();
    first.CloseWindow();
    // Lets the closing finish before the file is looked at and the next report of the same name is
    // opened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(FormIniPath(QStringLiteral("TestReport")))) << "untouched when nothing moved";

    TestReport& second = open();
    // Pixels go in and twips are stored: at 15 twips to the pixel, a left edge of 40 is written as
    // 600 and a width of 720 as 10800.
    second.parentWidget()->setGeometry(40, 30, 720, 460);
    second.CloseWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(QString::number(Twips::fromPixelsX(40)), ini("FormPosition", "Left"));
    EXPECT_EQ(QString::number(Twips::fromPixelsX(720)), ini("FormPosition", "Width"));

    // Without this the Left and Width of the second window would still be in the file, and the
    // checks for their absence below would fail.
    QFile::remove(FormIniPath(QStringLiteral("TestReport")));
    TestReport& third = open();
    static_cast<QMdiSubWindow*>(third.parentWidget())->showMaximized();
    QCoreApplication::processEvents();
    third.CloseWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringLiteral("2"), ini("FormPosition", "WindowState"));
    EXPECT_EQ(QStringLiteral("-"), ini("FormPosition", "Left")) << "only the state of a maximised window";
    EXPECT_EQ(QStringLiteral("-"), ini("FormPosition", "Width"));

    QFile::remove(FormIniPath(QStringLiteral("TestReport")));
    TestReport& fourth = open();
    auto* sub = static_cast<QMdiSubWindow*>(fourth.parentWidget());
    // The window is moved before it is minimised, so the missing file is due to the minimised
    // state and not to an untouched position.
    sub->setGeometry(50, 40, 700, 450);
    sub->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sub->isMinimized());
    fourth.CloseWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(FormIniPath(QStringLiteral("TestReport")))) << "a window closed minimised writes nothing";
}

TEST_F(ReportFrameTest, ChangedColumnWidthsAreStoredEachUnderItsNumber)
{
    TestReport& r = open();
    r.spList().setColWidth(2, 14);
    r.spList().setColWidth(3, 16);
    r.spList().setColWidth(4, 11);
    // One signal names a range, first to last column, and each column in it is written under its
    // own number. Column 1 lies outside and stays unwritten. The report is still open, so the
    // widths are stored at the signal and not at closing.
    emit r.spList().ColWidthChanged(2, 4);
    EXPECT_EQ(QStringLiteral("14"), ini("spList_ColsWidth", "2"));
    EXPECT_EQ(QStringLiteral("16"), ini("spList_ColsWidth", "3"));
    EXPECT_EQ(QStringLiteral("11"), ini("spList_ColsWidth", "4"));
    EXPECT_EQ(QStringLiteral("-"), ini("spList_ColsWidth", "1"));
    EXPECT_EQ(QStringLiteral("-"), ini("FormPosition", "Left")) << "the position is not written by a width";
}

TEST_F(ReportFrameTest, RightButtonOpensTheGridMenuWithTheSubtotalItemsAndTheLeftButtonNothing)
{
    QList<QStringList> menus;
    // Stands in for the real popup, which would wait for a user; it notes the items offered and
    // returns 0.
    SheetMenu::setPopupHandler([&menus](QWidget*, const QStringList& items) {
        menus << items;
        return 0;
    });
    TestReport& r = open();
    r.steps = [](TestReport& report) { report.appendRows(twoRows()); };
    press(r, Qt::Key_F5);
    // Both clicks go to the same point of the viewport, which is where a scrolling widget gets its
    // mouse events, so only the button differs.
    QTest::mouseClick(r.spList().viewport(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(menus.isEmpty());
    QTest::mouseClick(r.spList().viewport(), Qt::RightButton, {}, QPoint(60, 10));
    // The handler holds a reference to the local list, so it is removed before the ASSERT below,
    // which may leave the test early.
    SheetMenu::setPopupHandler({});
    ASSERT_EQ(1, menus.size());
    const QString items = menus.first().join(QLatin1Char('|'));
    EXPECT_TRUE(items.contains(QStringLiteral("06【소계】숨김/보기"))) << items.toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("07【소계만】보기/해제")));
    EXPECT_FALSE(items.contains(QStringLiteral("단축키"))) << "no shortcut-list item";
}

TEST_F(ReportFrameTest, YearAndMonthListsRunFrom1990AndStartOnTodaysMonth)
{
    // The clock is set before the report opens, since the lists are filled and preselected by
    // then.
    Clock::setNow(QDateTime(QDate(2011, 3, 15), QTime(9, 0)));
    TestReport& r = open();
    QComboBox* year = r.period->list(0);
    // 32 entries, both ends included; the last year is ten after the clock's 2011.
    ASSERT_EQ(2021 - 1990 + 1, year->count());
    EXPECT_EQ(QStringLiteral("1990"), year->itemText(0));
    EXPECT_EQ(QStringLiteral("2021"), year->itemText(year->count() - 1));
    EXPECT_EQ(QStringLiteral("2011"), r.period->yearText());
    EXPECT_EQ(QStringLiteral("03"), r.period->monthText());
    EXPECT_EQ(12, r.period->list(1)->count());

    const struct {
        const char* name;
        int index;
        const char* text;
        const char* selected;
    } cases[] = {{"an equal text", 0, "2005", "2005"},
                 {"an empty text selects nothing", 0, "", "2005"},
                 {"no match leaves the last item", 0, "1989", "2021"},
                 {"a month", 1, "12", "12"},
                 {"no such month", 1, "13", "12"}};
    // The cases run in order on the same two lists, so one starts from the selection the last one
    // left: the empty text keeps the 2005 chosen just before it, and 1989, which is not in the
    // list, ends on 2021.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.period->SelectComboText(c.index, QString::fromUtf8(c.text));
        EXPECT_EQ(QString::fromUtf8(c.selected), r.period->list(c.index)->currentText());
    }
}

TEST_F(ReportFrameTest, TheGridShowsComputedNumbersWholeAndPaintsWholeRows)
{
    TestReport& r = open();
    r.steps = [](TestReport& report) {
        ReportTable t;
        // Far beyond a 32-bit integer and with a fraction, so any narrowing or rounding on the way
        // to the cell would show in the text read back.
        t.rows.push_back({{QStringLiteral("1"), QStringLiteral("큰 금액"), QStringLiteral("1234567890123.25")}});
        t.rows.push_back({{QString(), QStringLiteral("[합  계]"), QStringLiteral("-2000000000")}, 14741728, true});
        report.appendRows(t);
    };
    press(r, Qt::Key_F5);
    const SpreadGrid& g = r.spList();
    EXPECT_EQ(QStringLiteral("1234567890123.25"), g.sheet().text(3, 1)) << "never cut to an input range";
    EXPECT_EQ(QStringLiteral("-2000000000"), g.sheet().text(3, 2));
    // Column 4 gets no text from the rows, so finding the colour there shows that the paint covers
    // more than the filled cells. setCol and setRow choose the cell BackColor reads; the later
    // setRow(1) keeps column 4.
    r.spList().setCol(4);
    r.spList().setRow(2);
    EXPECT_EQ(14741728u, r.spList().BackColor()) << "the whole row";
    r.spList().setRow(1);
    EXPECT_NE(14741728u, r.spList().BackColor());
}

}  // namespace
