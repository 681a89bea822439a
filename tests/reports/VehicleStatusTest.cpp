// The light-vehicle status "경차량 현황": the vehicle flag, the literal filter, the site at the reference
// date, the premium columns, the query at opening, the progress and a failing read.
#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ReportsFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "reports/Register.h"
#include "reports/repo/VehicleRepo.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/VehicleStatus.h"
#include "reports/windows/FrmReport_4.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

// Checks which goods the vehicle report lists, where it places them and how it behaves on failure.
// Most tests seed goods with car() and movements with arrive(), open the window and compare grid
// columns. The window queries as it opens, so goods must be seeded before openReport() or be
// picked up by a later F5. One test calls the rule function directly to watch its progress, and
// the last opens the reports through the main window's menu.
class VehicleStatusTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Also the reference date the window proposes when it opens.
        Clock::setNow(QDateTime(QDate(2011, 6, 20), QTime(10, 0)));
    }

    /// A goods row with a vehicle number, bought on a date; flagged "차량" unless told.
    qint64 car(const QString& name, const QString& number, const QString& buyDate, bool flagged = true,
               const QString& className = QStringLiteral("경차량"))
    {
        ProductBuilder b;
        b.name(name).ordinary().className(className).carNumber(number).bought(buyDate, 1000);
        // An unflagged row differs from a flagged one in nothing else; its class stays 경차량, so the
        // flag alone can explain its absence.
        if (flagged)
            b.vehicle();
        return b.insert();
    }
    /// A movement of any kind that puts the goods at a site on a date.
    void arrive(qint64 prod, qint64 site, const QString& date, const QString& kind = QStringLiteral("입고"))
    {
        // Uses the fixture's client, which is 0 until the test sets it, so the partner has to be
        // inserted before the first call.
        MovementBuilder(prod).kind(kind).to(site, client).counts(0, 0, 1, 0).dateIn(date).insert();
    }

    // Opening runs the first query with the clock's date, so whatever is seeded earlier shows
    // without F5.
    FrmReport_4& openReport() { return open(new FrmReport_4); }
    /// Column texts of every row.
    static QStringList column(FrmReport_4& r, int col)
    {
        // The column comes first in text(), then the row; both count from 1.
        QStringList texts;
        for (int row = 1; row <= r.spList().MaxRows(); ++row)
            texts << r.spList().sheet().text(col, row);
        return texts;
    }
    // The date is passed as text, so a test can also leave it empty. F5 must come after both
    // fields are set.
    static void query(FrmReport_4& r, const QString& filter, const QString& date)
    {
        r.txtSelect().setText(filter);
        r.mbDate().setText(date);
        press(r, Qt::Key_F5);
    }

    qint64 client = 0;
};

/// Notes the progress of a run.
class ProgressLog final : public ReportProgress {
public:
    void start(const QString& title, qint64 total) override { log << QStringLiteral("%1 %2").arg(title).arg(total); }
    void step() override { log << QStringLiteral("step"); }
    void finish() override { log << QStringLiteral("end"); }
    QStringList log;
};

// Goods are inserted out of buy-date order, with some matching by number and some by name, then
// filtered in one window.
TEST_F(VehicleStatusTest, ListsFlaggedGoodsByBuyDateMatchingNumberOrNameLiterally)
{
    // The number has no 12 but the goods name does, so this row shows that the filter looks at
    // both.
    car(QStringLiteral("봉고12"), QStringLiteral("56라9999"), QStringLiteral("2010-03-01"));
    car(QStringLiteral("쏘나타"), QStringLiteral("12가3456"), QStringLiteral("2010-01-01"));
    // Flagged though its class is 중장비, so it must be listed.
    car(QStringLiteral("트럭"), QStringLiteral("34나5678"), QStringLiteral("2010-02-01"), true, QStringLiteral("중장비"));
    car(QStringLiteral("50%할인차"), QStringLiteral("78마0000"), QStringLiteral("2010-04-01"));
    car(QStringLiteral("O'Brien"), QStringLiteral("90바1111"), QStringLiteral("2010-05-01"));
    // Bought first and with 12 in its number: if the flag were ignored, it would lead the list and
    // also match the filter 12.
    car(QStringLiteral("경차 미표시"), QStringLiteral("12다0000"), QStringLiteral("2009-01-01"), false);

    FrmReport_4& r = openReport();
    EXPECT_EQ(QStringList({"12가3456", "34나5678", "56라9999", "78마0000", "90바1111"}), column(r, 3))
        << "queried at opening: the flag decides, not the class";

    // As a pattern, % would match all rows and 5_ would match 56라9999. Taken literally, % is found
    // in 50%할인차 alone and 5_ nowhere.
    const struct {
        const char* filter;
        QStringList numbers;
    } cases[] = {
        {"12", {"12가3456", "56라9999"}},  // in the number or in the goods name
        {"가", {"12가3456"}},
        {"%", {"78마0000"}},
        {"5_", {}},  // no wildcard
        {"'", {"90바1111"}},
        {"", {"12가3456", "34나5678", "56라9999", "78마0000", "90바1111"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        query(r, QString::fromUtf8(c.filter), QStringLiteral("2011-06-20"));
        EXPECT_EQ(c.numbers, column(r, 3));
        EXPECT_FALSE(r.lastRunFailed());
    }
    // The messages of all cases together are checked after the loop: 5_ is the one query without a
    // result, so one floating text is expected.
    EXPECT_EQ(QStringList{FrmReport_4::noResultText()}, testMessages().floatTexts()) << "only the empty query asked for";
    // Counts every kind of message, so a box beside the floating text would fail here.
    EXPECT_TRUE(testMessages().records().size() == 1);
}

// Moves one vehicle three times and asks for its place on dates before, on and between the moves,
// while a second vehicle stays without movements.
TEST_F(VehicleStatusTest, TheSiteIsTheLatestArrivalOnOrBeforeTheReferenceDate)
{
    // Set before arrive() is called, which reads it.
    client = ClientBuilder().name(QStringLiteral("대한건설")).insert();
    const qint64 seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
    const qint64 busan = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
    // Bought a month before the other vehicle, so it is row 1 and the unmoved one is row 2.
    const qint64 moved = car(QStringLiteral("쏘나타"), QStringLiteral("11가1111"), QStringLiteral("2010-01-01"));
    car(QStringLiteral("모닝"), QStringLiteral("22가2222"), QStringLiteral("2010-02-01"));  // never moved
    arrive(moved, seoul, QStringLiteral("2011-03-01"));
    // A movement of kind 전표 counts as an arrival just as 입고 does.
    arrive(moved, busan, QStringLiteral("2011-05-10"), QStringLiteral("전표"));
    // A move out to the built-in site 1 is the latest arrival from 2011-06-01 on. It blanks the
    // site and its date; the report does not fall back to 부산.
    MovementBuilder(moved).kind(QStringLiteral("출고")).from(busan, client).to(1, 1).counts(1, 0, 0, 0).dateIn(
        QStringLiteral("2011-06-01")).insert();

    FrmReport_4& r = openReport();
    // Between two arrivals the earlier one holds, so 2011-04-30 still gives 서울 with the in-date
    // 2011-03-01. An empty date gives no site.
    const struct {
        const char* date;
        const char* site;
        const char* inDate;
    } cases[] = {
        {"2011-02-28", "", ""},  // only later arrivals
        {"2011-03-01", "서울 현장", "2011-03-01"},
        {"2011-04-30", "서울 현장", "2011-03-01"},
        {"2011-05-10", "부산 현장", "2011-05-10"},  // the in-date itself counts
        {"2011-06-01", "", ""},  // out to the built-in "없음"
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        query(r, QString(), QString::fromUtf8(c.date));
        // The reference date does not filter vehicles: both rows stay even where no site is found.
        ASSERT_EQ(2, r.spList().MaxRows());
        // Column 10 is the site and column 11 the date of arrival there.
        EXPECT_EQ(QString::fromUtf8(c.site), r.spList().sheet().text(10, 1));
        EXPECT_EQ(QString::fromUtf8(c.inDate), r.spList().sheet().text(11, 1));
        EXPECT_EQ(QString(), r.spList().sheet().text(10, 2)) << "no movement at all";
        EXPECT_EQ(QString(), r.spList().sheet().text(11, 2));
    }
}

TEST_F(VehicleStatusTest, EachFigureStandsInItsOwnColumn)
{
    const qint64 prod = car(QStringLiteral("쏘나타"), QStringLiteral("11가1111"), QStringLiteral("2010-01-01"));
    // The amounts and texts differ from each other, so two exchanged columns cannot pass. The
    // update runs before the window opens, because the opening query reads the row.
    exec(QStringLiteral("UPDATE product SET prod_car_name = '소나타 2.0', prod_car_people = '5', prod_price_in = 25000000,"
                        " prod_car_repay_month = 400000, prod_car_repay_remainder = NULL, prod_car_date_guar = '2011.1~2011.12',"
                        " prod_car_now_year = 1100, prod_car_prev_year = 1200, prod_car_pprev_year = 1300,"
                        " prod_car_ppprev_year = 4000000000, prod_car_check_trouble = '유', prod_car_agency = '동부',"
                        " prod_bigo = '업무용' WHERE prod_code = ?"),
         {prod});
    FrmReport_4& r = openReport();
    ASSERT_EQ(1, r.spList().MaxRows());
    // Column 2 shows the car name 소나타 2.0, not the goods name 쏘나타. Columns 10 and 11 are empty
    // because the vehicle has no movement.
    const QStringList expected{QString::number(prod), "소나타 2.0", "11가1111", "5", "2010-01-01", "25000000", "400000",
                               "0",  // a Null amount counts 0
                               " ", "", "", "2011.1~2011.12", "1100", "1200", "1300",
                               "4000000000",  // beyond 32 bits
                               "유", "동부", "업무용"};
    for (int col = 1; col <= 19; ++col)
        EXPECT_EQ(expected[col - 1], r.spList().sheet().text(col, 1)) << "column " << col;
    // The view counts from 0, so this is sheet column 1.
    EXPECT_TRUE(r.spList().isColumnHidden(0)) << "the goods key";
    EXPECT_EQ(19, r.spList().MaxCols());
    EXPECT_EQ(QStringLiteral("경차량 현황"), r.windowTitle());
    WindowLook::grab(r, QStringLiteral("vehicle-status"));
}

// An F5 without a result shows a floating text, but the query at opening stays silent.
TEST_F(VehicleStatusTest, OpeningOnNoVehicleShowsNoMessage)
{
    FrmReport_4& r = openReport();
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("2011-06-20"), r.mbDate().Text());
    EXPECT_TRUE(testMessages().records().empty());
}

// Runs the rule with the real repository and no window, so the log holds just what the rule
// reports.
TEST_F(VehicleStatusTest, OneVehicleIsOneProgressStepUnderTheWindowsName)
{
    car(QStringLiteral("쏘나타"), QStringLiteral("11가1111"), QStringLiteral("2010-01-01"));
    ProgressLog progress;
    VehicleRepo repo;
    VehicleStatus::run(QString(), QStringLiteral("2011-06-20"), repo, progress, QStringLiteral("FrmReport_4"));
    // The total announced is the number of vehicles, and each is one step before the end.
    EXPECT_EQ(QStringList({"FrmReport_4 1", "step", "end"}), progress.log);
}

TEST_F(VehicleStatusTest, AFailingSiteLookupLeavesNothingToPrint)
{
    car(QStringLiteral("쏘나타"), QStringLiteral("11가1111"), QStringLiteral("2010-01-01"));
    FrmReport_4& r = openReport();
    ASSERT_EQ(1, r.spList().MaxRows());
    // Prints once while the data is good, so the unchanged count at the end shows that the failure
    // stopped the second preview.
    press(r, Qt::Key_F7);
    EXPECT_EQ(1, previewCalls().size());
    // section() counts from 0, so the caption is the third part of the recorded call.
    EXPECT_EQ(QStringLiteral("경차량 현황"), previewCalls().last().section(QLatin1Char('|'), 2, 2));

    // Renaming the movement table breaks the site lookup while the product table stays readable,
    // so the run fails after goods could be found.
    exec(QStringLiteral("ALTER TABLE product_move RENAME TO product_move_gone"));
    press(r, Qt::Key_F5);
    ASSERT_EQ(1u, testMessages().records().size()) << "the database message once";
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_TRUE(r.lastRunFailed());
    press(r, Qt::Key_F7);
    // Still the one preview from before the failure.
    EXPECT_EQ(1, previewCalls().size());
}

TEST_F(VehicleStatusTest, TheReportMenuOpensReportsFourToSix)
{
    // With one vehicle in place, report 4 shows a row on opening, which sets it apart from the two
    // reports that wait for F5.
    car(QStringLiteral("쏘나타"), QStringLiteral("11가1111"), QStringLiteral("2010-01-01"));
    // The registry outlives a single test, so it is emptied before registering and again at the
    // end.
    ChildWindowRegistry::clear();
    RegisterReportsWindows();
    auto* main = new frmMain;
    main->show();
    // Captions are compared with the menu items; the window names are the keys by which the main
    // window finds its children.
    const struct {
        const char* item;
        const char* caption;
        const char* window;
        int rows;  // only report 4 queries when it opens
    } cases[] = {{"mnuReport_4", "경차량 현황", "FrmReport_4", 1},
                 {"mnuReport_5", "사용료 징구내역서", "FrmReport_5", 0},
                 {"mnuReport_6", "업체별 사용료 징구내역서", "FrmReport_6", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = main->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(QString::fromUtf8(c.caption), item->text());
        item->trigger();
        // Looked up straight after trigger(), so the menu action must open the window before it
        // returns.
        QMdiSubWindow* sub = main->findChildWindow(QString::fromLatin1(c.window));
        ASSERT_NE(nullptr, sub);
        // The cast gives null when the child's content is not a report window, which the next line
        // catches.
        auto* report = qobject_cast<ReportWindow*>(sub->widget());
        ASSERT_NE(nullptr, report);
        EXPECT_EQ(c.rows, report->spList().MaxRows());
    }
    EXPECT_TRUE(testMessages().records().empty());
    // Turned off so that closing the main window cannot delete it as well; the next line is then
    // the one delete.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    delete main;
    ChildWindowRegistry::clear();
}

}  // namespace
