// The settlement summary "정산집계표": the refusal without a site and partner firm, the worked example,
// the print mark and the class choices, an empty result, the print title and header, and a failing query.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "ReportsFixture.h"
#include "TestReport.h"
#include "calc/repo/SettlementRepo.h"
#include "calc/rows/SettlementRow.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "grid/PrivateProfile.h"
#include "grid/modFormIni.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/SpreadFpPreview.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "masters/repo/ClientSiteRepo.h"
#include "reports/Register.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/SettlementSummary.h"
#include "reports/windows/FrmReport_1.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/PrintedPdf.h"
#include "support/PrintedSheet.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/ColumnDrag.h"
#include "support/FiguresShownWhole.h"
#include "support/XlsxReadBack.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"
#include "ui/FormPrinter.h"

namespace {

/// A print that fails: prints nothing and says so.
class FailingPreview : public RecordingPreview {
public:
    bool SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft,
                       const QString& sHeadCenter, qint32 printOT, double fLeft, double fRight, double fTop, double fBottom,
                       bool bPrintFoot, qint16 iPrintScalingMethod, const QString& sPrintFootText, bool bSkipPreview,
                       qint16 sTitleFont) override
    {
        // The base class notes the call first, so previewCalls() still counts a failed print and
        // shows its arguments. Only the result differs from the recording preview.
        RecordingPreview::SpreadPreview(obj, sRegKey, sTitle, sHeadLeft, sHeadCenter, printOT, fLeft, fRight, fTop, fBottom,
                                        bPrintFoot, iPrintScalingMethod, sPrintFootText, bSkipPreview, sTitleFont);
        return false;
    }
};

// The tests share one location, Seoul with the firm Daehan, and one open report window. A typical
// test writes products and movements with goods(), deliver() and takeBack(), sets the window's
// controls with filters(), sends F5, and reads the grid back through names() and cell(). Nothing
// reaches the grid until the key is pressed, so movements have to be written before it.
class SettlementSummaryTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // The clock is fixed before the window opens, because the window picks its starting year
        // and month as it opens: with 20 March 2011 the lists stand at "2011" and "03". Dates in
        // the tests are chosen around that month.
        Clock::setNow(QDateTime(QDate(2011, 3, 20), QTime(10, 0)));
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        nobody = ClientBuilder().name(QStringLiteral("거래처 X")).insert();
        // Both firms are tied to the same site, so a test can switch the firm and keep the site.
        // If either assertion fails, Google Test skips the test body, so no test runs with report
        // still null.
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(nobody, seoul));
        report = &open(new FrmReport_1);
    }

    /// Goods of a class, marked for the report unless told.
    qint64 goods(const QString& name, const QString& className = QStringLiteral("소형장비"), bool marked = true)
    {
        // With marked false the product gets no print mark and is otherwise the same, so a test
        // can show that the mark alone keeps a product off the report.
        return ProductBuilder()
            .name(name)
            .ordinary()
            .className(className)
            .printMark(marked ? QStringLiteral("표시") : QString())
            .insert();
    }
    /// Heavy equipment with a goods code, marked for the report.
    qint64 codedGoods(const char* name, const char* code)
    {
        return ProductBuilder()
            .name(QString::fromUtf8(name))
            .goodsCode(QString::fromUtf8(code))
            .ordinary()
            .className(QStringLiteral("중장비"))
            .printMark(QStringLiteral("표시"))
            .insert();
    }
    /// A stock-in of a count into Seoul and Daehan.
    void deliver(qint64 prod, const QString& date, double count, double perDay, double perMonth, const QString& basis)
    {
        // Both fees are stored, and the basis decides which one is charged: "월당" takes the monthly
        // fee and "일당" the daily one. With 12450 a day, 373500 a month and "일당", 20 days cost
        // 249000, not 373500. No kind is named here, so the movement has the builder's default
        // kind.
        MovementBuilder(prod).to(seoul, daehan).counts(0, 0, count, 0).dateIn(date).fees(perDay, perMonth, basis).insert();
    }
    /// A stock-out of a count from Seoul and Daehan.
    void takeBack(qint64 prod, const QString& date, double count)
    {
        // The count goes in the first place of counts(), while deliver() uses the third. No fees
        // are given: what a returned unit costs follows from the delivery it came with.
        MovementBuilder(prod)
            .kind(QStringLiteral("출고"))
            .from(seoul, daehan)
            .to(1, 1)
            .counts(count, 0, 0, 0)
            .dateIn(date)
            .insert();
    }

    // The controls are looked up by object name and dereferenced at once, so these names must
    // match the window's. A renamed control would give a null pointer here, not a failed
    // assertion.
    DUText& site() { return *report->findChild<DUText*>(QStringLiteral("txtInput_0")); }
    DUText& client() { return *report->findChild<DUText*>(QStringLiteral("txtInput_1")); }
    QComboBox& list(const char* name) { return *report->findChild<QComboBox*>(QString::fromLatin1(name)); }
    void enterIn(DUText& box, const QString& text)
    {
        box.setText(text);
        // Keyboard focus exists only in the active window, so the box's window is activated before
        // the box asks for focus. Without this, QApplication::focusWidget() below could be null or
        // belong to another window.
        QApplication::setActiveWindow(box.window());
        box.setFocus();
        QCoreApplication::processEvents();
        // The key goes to whichever widget holds the focus, not to the box by name, so it also
        // arrives when an inner editor takes the focus. Return is what enters the text; setText()
        // alone only fills the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    /// Chooses the site, the partner firm, the month and the class choice, as a user does.
    void filters(const QString& clientName = QStringLiteral("대한건설"), const QString& month = QStringLiteral("03"),
                 const QString& choice = QStringLiteral("전체"))
    {
        // The site must come first: the firm's box is disabled when the window opens, and a
        // disabled widget cannot take the focus that enterIn() relies on.
        enterIn(site(), QStringLiteral("서울 현장"));
        enterIn(client(), clientName);
        list("cmbSelect_0").setCurrentText(QStringLiteral("2011"));
        list("cmbSelect_1").setCurrentText(month);
        list("cmbCheck").setCurrentText(choice);
    }
    /// The names of the grid's rows (column 4), the total row's included.
    QStringList names() const
    {
        QStringList texts;
        // Data rows count from 1; row 0 holds the column headings. On an empty grid the loop does
        // not run and the list is empty, which is how a missing total row shows as well.
        for (int r = 1; r <= report->spList().MaxRows(); ++r)
            texts << report->spList().sheet().text(4, r);
        return texts;
    }
    QString cell(int col, int row) const { return report->spList().sheet().text(col, row); }
    /// Prints the report as the user prints it (F7, the preview's print button, the print dialog's print
    /// button) into the PDF file pdf.
    PrintedPdf printByKeys(const QString& pdf)
    {
        // The real preview takes the place of the one that records calls, so after this the test
        // can no longer ask previewCalls() what was printed; it has to examine the PDF instead.
        g_objFpPreview = std::make_unique<SpreadFpPreview>();
        g_objFpPreview->SetAppName(QStringLiteral("장비자재관리"));
        FormPrinter::setCurrentPrinterName({});
        // This is a reference to the printer that the print code itself uses, so the format, page
        // size and file name set here apply to the coming print. The size is fixed at A4 so that
        // the result does not depend on the machine's default printer.
        QPrinter& printer = SpreadPrint::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(pdf);
        // Both drivers are handed over before F7, because the dialogs are modal and the key press
        // does not return until they are done. The order matters: the first driver casts its
        // dialog to the preview without a check, and its print button brings up the print dialog
        // that the second one answers.
        DialogService::pushDriver(
            [](QDialog& preview) { static_cast<FrmSPPrint_Preview&>(preview).ButtonCellClicked(FrmSPPrint_Preview::ColPrint); });
        DialogService::pushDriver([](QDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click(); });
        press(*report, Qt::Key_F7);
        // The printer and the print globals outlive this call. They are reset so that a later
        // print neither writes over this PDF nor finds the sheet and registry key of this one. The
        // PDF is read only after the print has ended.
        printer.setOutputFileName(QString());
        g_objPrintSheet = nullptr;
        g_sPrintAppName.clear();
        g_sPrintRegKey.clear();
        return PrintedPdf(pdf);
    }

    FrmReport_1* report = nullptr;
    qint64 seoul = 0, daehan = 0, nobody = 0;
};

TEST_F(SettlementSummaryTest, OpensEmptyWithTheMonthAndAllClassesAndIsRegistered)
{
    EXPECT_EQ(0, report->spList().MaxRows());
    EXPECT_EQ(17, report->spList().MaxCols());
    EXPECT_EQ(QStringLiteral("2011"), list("cmbSelect_0").currentText());
    EXPECT_EQ(QStringLiteral("03"), list("cmbSelect_1").currentText());
    EXPECT_EQ(QStringLiteral("전체"), list("cmbCheck").currentText());
    EXPECT_EQ(3, list("cmbCheck").count());
    EXPECT_FALSE(client().isEnabled());
    // isColumnHidden() counts columns from 0, while text() and cell() count from 1. Index 0 here
    // is therefore the same column that cell(1, row) reads, the one with the product's key.
    EXPECT_TRUE(report->spList().isColumnHidden(0)) << "the goods key";
    EXPECT_EQ(QStringLiteral("사용료계"), report->spList().sheet().text(16, 0));
    WindowLook::expectNothingCutOff(*report);
}

TEST_F(SettlementSummaryTest, TheReportMenuOpensOneWindowAndBringsItBackAsItWas)
{
    // The registry is shared by the whole process, so it is emptied before the windows are
    // registered and again at the end. Otherwise entries from another test could answer the menu,
    // or these could reach the next test.
    ChildWindowRegistry::clear();
    RegisterReportsWindows();
    auto* main = new frmMain;
    main->show();
    QAction* item = main->findChild<QAction*>(QStringLiteral("mnuReport_1"));
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(QStringLiteral("정산집계표"), item->text());

    item->trigger();
    QMdiSubWindow* open = main->findChildWindow(QStringLiteral("FrmReport_1"));
    ASSERT_NE(nullptr, open);
    auto* again = qobject_cast<FrmReport_1*>(open->widget());
    ASSERT_NE(nullptr, again);
    // "장비" differs from the "전체" a fresh window starts with. If the second trigger built a new
    // window or reloaded this one, the list would be back at "전체" and the last check would fail.
    again->findChild<QComboBox*>(QStringLiteral("cmbCheck"))->setCurrentText(QStringLiteral("장비"));
    item->trigger();
    EXPECT_EQ(1, main->mdiArea()->subWindowList().size());
    EXPECT_EQ(open, main->mdiArea()->activeSubWindow());
    EXPECT_EQ(QStringLiteral("장비"), again->findChild<QComboBox*>(QStringLiteral("cmbCheck"))->currentText()) << "no reload";

    // With delete-on-close switched off, the explicit delete is the only one, even if the window
    // is closed while it is being destroyed.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    delete main;
    ChildWindowRegistry::clear();
}

TEST_F(SettlementSummaryTest, WithoutASiteAndPartnerFirmTheQueryIsRefusedAndTheGridStays)
{
    const qint64 a = goods(QStringLiteral("발판"));
    deliver(a, QStringLiteral("2011-03-02"), 2, 100, 0, QStringLiteral("일당"));
    filters();
    press(*report, Qt::Key_F5);
    // One product and the total row make 2. The grid must hold something before the refused
    // queries, or the check that it stays as it was would prove nothing.
    ASSERT_EQ(2, report->spList().MaxRows());

    const struct {
        const char* name;
        const char* site;
        bool chooseSite;
    } cases[] = {{"nothing chosen", "", false}, {"a site without a partner firm", "서울 현장", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the passes, so they are cleared to let the count of exactly one
        // hold for each case by itself.
        testMessages().clear();
        // The site is typed again in the second case but the firm is not. The firm chosen earlier
        // by filters() must no longer count, so the query is refused here too.
        if (c.chooseSite)
            enterIn(site(), QString::fromUtf8(c.site));
        else
            site().setText(QString());
        press(*report, Qt::Key_F5);
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_EQ(FrmReport_1::notChosenText(), testMessages().lastBox().text);
        // The wording is compared with a literal as well as with notChosenText(), so a change to
        // the text in the window class is noticed instead of changing both sides of the check.
        EXPECT_EQ(QStringLiteral("현장명이나 협력업체가 정상적으로 입력되지 않았습니다."), testMessages().lastBox().text);
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
        EXPECT_EQ(2, report->spList().MaxRows()) << "the grid keeps what it showed";
    }
}

TEST_F(SettlementSummaryTest, TheWorkedExampleChargesMarchOnlyAndTotals250000)
{
    const qint64 a = goods(QStringLiteral("강관"));
    const qint64 b = goods(QStringLiteral("발판"));
    deliver(a, QStringLiteral("2011-01-10"), 10, 0, 30000, QStringLiteral("월당"));
    takeBack(a, QStringLiteral("2011-02-05"), 3);
    deliver(b, QStringLiteral("2011-02-20"), 4, 1000, 0, QStringLiteral("일당"));
    takeBack(b, QStringLiteral("2011-03-10"), 4);
    filters();
    press(*report, Qt::Key_F5);

    ASSERT_EQ(QStringList({QStringLiteral("강관"), QStringLiteral("발판"), QStringLiteral("[합  계]")}), names());
    // Row 1 is 10 delivered less 3 returned in February: 7 x 30000 = 210000, with a full month
    // shown as 30 days although March has 31. The 3 returned units get no row, since they were
    // gone before March began. Row 2 is 4 x 1000 x 10 days = 40000, and the two rows add up to
    // 250000.
    const struct {
        int row;
        const char* quantity;
        const char* start;
        const char* returned;
        const char* days;
        const char* fee;
    } expected[] = {{1, "7", "2011-01-10", "", "30", "210000"},
                    // February's days were settled in February: March counts the 1st to the 10th.
                    {2, "4", "2011-02-20", "2011-03-10", "10", "40000"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(QString::fromUtf8(e.quantity), cell(7, e.row));
        EXPECT_EQ(QString::fromUtf8(e.start), cell(12, e.row));
        EXPECT_EQ(QString::fromUtf8(e.returned), cell(13, e.row));
        EXPECT_EQ(QString::fromUtf8(e.days), cell(15, e.row));
        EXPECT_EQ(QString::fromUtf8(e.fee), cell(16, e.row));
    }
    EXPECT_EQ(QStringLiteral("250000"), cell(16, 3));
    EXPECT_EQ(QString::number(a), cell(1, 1));
    // BackColor() reads the cell selected by setCol() and setRow(), so both come first. Selecting
    // a cell this way does not move the active row, which is why ActiveRow() is still 1 below.
    report->spList().setCol(9);
    report->spList().setRow(3);
    EXPECT_EQ(SettlementSummary::kTotalRowColour, report->spList().BackColor());
    EXPECT_EQ(1, report->spList().ActiveRow());
    EXPECT_TRUE(testMessages().records().empty());
    WindowLook::grab(*report, QStringLiteral("settlement-summary"));
}

// Large fees and long goods codes show whole after the query, in columns the saved layout made narrower
// than their figures; the saved widths stay the least widths and stay stored as they were.
TEST_F(SettlementSummaryTest, FiguresAndCodesShowWholeWhateverTheSavedWidths)
{
    // The layout is written before a second window is opened, because saved widths are applied as
    // a window opens. The window from SetUp() was opened too early to see them, so report is
    // pointed at the new one.
    const QString layout = FormIniPath(QStringLiteral("FrmReport_1"));
    QDir().mkpath(QFileInfo(layout).path());
    for (const auto& [col, width] : {std::pair{"3", "4"}, {"8", "3"}, {"16", "4"}, {"11", "4"}})
        PrivateProfile::WritePrivateProfileString(QStringLiteral("spList_ColsWidth"), QString::fromLatin1(col),
                                                  QString::fromLatin1(width), layout);
    report = &open(new FrmReport_1);
    SpreadGrid& grid = report->spList();
    ASSERT_EQ(4.0, grid.ColWidth(16)) << "the saved width was applied";
    // columnWidth() counts from 0 and ColWidth() from 1, so index 10 is column 11, one of the
    // columns narrowed above. It holds no figures in this test and serves as the comparison for
    // the columns that do grow.
    const int emptyColumn = grid.columnWidth(10);

    const qint64 a = ProductBuilder()
                         .name(QStringLiteral("굴삭기"))
                         .ordinary()
                         .className(QStringLiteral("중장비"))
                         .printMark(QStringLiteral("표시"))
                         .goodsCode(QStringLiteral("00000000000000000001"))
                         .insert();
    const qint64 b = goods(QStringLiteral("발판"));
    deliver(a, QStringLiteral("2011-01-10"), 1, 100000, 3000000, QStringLiteral("월당"));
    deliver(b, QStringLiteral("2011-03-12"), 1, 12450, 373500, QStringLiteral("일당"));
    filters();
    press(*report, Qt::Key_F5);
    ASSERT_EQ(3, grid.MaxRows());
    // The excavator costs its monthly 3000000. The second product came on 12 March, and the 12th
    // to the 31st, both included, is 20 days: 20 x 12450 = 249000. Together that is 3249000.
    ASSERT_EQ(QStringLiteral("3249000"), cell(16, 3));
    FiguresShownWhole::expectShownWhole(grid, QStringLiteral("settlement-summary-figures"), {3});

    EXPECT_EQ(emptyColumn, grid.columnWidth(10)) << "a column of no figures keeps its saved width";
    // ColWidth() still answers the saved 4 although the column is now drawn wider. The widening is
    // for display only, so it does not reach the layout file either.
    EXPECT_EQ(4.0, grid.ColWidth(16));
    EXPECT_EQ(QStringLiteral("4"), PrivateProfile::GetPrivateProfileString(QStringLiteral("spList_ColsWidth"),
                                                                           QStringLiteral("16"), QString(), layout));
}

TEST_F(SettlementSummaryTest, OnlyMarkedGoodsOfTheChosenClassesAreListed)
{
    const qint64 material = goods(QStringLiteral("철근"), QStringLiteral("자 재"));
    const qint64 small = goods(QStringLiteral("발전기"), QStringLiteral("소형장비"));
    const qint64 survey = goods(QStringLiteral("레벨기"), QStringLiteral("측량기"));
    const qint64 other = goods(QStringLiteral("잡품"), QStringLiteral("기타"));
    const qint64 unmarked = goods(QStringLiteral("비표시"), QStringLiteral("소형장비"), false);
    for (qint64 prod : {material, small, survey, other, unmarked})
        deliver(prod, QStringLiteral("2011-03-05"), 1, 100, 0, QStringLiteral("일당"));

    // All five products have the same delivery, so only the class and the mark can decide. "기타"
    // belongs to neither "자재" nor "장비" and shows under "전체" alone; the unmarked product shows
    // under none. The order of the names is part of the comparison.
    const struct {
        const char* choice;
        QStringList listed;
    } cases[] = {{"전체", {"철근", "발전기", "레벨기", "잡품", "[합  계]"}},
                 {"자재", {"철근", "[합  계]"}},
                 {"장비", {"발전기", "레벨기", "[합  계]"}}};
    filters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        list("cmbCheck").setCurrentText(QString::fromUtf8(c.choice));
        press(*report, Qt::Key_F5);
        EXPECT_EQ(c.listed, names());
    }
}

TEST_F(SettlementSummaryTest, ALocationWithoutDeliveriesGivesAnEmptyGridWithoutATotalOrMessage)
{
    const qint64 a = goods(QStringLiteral("강관"));
    deliver(a, QStringLiteral("2011-04-01"), 1, 100, 0, QStringLiteral("일당"));  // after the month
    filters();
    press(*report, Qt::Key_F5);
    EXPECT_EQ(0, report->spList().MaxRows());
    EXPECT_TRUE(testMessages().records().empty());
    // An empty result and a failed query both leave 0 rows. This flag, together with the absence
    // of a message, tells them apart.
    EXPECT_FALSE(report->lastRunFailed());
}

TEST_F(SettlementSummaryTest, ThePrintIsTitledByTheFiltersAndHeadedByTheSiteAndFirm)
{
    // Each line holds the arguments of SpreadPreview() in their order, joined by "|": the title is
    // the third field, the left heading the fourth, and the four margins share one field. For "거래처
    // X" the left heading names the site alone.
    const struct {
        const char* client;
        const char* choice;
        const char* line;
    } cases[] = {
        {"대한건설", "장비", "spList|FrmReport_1|2011년 03월 장비 정산집계표|서울 현장 - 대한건설||1|0.3,0.2,0.5,0.5|0|1||0|16"},
        {"거래처 X", "전체", "spList|FrmReport_1|2011년 03월 전체 정산집계표|서울 현장||1|0.3,0.2,0.5,0.5|0|1||0|16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        // The cast is unchecked and holds because the preview here is still a recording one.
        // Clearing its calls lets each pass expect exactly one line.
        static_cast<RecordingPreview*>(g_objFpPreview.get())->calls.clear();
        filters(QString::fromUtf8(c.client), QStringLiteral("03"), QString::fromUtf8(c.choice));
        press(*report, Qt::Key_F7);
        EXPECT_EQ(QStringList({QString::fromUtf8(c.line)}), previewCalls());
        // The left heading carries the site and firm, a place where another report prints the
        // user's name. The global user name must be unchanged once the print is over.
        EXPECT_EQ(QStringLiteral("관리자"), g_sUserName);
    }
}

TEST_F(SettlementSummaryTest, AFailedPrintLeavesTheUserNameForEveryOtherPrint)
{
    // The replacement is derived from the recording preview, so previewCalls() keeps working with
    // it. It stays in place for the second report too, whose print also fails but is still
    // recorded.
    g_objFpPreview = std::make_unique<FailingPreview>();
    filters();
    press(*report, Qt::Key_F7);
    ASSERT_EQ(1, previewCalls().size());
    EXPECT_EQ(QStringLiteral("관리자"), g_sUserName);

    TestReport& other = open(new TestReport);
    press(other, Qt::Key_F7);
    ASSERT_EQ(2, previewCalls().size());
    // Fields count from 0 here, so 3 is the left heading. TestReport prints the user's name there;
    // if the failed settlement print had left its own heading behind, the site would show instead.
    EXPECT_EQ(QStringLiteral("관리자"), previewCalls().last().section(QLatin1Char('|'), 3, 3));
}

TEST_F(SettlementSummaryTest, AFailingQueryLeavesNothingToPrintOrExport)
{
    const qint64 a = goods(QStringLiteral("강관"));
    deliver(a, QStringLiteral("2011-03-02"), 2, 100, 0, QStringLiteral("일당"));
    filters();
    press(*report, Qt::Key_F5);
    ASSERT_EQ(2, report->spList().MaxRows());

    // The moves out can no longer be read: no batch may show as if nothing had come back.
    exec(QStringLiteral("ALTER TABLE product_move RENAME TO product_move_gone"));
    press(*report, Qt::Key_F5);
    // The earlier query succeeded without a message, so one record in total means the failure was
    // reported once. A second message for the same error would make this 2.
    ASSERT_EQ(1u, testMessages().records().size()) << "the database message once";
    EXPECT_EQ(QStringLiteral("Query"), testMessages().lastBox().title);
    EXPECT_EQ(0, report->spList().MaxRows());
    press(*report, Qt::Key_F7);
    // F7 after a failed run answers with a message and never reaches the preview. F8 goes by the
    // grid, now empty, and gives its usual text for having nothing to export.
    EXPECT_TRUE(previewCalls().isEmpty());
    EXPECT_EQ(ReportWindow::failedRunPrintText(), testMessages().lastBox().text);
    press(*report, Qt::Key_F8);
    EXPECT_EQ(QStringLiteral("엑셀로 보낼 데이터가 없습니다.\r\n자료 조회 후 엑셀로 보내세요."), testMessages().lastBox().text);
    EXPECT_TRUE(report->isVisible());
}

TEST_F(SettlementSummaryTest, EveryPrintedFigureAndCodeIsWhole)
{
    // A wide month: monthly fees in the millions, eight-digit goods codes, the names long enough that the
    // sheet fills the page.
    const struct {
        const char* name;
        const char* code;
        double perDay, perMonth;
        const char* basis;
        double count;
    } goodsList[] = {{"타워크레인 보조 장비 세트", "00000001", 0, 3000000, "월당", 1},
                     {"고소작업대 시저형 전동식 12m", "10203040", 100000, 0, "일당", 12},
                     {"가설 강관 비계 파이프 6m", "98765432", 0, 1234500, "월당", 1234}};
    for (const auto& g : goodsList) {
        deliver(codedGoods(g.name, g.code), QStringLiteral("2011-03-01"), g.count, g.perDay, g.perMonth,
                QString::fromUtf8(g.basis));
    }
    filters();
    press(*report, Qt::Key_F5);
    ASSERT_EQ(4, report->spList().MaxRows());

    QTemporaryDir dir;
    const PrintedPdf printed = printByKeys(dir.filePath(QStringLiteral("settlement.pdf")));

    // Every figure and code of the sheet is printed whole inside its cell.
    printed.renderForLooking(QStringLiteral("settlement-print"));
    SpreadGrid& grid = report->spList();
    // The page layout is worked out again from the same grid and print settings, which gives the
    // place on paper where each cell should be. The PDF is then searched for the cell's text
    // inside that place.
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid));
    QStringList checked;
    // Column 1 is the hidden product key and is not printed, so the loop starts at 2.
    for (int col = 2; col <= grid.MaxCols(); ++col) {
        for (int row = 1; row <= grid.MaxRows(); ++row) {
            const QString shown = grid.sheet().displayText(col, row);
            // Only texts that begin with a digit are checked: figures, dates and codes. This
            // leaves out empty cells, product names and the total row's label.
            if (shown.isEmpty() || !shown.at(0).isDigit())
                continue;
            checked << shown;
            const std::optional<PrintedCell> cell = printedCell(layout, col, row);
            ASSERT_TRUE(cell) << shown.toStdString();
            EXPECT_TRUE(cell->wordInside(printed, shown))
                << "column " << col << ", row " << row << ": " << shown.toStdString() << " is not printed whole";
        }
    }
    // These texts prove that the loop above really met the fees, the code, the count and the date.
    // If the filter skipped them, the test would otherwise pass without checking anything. They
    // carry thousands separators because displayText() gives the formatted text, while text()
    // gives plain "250000".
    for (const char* figure : {"3,000,000", "1,234,500", "00000001", "1,234", "2011-03-01"})
        EXPECT_TRUE(checked.contains(QLatin1String(figure)))
            << figure << " among " << checked.join(QLatin1Char(' ')).toStdString();
}

// The user narrows the monthly fee and the goods code columns on screen far below their figures; the
// narrowed widths are kept in the window's layout file. The print still shows every figure whole and as
// large as the dates beside them, and the Excel export gives both columns the width of their widest
// figure in the sheet's font.
TEST_F(SettlementSummaryTest, ColumnsTheUserNarrowsStillPrintAndExportTheirFiguresWhole)
{
    enum { Code = 3, PerMonth = 8, DateIn = 12 };
    const struct {
        const char* name;
        const char* code;
        double perMonth;
    } goodsList[] = {{"타워크레인 보조 장비", "0000000001", 3000000}, {"가설 강관 비계", "0000000002", 3000}};
    for (const auto& g : goodsList) {
        deliver(codedGoods(g.name, g.code), QStringLiteral("2011-03-01"), 1, 0, g.perMonth, QStringLiteral("월당"));
    }
    filters();
    press(*report, Qt::Key_F5);
    SpreadGrid& grid = report->spList();
    ASSERT_EQ(3, grid.MaxRows());
    ASSERT_EQ(QStringLiteral("3,000,000"), grid.sheet().displayText(PerMonth, 1));
    for (const int col : {int(Code), int(PerMonth)})
        DragColumnEdge(grid, col, 14);
    // The column must now be too narrow for its figure, or the rest of the test would pass without
    // showing anything. columnWidth() counts from 0, hence PerMonth - 1.
    ASSERT_LT(grid.columnWidth(PerMonth - 1), FiguresShownWhole::neededWidth(grid, PerMonth, 1));
    EXPECT_EQ(QString::number(grid.ColWidth(PerMonth)),
              PrivateProfile::GetPrivateProfileString(QStringLiteral("spList_ColsWidth"), QString::number(PerMonth), QString(),
                                                      FormIniPath(QStringLiteral("FrmReport_1"))))
        << "the narrowed width is kept";
    WindowLook::grab(*report, QStringLiteral("settlement-summary-narrowed"));

    QTemporaryDir dir;
    const PrintedPdf printed = printByKeys(dir.filePath(QStringLiteral("settlement.pdf")));
    printed.renderForLooking(QStringLiteral("settlement-print-narrowed"));
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid));
    // The total row is left out, since the code and the date compared here belong to the two
    // product rows.
    for (int row = 1; row <= 2; ++row) {
        const std::optional<PrintedCell> dateCell = printedCell(layout, DateIn, row);
        ASSERT_TRUE(dateCell);
        const auto date = dateCell->wordInside(printed, QStringLiteral("2011-03-01"));
        ASSERT_TRUE(date);
        for (const int col : {int(Code), int(PerMonth)}) {
            const QString figure = grid.sheet().displayText(col, row);
            const std::optional<PrintedCell> cell = printedCell(layout, col, row);
            ASSERT_TRUE(cell) << figure.toStdString();
            const auto word = cell->wordInside(printed, figure);
            ASSERT_TRUE(word) << figure.toStdString() << " is not printed whole inside its cell";
            // A figure could also be made to fit by shrinking its type, and this rules that out.
            // The date in the same row sets the measure: if it is 10 units high, the figure must
            // be at least 9.5.
            EXPECT_GE(word->bottom - word->top, 0.95 * (date->bottom - date->top))
                << figure.toStdString() << " is printed smaller than the date beside it";
        }
    }

    // F8, answered Yes: the workbook the export opens.
    QStringList opened;
    // The opener takes the place of starting a spreadsheet program and reports success, so the
    // test learns the path of the exported file. The lambda refers to the local list opened, so it
    // is removed again right after the export, before that list goes out of scope.
    ExcelExport::setFileOpener([&opened](const QString& file) {
        opened << file;
        return DesktopOpener::Outcome::Opened;
    });
    // The export asks its question during the key press, so the answer has to be waiting before F8
    // is sent.
    testMessages().answer(vbYes);
    press(*report, Qt::Key_F8);
    ExcelExport::setFileOpener({});
    ASSERT_EQ(1, opened.size());
    QString error;
    const auto book = XlsxBook::read(opened.first(), &error);
    ASSERT_TRUE(book) << error.toStdString();
    const struct {
        const char* header;
        const char* widest;
    } columns[] = {{"물품CODE", "0000000001"}, {"월    당", "3,000,000"}};
    for (const auto& c : columns) {
        // The column is found by its heading in row 1, so the test does not depend on where the
        // export puts it. The cell name is built from one letter, 8 giving "H1", which works up to
        // column 26. A col of 0 means the heading was not found.
        int col = 0;
        for (int i = 1; i <= book->lastCol && col == 0; ++i)
            col = book->cell(QStringLiteral("%1%2").arg(QChar('A' + i - 1)).arg(1)).text == QString::fromUtf8(c.header) ? i : 0;
        ASSERT_GT(col, 0) << c.header;
        // The width must be that of the widest text plus 1, with 0.1 allowed for rounding: a text
        // 10 wide needs at least 10.9.
        EXPECT_GE(book->columnWidth(col), XlsxBook::textWidth(QString::fromLatin1(c.widest), false) + 1.0 - 0.1)
            << c.header << " too narrow for " << c.widest;
    }
}

/// Notes the progress of a run.
class ProgressLog final : public ReportProgress {
public:
    void start(const QString& title, qint64 total) override { log << QStringLiteral("%1 %2").arg(title).arg(total); }
    // Single steps are not logged, so the log holds one entry for each start, with its title and
    // total, and one for the end.
    void step() override {}
    void finish() override { log << QStringLiteral("end"); }
    QStringList log;
};

TEST_F(SettlementSummaryTest, EachStepShowsItsProgressUnderTheWindowsName)
{
    const qint64 a = goods(QStringLiteral("강관"));
    const qint64 b = goods(QStringLiteral("발판"));
    deliver(a, QStringLiteral("2011-01-10"), 10, 0, 30000, QStringLiteral("월당"));
    takeBack(a, QStringLiteral("2011-02-05"), 3);
    deliver(b, QStringLiteral("2011-02-20"), 4, 1000, 0, QStringLiteral("일당"));
    ProgressLog progress;
    SettlementRepo ledger;
    const ReportTable t =
        SettlementSummary::run({seoul, daehan, 2011, 3, QStringLiteral("전체")}, ledger, progress, QStringLiteral("FrmReport_1"));
    // Two deliveries, one move out, then the fees of the two batches left (the returned part dropped).
    EXPECT_EQ(QStringList({"FrmReport_1 2", "FrmReport_1 1", "FrmReport_1 2", "end"}), progress.log);
    // The 7 units left of the first delivery, the 4 of the second, and the total row.
    EXPECT_EQ(3u, t.rows.size());
}

// The return step reads every move out of the location, sales included, one record per kind, fees,
// date and fee end: a stock-out and a voucher of one day are records of their own, so that its progress
// counts 3 records, not 1, and each closes its own piece of the batch.
TEST_F(SettlementSummaryTest, TheReturnStepCountsSalesAndKeepsKindsApart)
{
    const qint64 a = goods(QStringLiteral("강관"));
    deliver(a, QStringLiteral("2011-03-01"), 10, 100, 0, QStringLiteral("일당"));
    takeBack(a, QStringLiteral("2011-03-10"), 3);
    MovementBuilder(a)
        .kind(QStringLiteral("전표"))
        .from(seoul, daehan)
        .to(2, 7)
        .counts(2, 0, 0, 0)
        .dateIn(QStringLiteral("2011-03-10"))
        .insert();
    MovementBuilder(a)
        .kind(QStringLiteral("매출"))
        .from(seoul, daehan)
        .to(1, 1)
        .counts(1, 0, 0, 0)
        .dateIn(QStringLiteral("2011-03-12"))
        .insert();
    ProgressLog progress;
    SettlementRepo ledger;
    const ReportTable t =
        SettlementSummary::run({seoul, daehan, 2011, 3, QStringLiteral("전체")}, ledger, progress, QStringLiteral("FrmReport_1"));
    // The second 3 counts the moves out, the sale among them. The third 3 counts pieces of the
    // batch: the voucher's 2 units, the stock-out's 3, and the 5 that remain.
    EXPECT_EQ(QStringList({"FrmReport_1 1", "FrmReport_1 3", "FrmReport_1 3", "end"}), progress.log);
    // The voucher's 2 and the stock-out's 3 each close a piece of the batch on 03-10 (10 days, 100 a
    // day); the sale closes nothing, so 5 units stay charged for the whole month (30 days); then the total.
    ASSERT_EQ(4u, t.rows.size());
    QStringList fees;
    // The last row is the total and is checked by itself below. Writing r + 1 < size() instead of
    // r < size() - 1 keeps the unsigned size from wrapping round if there were no rows. Cells
    // count from 0, so cells[15] is grid column 16, the fee.
    for (size_t r = 0; r + 1 < t.rows.size(); ++r)
        fees << t.rows[r].cells[15];
    // The pieces are 2 x 100 x 10, 3 x 100 x 10 and 5 x 100 x 30. The voucher's piece comes before
    // the stock-out's although both are of the same day.
    EXPECT_EQ(QStringList({"2000", "3000", "15000"}), fees);
    EXPECT_EQ(QStringLiteral("20000"), t.rows.back().cells[15]);
}

/// The ledger read as the report reads it, except that the moves out cannot be read.
class DeparturesFail final : public SettlementSource {
public:
    // Deliveries come from the real ledger, so the run gets through its first step with data in
    // hand and fails only at the returns.
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override { return m_ledger.deliveries(params); }
    std::vector<DepartureRecord> departures(const SettlementParams&) override
    {
        throw AppError(3011, QStringLiteral("no such table: product_move"));
    }

private:
    SettlementRepo m_ledger;
};

TEST_F(SettlementSummaryTest, AFailedReturnStepGivesNoTotalAsIfNothingCameBack)
{
    const qint64 a = goods(QStringLiteral("강관"));
    deliver(a, QStringLiteral("2011-03-02"), 2, 100, 0, QStringLiteral("일당"));
    takeBack(a, QStringLiteral("2011-03-03"), 2);
    DeparturesFail source;
    ProgressLog progress;
    // The error has to leave run() itself. Were it swallowed there, the 2 returned units would be
    // charged as if they were still on site.
    EXPECT_THROW(
        SettlementSummary::run({seoul, daehan, 2011, 3, QStringLiteral("전체")}, source, progress, QStringLiteral("FrmReport_1")),
        AppError);
}

TEST(SettlementSummaryRules, ClassChoicesAndTheTotalRow)
{
    EXPECT_EQ(QStringList(), SettlementSummary::classNamesOf(QStringLiteral("전체")));
    // The choice is written without a space, while the class name stored with the products has
    // one, so the two cannot be compared directly.
    EXPECT_EQ(QStringList({QStringLiteral("자 재")}), SettlementSummary::classNamesOf(QStringLiteral("자재")));
    EXPECT_EQ(5, SettlementSummary::classNamesOf(QStringLiteral("장비")).size());
    EXPECT_FALSE(SettlementSummary::classNamesOf(QStringLiteral("장비")).contains(QStringLiteral("자 재")));

    // The total is the plain sum, an empty fee counting 0, and amounts over a billion stay whole.
    std::vector<SettlementRow> rows(3);
    // These amounts need more digits than the six that QString::number() gives a double by
    // default, which would turn the first into "1.5e+09". The sum is 1500000000.5 + 0 +
    // 999999999.99 = 2500000000.49.
    rows[0].fee_amount = 1500000000.5;
    rows[1].fee_amount = std::nullopt;
    rows[2].fee_amount = 999999999.99;
    const ReportTable t = SettlementSummary::tableOf(rows);
    ASSERT_EQ(4u, t.rows.size());
    EXPECT_EQ(QStringLiteral("1500000000.5"), t.rows[0].cells[15]);
    // A missing fee counts as 0 in the sum but stays blank in its own row, so it cannot be
    // mistaken for a fee of 0.
    EXPECT_EQ(QString(), t.rows[1].cells[15]);
    EXPECT_EQ(QStringLiteral("2500000000.49"), t.rows[3].cells[15]);
    // Without rows there is no total row either, which is what leaves the window's grid at 0 rows
    // for an empty result.
    EXPECT_TRUE(SettlementSummary::tableOf({}).empty());
}

}  // namespace
