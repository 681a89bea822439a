// The in/out summary "입,출고 집계표": the guards, the date columns and goods rows of both views with the
// quantities each movement kind brings, the remaining quantity, the name filter, the view kept in the
// settings, the active cell, and failing queries.
#include <QAction>
#include <QButtonGroup>
#include <QBrush>
#include <QColor>
#include <QRadioButton>
#include <bit>

#include "ReportsFixture.h"
#include "controls/DUText.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadTypes.h"
#include "masters/repo/ClientSiteRepo.h"
#include "reports/Register.h"
#include "reports/repo/InOutSummaryRepo.h"
#include "reports/windows/FrmReport_2.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

constexpr int kHeader1 = Spread::kHeader;
constexpr int kHeader2 = Spread::kHeader + 1;
constexpr int kHeader3 = Spread::kHeader + 2;

class InOutSummaryTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        SaveSetting(g_sAppTitle, QStringLiteral("FrmReport_2"), FrmReport_2::viewKey(), QStringLiteral("0"));
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        report = &open(new FrmReport_2);
    }

    qint64 goods(const QString& name, const QString& stand = QStringLiteral("48"))
    {
        return ProductBuilder().name(name).stand(stand).ordinary().insert();
    }
    /// A movement of a kind; into Seoul and Daehan unless the source is given as Seoul and Daehan.
    void move(qint64 prod, const QString& kind, const QString& date, double outCount, double outQuality, double inCount,
              double inQuality, bool fromHere = false, qint64 otherSite = 1, qint64 otherClient = 1)
    {
        MovementBuilder b(prod);
        b.kind(kind).counts(outCount, outQuality, inCount, inQuality).dateIn(date);
        if (fromHere)
            b.from(seoul, daehan).to(otherSite, otherClient);
        else
            b.from(otherSite, otherClient).to(seoul, daehan);
        b.insert();
    }

    DUText& box(int i) { return *report->findChild<DUText*>(QStringLiteral("txtInput_%1").arg(i)); }
    QRadioButton& option(int i) { return *report->findChild<QRadioButton*>(QStringLiteral("optSelect_%1").arg(i)); }
    void enterIn(DUText& b, const QString& text)
    {
        b.setText(text);
        QApplication::setActiveWindow(b.window());
        b.setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void chooseLocation()
    {
        enterIn(box(0), QStringLiteral("서울 현장"));
        enterIn(box(1), QStringLiteral("대한건설"));
    }
    /// Chooses a view by keys (focus on its button, space) and queries by F5.
    void query(int view, const QString& name = QString())
    {
        box(2).setText(name);
        option(view).setFocus();
        QTest::keyClick(&option(view), Qt::Key_Space);
        press(*report, Qt::Key_F5);
    }
    SpreadGrid& grid() const { return report->spList(); }
    QString text(int col, int row) const { return grid().sheet().text(col, row); }
    /// A row's cells from column 1 to the last, as shown by their plain values.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 1; c <= grid().MaxCols(); ++c) {
            QString value;
            grid().GetText(c, r, value);
            cells << value;
        }
        return cells;
    }
    QStringList headerRow(int h) const
    {
        QStringList cells;
        for (int c = 1; c <= grid().MaxCols(); ++c)
            cells << text(c, h);
        return cells;
    }

    /// The ledger the view tables read: 강관 in two records of one name and standard, 발판 bought only,
    /// 철근 as the remaining-quantity example, 비계 sent to the depot (2, 2) on a voucher.
    void ledger()
    {
        const qint64 pipe = goods(QStringLiteral("강관"));
        const qint64 pipeToo = goods(QStringLiteral("강관"));
        const qint64 board = goods(QStringLiteral("발판"), QStringLiteral("1.2m"));
        const qint64 rebar = goods(QStringLiteral("철근"), QStringLiteral("D10"));
        const qint64 frame = goods(QStringLiteral("비계"), QStringLiteral("A"));
        move(pipe, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 10, 2);
        move(pipe, QStringLiteral("전표"), QStringLiteral("2011-03-05"), 5, 0, 0, 0, false, 2, 7);
        move(pipeToo, QStringLiteral("입고"), QString(), 0, 0, 3, 0);
        move(board, QStringLiteral("매입"), QStringLiteral("2011-03-07"), 0, 0, 4, 0);
        move(rebar, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 10, 0);
        move(rebar, QStringLiteral("전표"), QStringLiteral("2011-03-05"), 3, 0, 0, 0, false, 2, 7);
        move(rebar, QStringLiteral("출고"), QStringLiteral("2011-03-10"), 6, 1, 0, 0, true);
        move(pipe, QStringLiteral("출고"), QStringLiteral("2011-03-10"), 6, 1, 0, 0, true);
        move(frame, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 4, 0);
        move(frame, QStringLiteral("전표"), QStringLiteral("2011-03-12"), 2, 0, 0, 0, true, 2, 2);
    }

    FrmReport_2* report = nullptr;
    qint64 seoul = 0, daehan = 0;
};

TEST_F(InOutSummaryTest, OpensOnTheStoredViewEmptyAndIsRegistered)
{
    EXPECT_TRUE(option(0).isChecked());
    EXPECT_FALSE(option(1).isChecked());
    EXPECT_EQ(0, grid().MaxRows());
    EXPECT_FALSE(box(1).isEnabled());
    EXPECT_FALSE(report->findChild<QWidget*>(QStringLiteral("chkDisregard"))->isVisible());
    EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("FRMREPORT_2_CHKDISREGARD")));
    WindowLook::expectNothingCutOff(*report);

    ChildWindowRegistry::clear();
    RegisterReportsWindows();
    auto* main = new frmMain;
    main->show();
    bool found = false;
    for (QAction* item : main->findChildren<QAction*>()) {
        if (item->text() == QStringLiteral("입,출고 집계표")) {
            found = true;
            EXPECT_TRUE(item->isEnabled());
        }
    }
    EXPECT_TRUE(found);
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    delete main;
    ChildWindowRegistry::clear();
}

TEST_F(InOutSummaryTest, TheViewIsKeptAcrossOpeningsAndAnyStoredValueStillOpens)
{
    const struct {
        const char* stored;
        int shown;
    } cases[] = {{"1", 1}, {"0", 0}, {"7", 0}, {"환수", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SaveSetting(g_sAppTitle, QStringLiteral("FrmReport_2"), FrmReport_2::viewKey(), QString::fromUtf8(c.stored));
        FrmReport_2& again = open(new FrmReport_2);
        EXPECT_TRUE(again.findChild<QRadioButton*>(QStringLiteral("optSelect_%1").arg(c.shown))->isChecked());
        again.close();
    }
    // A click is stored at once and the next opening shows it.
    option(1).setFocus();
    QTest::keyClick(&option(1), Qt::Key_Space);
    EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("FrmReport_2"), FrmReport_2::viewKey()));
    FrmReport_2& reopened = open(new FrmReport_2);
    EXPECT_TRUE(reopened.findChild<QRadioButton*>(QStringLiteral("optSelect_1"))->isChecked());
}

TEST_F(InOutSummaryTest, TheQueryIsRefusedWithoutALocationOrAView)
{
    ledger();
    chooseLocation();
    query(0);
    ASSERT_EQ(4, grid().MaxRows());

    const struct {
        const char* name;
        std::function<void()> setUp;
        QString message;
    } cases[] = {
        {"site without a partner firm", [&] { enterIn(box(0), QStringLiteral("서울 현장")); }, FrmReport_2::notChosenText()},
        {"no view",
         [&] {
             chooseLocation();
             option(0).group()->setExclusive(false);
             option(0).setChecked(false);
             option(0).group()->setExclusive(true);
         },
         FrmReport_2::noViewText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        testMessages().clear();
        press(*report, Qt::Key_F5);
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_EQ(c.message, testMessages().lastBox().text);
        EXPECT_EQ(4, grid().MaxRows()) << "the grid keeps what it showed";
    }
    EXPECT_EQ(QStringLiteral("현장이나 거래처가 정상적으로 입력되지 않았습니다."), FrmReport_2::notChosenText());
    EXPECT_EQ(QStringLiteral("투입, 환수가 선택되지 않았습니다."), FrmReport_2::noViewText());
}

TEST_F(InOutSummaryTest, BothViewsPlaceEachMovementOnceByTheStockRule)
{
    ledger();
    chooseLocation();

    query(0);
    EXPECT_EQ(2, grid().ColHeaderRows());
    EXPECT_EQ(2, grid().FrozenColCount());
    EXPECT_EQ(QStringList({"품    명", "규    격", "투 입 일 자", "", "", "", "투 입 계"}), headerRow(kHeader1));
    // The empty date comes first, headed by a blank.
    EXPECT_EQ(QStringList({"품    명", "규    격", " ", "2011-03-01", "2011-03-05", "2011-03-07", ""}), headerRow(kHeader2));
    const struct {
        int row;
        QStringList cells;
    } in[] = {
        // 입고 10 + 2 shows 12; the voucher with out-count 5 and in-count 0 shows 5; two records of one
        // name and standard share the row.
        {1, {"강관", "48", "3", "12", "5", "", "20"}},
        // A purchase adds its date and its row, but no quantity.
        {2, {"발판", "1.2m", "", "", "", "", "0"}},
        {3, {"비계", "A", "", "4", "", "", "4"}},
        {4, {"철근", "D10", "", "10", "3", "", "13"}},
    };
    ASSERT_EQ(4, grid().MaxRows());
    for (const auto& e : in) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(e.cells, row(e.row));
    }
    WindowLook::grab(*report, QStringLiteral("inout-summary-in"));

    query(1);
    EXPECT_EQ(3, grid().ColHeaderRows());
    EXPECT_EQ(QStringList({"품    명", "규    격", "2011-03-10", "2011-03-10", "2011-03-12", "2011-03-12", "", ""}),
              headerRow(kHeader2));
    EXPECT_EQ(QStringList({"품    명", "규    격", "사용가", "불량", "사용가", "불량", "", ""}), headerRow(kHeader3));
    EXPECT_EQ(QStringLiteral("환 수 계"), text(7, kHeader1));
    EXPECT_EQ(QStringLiteral("잔    량"), text(8, kHeader1));
    const struct {
        int row;
        QStringList cells;
    } out[] = {
        // 출고 6 + 1: 사용가 6, 불량 1, total 7; remains 12 + 5 + 3 - 7.
        {1, {"강관", "48", "6", "1", "", "", "7", "13"}},
        // A voucher to the depot (2, 2) leaves by its out-count.
        {2, {"비계", "A", "", "", "2", "0", "2", "2"}},
        // 10 in by 입고, 3 by voucher, 6 and 1 taken back: 6 remain.
        {3, {"철근", "D10", "6", "1", "", "", "7", "6"}},
    };
    ASSERT_EQ(3, grid().MaxRows()) << "발판 never left";
    for (const auto& e : out) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(e.cells, row(e.row));
    }
    WindowLook::grab(*report, QStringLiteral("inout-summary-out"));

    // Back to "투입": two header rows again and none of the returns' columns left.
    query(0);
    EXPECT_EQ(2, grid().ColHeaderRows());
    EXPECT_EQ(7, grid().MaxCols());
    EXPECT_EQ(QStringLiteral("투 입 계"), text(7, kHeader1));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(InOutSummaryTest, TheNameFilterIsLiteralAndKeepsEveryDateColumn)
{
    ledger();
    const qint64 fifty = goods(QStringLiteral("강관 50%"));
    const qint64 fiveHundred = goods(QStringLiteral("강관 500"));
    move(fifty, QStringLiteral("입고"), QStringLiteral("2011-04-01"), 0, 0, 1, 0);
    move(fiveHundred, QStringLiteral("입고"), QStringLiteral("2011-04-01"), 0, 0, 1, 0);
    chooseLocation();
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {{"50%", {"강관 50%"}}, {"철", {"철근"}}, {"강관", {"강관", "강관 50%", "강관 500"}}, {"없는", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        query(0, QString::fromUtf8(c.text));
        QStringList names;
        for (int r = 1; r <= grid().MaxRows(); ++r)
            names << text(1, r);
        EXPECT_EQ(c.names, names);
        EXPECT_EQ(QStringLiteral("2011-04-01"), text(7, kHeader2)) << "every date of the location";
        EXPECT_EQ(8, grid().MaxCols());
    }
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
}

TEST_F(InOutSummaryTest, TheActiveRowStaysWhereItCanElseRowOne)
{
    for (const char* name : {"가", "나", "다", "라", "마"})
        move(goods(QString::fromUtf8(name)), QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 1, 0);
    chooseLocation();
    query(0);
    ASSERT_EQ(5, grid().MaxRows());
    grid().SetActiveCell(3, 5);
    query(0);
    EXPECT_EQ(5, grid().ActiveRow());
    EXPECT_EQ(3, grid().ActiveCol());

    exec(QStringLiteral("UPDATE product SET prod_name = '가' || prod_name WHERE prod_name IN ('나', '다')"));
    query(0, QStringLiteral("가"));
    ASSERT_EQ(3, grid().MaxRows());
    EXPECT_EQ(1, grid().ActiveRow());
    EXPECT_EQ(3, grid().ActiveCol());
}

TEST_F(InOutSummaryTest, NoMovementShowsTheFloatingMessageAndAFailedReadTheDatabaseMessage)
{
    const qint64 pipe = goods(QStringLiteral("강관"));
    move(pipe, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 1, 0);
    chooseLocation();
    query(1);
    EXPECT_EQ(QStringList({FrmReport_2::noResultText()}), testMessages().floatTexts());
    EXPECT_EQ(QStringLiteral("검색된 결과가 없습니다."), FrmReport_2::noResultText());
    EXPECT_EQ(0, grid().MaxRows());
    EXPECT_EQ(2, grid().MaxCols());
    EXPECT_EQ(QStringLiteral("규    격"), text(2, kHeader3));

    query(0);
    ASSERT_EQ(1, grid().MaxRows());
    testMessages().clear();
    exec(QStringLiteral("ALTER TABLE product_move RENAME TO product_move_gone"));
    press(*report, Qt::Key_F5);
    ASSERT_EQ(1u, testMessages().records().size()) << "the database message once, no floating message";
    EXPECT_FALSE(testMessages().records().front().floating);
    EXPECT_EQ(QStringLiteral("Query"), testMessages().lastBox().title);
    EXPECT_EQ(0, grid().MaxRows());
    EXPECT_TRUE(report->lastRunFailed());
    press(*report, Qt::Key_F7);
    EXPECT_TRUE(previewCalls().isEmpty());
}

/// The voucher depot (2, 7) as the location: a voucher into it counts once, by its in-counts.
TEST_F(InOutSummaryTest, AVoucherIntoTheVoucherDepotCountsOnceByItsInCounts)
{
    const qint64 pipe = goods(QStringLiteral("강관"));
    MovementBuilder(pipe)
        .kind(QStringLiteral("전표"))
        .from(seoul, daehan)
        .to(2, 7)
        .counts(5, 1, 4, 1)
        .dateIn(QStringLiteral("2011-03-02"))
        .insert();
    MovementBuilder(pipe).kind(QStringLiteral("입고")).to(2, 7).counts(0, 0, 2, 0).dateIn(QStringLiteral("2011-03-02")).insert();
    InOutSummaryRepo source;
    const InOutSummary::Result in = InOutSummary::run({kVoucherDepot, InOutSummary::View::In, QString()}, source);
    ASSERT_EQ(1u, in.rows.size());
    ASSERT_EQ(QStringList({"2011-03-02"}), in.dates);
    EXPECT_EQ(7.0, in.rows[0].cells[0].value_or(-1));

    // From Seoul it left by its out-counts.
    const InOutSummary::Result out =
        InOutSummary::run({StockLocation(SiteCode(seoul), ClientCode(daehan)), InOutSummary::View::Out, QString()}, source);
    ASSERT_EQ(1u, out.rows.size());
    EXPECT_EQ(5.0, out.rows[0].cells[0].value_or(-1));
    EXPECT_EQ(1.0, out.rows[0].cells[1].value_or(-1));
    EXPECT_EQ(-6.0, out.rows[0].remain.value_or(0));
}

/// The database's TOTAL of values summed in the order given, from a table read in that order.
double databaseTotal(const std::vector<double>& values)
{
    DBExecute(QStringLiteral("CREATE TEMP TABLE summed (x REAL)"));
    for (const double v : values)
        DBExecute(QStringLiteral("INSERT INTO summed (x) VALUES (?)"), {v});
    const double total = DBGetValue(QStringLiteral("SELECT TOTAL(x) FROM summed")).toDouble();
    DBExecute(QStringLiteral("DROP TABLE summed"));
    return total;
}

/// A count stored as text counts as the database's TOTAL counts it: "1,000" as 1, "12abc" as 12, a blank
/// as 0, a missing one not at all.
TEST_F(InOutSummaryTest, CountsStoredAsTextCountAsTheDatabaseSumsThem)
{
    const qint64 pipe = goods(QStringLiteral("강관"));
    for (int i = 0; i < 4; ++i)
        move(pipe, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 0, 0);
    move(pipe, QStringLiteral("출고"), QStringLiteral("2011-03-02"), 0, 0, 0, 0, true);
    exec(QStringLiteral("UPDATE product_move SET pmove_in_count = CASE pmove_code % 4 WHEN 0 THEN '1,000' WHEN 1 THEN"
                        " '12abc' WHEN 2 THEN '' ELSE NULL END, pmove_in_quality = ' 3 ' WHERE pmove_check = '입고'"));
    exec(QStringLiteral(
        "UPDATE product_move SET pmove_out_count = '2 pcs', pmove_out_quality = '0.5x' WHERE pmove_check = '출고'"));
    const double in = DBGetValue(QStringLiteral("SELECT TOTAL(pmove_in_count) + TOTAL(pmove_in_quality) FROM product_move"
                                                " WHERE pmove_check = '입고'"))
                          .toDouble();
    ASSERT_EQ(1 + 12 + 0 + 4 * 3, in) << "the texts are read as the database reads them";
    InOutSummaryRepo source;
    const StockLocation here{SiteCode(seoul), ClientCode(daehan)};
    const InOutSummary::Result into = InOutSummary::run({here, InOutSummary::View::In, QString()}, source);
    ASSERT_EQ(1u, into.rows.size());
    EXPECT_EQ(std::optional<double>(in), into.rows[0].cells[0]);
    const InOutSummary::Result back = InOutSummary::run({here, InOutSummary::View::Out, QString()}, source);
    ASSERT_EQ(1u, back.rows.size());
    EXPECT_EQ(std::optional<double>(2), back.rows[0].cells[0]);
    EXPECT_EQ(std::optional<double>(0.5), back.rows[0].cells[1]);
    EXPECT_EQ(std::optional<double>(in - 2.5), back.rows[0].remain);
}

/// A cell adds the quantities of its groups (one per kind and other location) one after another, each
/// group's quantity the database's TOTAL of its movements: three stock-ins of 0.1, 0.2 and 0.3 count
/// 0.6, not the 0.6000000000000001 of adding them one by one.
TEST_F(InOutSummaryTest, ACellAddsItsGroupsEachSummedAsTheDatabaseSumsIt)
{
    const qint64 pipe = goods(QStringLiteral("강관"));
    for (const double count : {0.1, 0.2, 0.3})
        move(pipe, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, count, 0.1);
    move(pipe, QStringLiteral("전표"), QStringLiteral("2011-03-01"), 0.7, 0.05, 0, 0, false, 5, 5);
    const double stockIns = databaseTotal({0.1, 0.2, 0.3});
    ASSERT_NE(0.1 + 0.2 + 0.3, stockIns) << "the fixture tells the two ways of adding apart";
    InOutSummaryRepo source;
    const InOutSummary::Result in =
        InOutSummary::run({StockLocation(SiteCode(seoul), ClientCode(daehan)), InOutSummary::View::In, QString()}, source);
    ASSERT_EQ(1u, in.rows.size());
    const double cell = 0.0 + (stockIns + databaseTotal({0.1, 0.1, 0.1})) + (0.7 + 0.05);
    EXPECT_EQ(std::bit_cast<quint64>(cell), std::bit_cast<quint64>(in.rows[0].cells[0].value_or(-1)));

    // Taken back the same way: each count summed apart, the remaining quantity what arrived less that.
    for (const double count : {0.1, 0.2, 0.3})
        move(pipe, QStringLiteral("출고"), QStringLiteral("2011-03-02"), count, 0.1, 0, 0, true);
    const InOutSummary::Result out =
        InOutSummary::run({StockLocation(SiteCode(seoul), ClientCode(daehan)), InOutSummary::View::Out, QString()}, source);
    ASSERT_EQ(1u, out.rows.size());
    EXPECT_EQ(std::bit_cast<quint64>(0.0 + stockIns), std::bit_cast<quint64>(out.rows[0].cells[0].value_or(-1)));
    const double remain =
        0.0 + (stockIns + databaseTotal({0.1, 0.1, 0.1})) + (0.7 + 0.05) + -(stockIns + databaseTotal({0.1, 0.1, 0.1}));
    EXPECT_EQ(std::bit_cast<quint64>(remain), std::bit_cast<quint64>(out.rows[0].remain.value_or(-1)));
}

/// The location's movements are read from the indexes of locations alone, each side by its own: the
/// ledger's table is not read and nothing is sorted, so a depot with a good part of the ledger costs a walk
/// of its part of an index.
TEST_F(InOutSummaryTest, TheLocationsMovementsAreReadFromItsIndexesAlone)
{
    const auto [into, outOf] = InOutSummaryRepo::moveStatements(StockLocation(SiteCode(seoul), ClientCode(daehan)));
    for (const auto& [statement, index] :
         {std::pair{into, QStringLiteral("product_move_at_in")}, std::pair{outOf, QStringLiteral("product_move_at_out")}}) {
        const QStringList steps = QueryPlanSteps(statement.sql, statement.values);
        const QString plan = steps.join(QLatin1Char('\n'));
        ASSERT_EQ(1, steps.size()) << plan.toStdString();
        EXPECT_TRUE(plan.startsWith(QStringLiteral("SEARCH product_move USING COVERING INDEX ") + index)) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
    }
}

/// The goods of a location's movements are looked up by code: a few some hundred at a time, many (a
/// depot's) picked from one read of the register; both ways find the goods asked for and no other, the
/// name text applied.
TEST_F(InOutSummaryTest, TheGoodsOfTheMovementsAreFoundByCodeFewOrMany)
{
    const qint64 pipe = goods(QStringLiteral("강관"));
    const qint64 pipeToo = goods(QStringLiteral("강관"), QStringLiteral("50"));
    const qint64 board = goods(QStringLiteral("발판"));
    goods(QStringLiteral("강관 받침"));  // moved nowhere here: not asked for
    const auto found = [](const std::vector<InOutSummary::Goods>& goods) {
        QStringList out;
        for (const InOutSummary::Goods& g : goods)
            out << QStringLiteral("%1 %2 %3").arg(g.code).arg(g.name, g.stand);
        out.sort();
        return out;
    };
    const QStringList all{QStringLiteral("%1 강관 48").arg(pipe), QStringLiteral("%1 강관 50").arg(pipeToo),
                          QStringLiteral("%1 발판 48").arg(board)};
    std::vector<qint64> many{pipe, pipeToo, board};
    for (qint64 missing = 100000; many.size() < 2500; ++missing)
        many.push_back(missing);
    InOutSummaryRepo source;
    for (const auto& codes : {std::vector<qint64>{pipe, pipeToo, board}, many}) {
        SCOPED_TRACE(codes.size());
        EXPECT_EQ(all, found(source.goods(codes, QString())));
        EXPECT_EQ(all.mid(0, 2), found(source.goods(codes, QStringLiteral("강"))));
    }
}

/// Every cell from column 3 on is a number cell in every row, however many date columns: no decimals,
/// thousands separators, a negative value in red; the name and standard stay text.
TEST_F(InOutSummaryTest, QuantitiesAreNumberCellsWithSeparatorsAndNegativesInRed)
{
    const qint64 pipe = goods(QStringLiteral("1200"), QStringLiteral("2000"));
    move(pipe, QStringLiteral("입고"), QStringLiteral("2011-03-01"), 0, 0, 1234, 0);
    move(pipe, QStringLiteral("출고"), QStringLiteral("2011-03-02"), 2000, 0, 0, 0, true);
    chooseLocation();
    const SpreadModel& sheet = grid().sheet();
    const auto red = [&sheet](int col, int row) {
        return sheet.data(sheet.index(row - 1, col - 1), Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red);
    };

    query(0);
    EXPECT_EQ(QStringLiteral("1,234"), sheet.displayText(3, 1));
    EXPECT_EQ(QStringLiteral("1,234"), sheet.displayText(4, 1)) << "the row total";
    EXPECT_EQ(QStringLiteral("1200"), sheet.displayText(1, 1));
    EXPECT_EQ(QStringLiteral("2000"), sheet.displayText(2, 1));

    query(1);
    EXPECT_EQ(QStringLiteral("2,000"), sheet.displayText(3, 1));
    EXPECT_EQ(QStringLiteral("-766"), sheet.displayText(6, 1)) << "what remains: 1,234 in, 2,000 out";
    EXPECT_TRUE(red(6, 1));
    EXPECT_FALSE(red(3, 1));
}

}  // namespace
