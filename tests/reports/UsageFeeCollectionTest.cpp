// The usage-fee collection statement "사용료 징구내역서": the class columns rebuilt at each query, the two
// calculator runs per pair with their class argument, the row and total sums, the empty cases, a failing
// calculator, and the real calculator on a small ledger.
#include <QComboBox>
#include <QDialog>

#include "ReportsFixture.h"
#include "calc/rows/SettlementRow.h"
#include "core/AppError.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/UsageFeeCollection.h"
#include "reports/windows/FrmReport_5.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "support/fakes/FakeUsageFeeStatement.h"

namespace {

using Script = FakeUsageFeeStatement::Script;

// Checks the fee statement by two routes: most tests open the report window, pick the choices and
// press F5, while one calls the rule function directly with a scripted source. Both share one
// Script, which records each calculator call and can supply fee rows or a failure. Sites,
// partners, their pairs and the goods go into the database before the query, because the pairs
// give the rows and the goods' classes give the columns. The grid texts, the recorded calls and
// the messages are then compared. The last test swaps the fake for the program's own calculator.
SettlementRow feeRow(const QString& className, double fee)
{
    SettlementRow r;
    r.prod_classname = className;
    // Built like the name goods() gives a product, so a scripted row reads like one of a real
    // product of that class.
    r.prod_name = className + QStringLiteral(" 물품");
    r.fee_amount = fee;
    return r;
}

// Seeds sites and partners but neither pairs nor goods, so a test states for itself which rows and
// class columns it wants.
class UsageFeeCollectionTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // The fixed clock keeps date-dependent parts the same on any day. It lies in 2011-03, the
        // month query() picks by default.
        Clock::setNow(QDateTime(QDate(2011, 3, 20), QTime(10, 0)));
        // 서울 goes in before 부산 although 부산 sorts first, so rows left in the order of insertion
        // would not pass the checks on order.
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        busan = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        // This partner's name is shown blank in the rows and its fees go to [ 비협력계 ], unlike those
        // of 대한건설.
        nobody = ClientBuilder().name(QStringLiteral("거래처 X")).insert();
        // A new script per test starts with no calls and no failure. It must exist before
        // openReport(), which hands it to the factory.
        script = std::make_shared<Script>();
    }
    // Leaves three pairs that show and two that do not. A failed ASSERT here leaves this helper
    // but not the calling test.
    void pairs()
    {
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(nobody, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, busan));
        ASSERT_EQ(1, ClientSiteRepo::assign(2, seoul));  // the depot's built-in rows never show
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, 2));
    }
    // One product is enough to give its class a pair of columns; a class without goods gets none.
    static qint64 goods(const QString& className)
    {
        return ProductBuilder().name(className + QStringLiteral(" 물품")).ordinary().className(className)
            .printMark(QStringLiteral("표시")).insert();
    }
    // The window reaches the script through the factory, so a change made to it after opening,
    // such as a failure, takes effect at the next F5.
    FrmReport_5& openReport() { return open(new FrmReport_5(FakeUsageFeeStatement::factory(script))); }
    // The year is fixed at 2011. All three choices are set before F5, because the query reads them
    // when the key arrives.
    static void query(FrmReport_5& r, const QString& choice, const QString& month = QStringLiteral("03"))
    {
        r.findChild<QComboBox*>(QStringLiteral("cmbSelect_0"))->setCurrentText(QStringLiteral("2011"));
        r.findChild<QComboBox*>(QStringLiteral("cmbSelect_1"))->setCurrentText(month);
        r.classChoice().setCurrentText(choice);
        press(r, Qt::Key_F5);
    }
    /// The texts of a header row (-1000 top, -999 second) over every column.
    static QStringList header(FrmReport_5& r, int row)
    {
        QStringList texts;
        // Sheet columns count from 1, so the last one, MaxCols(), is included.
        for (int c = 1; c <= r.spList().MaxCols(); ++c)
            texts << r.spList().sheet().text(c, row);
        return texts;
    }
    static QStringList rowTexts(FrmReport_5& r, int row)
    {
        QStringList texts;
        // Hidden columns are read too, which is why the expected rows contain the site and partner
        // codes.
        for (int c = 1; c <= r.spList().MaxCols(); ++c)
            texts << r.spList().sheet().text(c, row);
        return texts;
    }

    qint64 seoul = 0, busan = 0, daehan = 0, nobody = 0;
    // Shared with the factory inside the window, so the test can still read the recorded calls
    // after a query.
    std::shared_ptr<Script> script;
};

// One window runs all four choices in turn, so columns left over from a wider choice would show up
// in the next, narrower one.
TEST_F(UsageFeeCollectionTest, EachChoiceBuildsItsClassPairsAndPassesItsClassArgumentToBothRuns)
{
    pairs();
    // The goods are not inserted in name order, while the expected headings are sorted by class
    // name.
    for (const char* c : {"자 재", "소형장비", "중장비", "경차량", "기타"})
        goods(QString::fromUtf8(c));
    FrmReport_5& r = openReport();
    EXPECT_EQ(4, r.spList().MaxCols()) << "no query at opening";
    EXPECT_TRUE(script->calls.empty());

    // Columns are 4 for the location, 2 for each class with goods and 2 for the row sum. 모두보기
    // finds five classes: 4 + 10 + 2 = 16. 장비 names four classes in its argument, but just two
    // have goods here: 4 + 4 + 2 = 10.
    const struct {
        const char* choice;
        const char* argument;
        QStringList top;
    } cases[] = {
        {"모두보기", "모두보기", {"현장 code", "현 장 명", "협력업체 code", "협력업체", "경차량", "", "기타", "", "소형장비", "", "자 재", "", "중장비", "", "계", ""}},
        {"자재", "자 재", {"현장 code", "현 장 명", "협력업체 code", "협력업체", "자 재", "", "계", ""}},
        {"장비", "소형장비', '시험기구', '중장비', '측량기", {"현장 code", "현 장 명", "협력업체 code", "협력업체", "소형장비", "", "중장비", "", "계", ""}},
        {"차량", "경차량", {"현장 code", "현 장 명", "협력업체 code", "협력업체", "경차량", "", "계", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Emptied for each choice, since the checks below index the calls from 0.
        script->calls.clear();
        query(r, QString::fromUtf8(c.choice));
        EXPECT_EQ(c.top, header(r, -1000));
        // The second header row is derived from the first: blank over the four location columns,
        // then two texts per pair. For 자재 the top row has 8 entries, so k takes 4 and 6 and adds
        // four texts.
        QStringList second{"", "", "", ""};
        for (int k = 4; k < c.top.size(); k += 2)
            second << QStringLiteral("당  월") << QStringLiteral("누  계");
        EXPECT_EQ(second, header(r, -999)) << "nothing left of the previous query's columns";
        // Pairs by site name, then partner name: 부산/대한, 서울/거래처 X, 서울/대한; month run, then cumulative.
        const qint64 order[][2] = {{busan, daehan}, {seoul, nobody}, {seoul, daehan}};
        // Three pairs times two runs. The pairs with the built-in code 2 cause no call. ASSERT is
        // needed because the loop indexes six entries.
        ASSERT_EQ(6u, script->calls.size());
        // i / 2 picks the pair and i % 2 the run: call 3 belongs to pair 1, 서울 with 거래처 X, and is
        // its cumulative run.
        for (size_t i = 0; i < 6; ++i) {
            const FakeUsageFeeStatement::Call& call = script->calls[i];
            EXPECT_EQ(order[i / 2][0], call.site);
            EXPECT_EQ(order[i / 2][1], call.client);
            EXPECT_EQ(2011, call.year);
            EXPECT_EQ(3, call.month);
            EXPECT_EQ(QString::fromUtf8(c.argument), call.classFilter);
            EXPECT_EQ(i % 2 == 1, call.bSum);
        }
        // No fee rows are scripted here, yet the pairs keep their rows: a row depends on the pair,
        // not on a fee.
        EXPECT_EQ(6, r.spList().MaxRows()) << "three pairs and three totals";
    }
    EXPECT_EQ(4, r.spList().FrozenColCount());
    // The view counts columns from 0, so 0 and 2 are sheet columns 1 and 3, the two code columns.
    EXPECT_TRUE(r.spList().isColumnHidden(0));
    EXPECT_TRUE(r.spList().isColumnHidden(2));
}

// Gives each pair a different kind of result, so that one query covers adding within a class,
// large sums, an unlisted class and the split of the totals.
TEST_F(UsageFeeCollectionTest, RowsSumTheirClassesAndTheTotalsSplitByPartner)
{
    pairs();
    goods(QStringLiteral("자 재"));
    goods(QStringLiteral("중장비"));
    script->rowsFor = [this](const FakeUsageFeeStatement::Call& call) -> std::vector<SettlementRow> {
        // Cumulative figures are ten times the month's, so exchanged runs would put visibly wrong
        // numbers in the columns.
        const double scale = call.bSum ? 10 : 1;
        // Two rows of the same class must be added: 20 + 3 gives 23 for the month and 230
        // cumulative.
        if (call.site == busan)
            return {feeRow(QStringLiteral("자 재"), 100 * scale), feeRow(QStringLiteral("중장비"), 20 * scale),
                    feeRow(QStringLiteral("중장비"), 3 * scale)};
        if (call.client == nobody)
            return {feeRow(QStringLiteral("중장비"), 4000000000.0 * scale)};  // beyond 32 bits
        // The row sum adds the shown class columns, not all rows returned, so 999 is missing from
        // 계 as well and this pair reads 0 throughout.
        return {feeRow(QStringLiteral("다른분류"), 999)};  // a class outside the columns counts nowhere
    };
    FrmReport_5& r = openReport();
    query(r, QStringLiteral("모두보기"));

    ASSERT_EQ(6, r.spList().MaxRows());
    // After the location come 자 재, 중장비 and 계, each as month and cumulative. The overall month sum
    // is 123 from 부산 plus 4000000000 from 거래처 X, giving 4000000123, and it equals the two partner
    // totals together.
    const QStringList expected[] = {
        {QString::number(busan), "부산 현장", QString::number(daehan), "대한건설", "100", "1000", "23", "230", "123", "1230"},
        {QString::number(seoul), "서울 현장", QString::number(nobody), "", "0", "0", "4000000000", "40000000000",
         "4000000000", "40000000000"},
        {QString::number(seoul), "서울 현장", QString::number(daehan), "대한건설", "0", "0", "0", "0", "0", "0"},
        {"[ 비협력계 ]", "", "", "", "0", "0", "4000000000", "40000000000", "4000000000", "40000000000"},
        {"[ 협 력 계 ]", "", "", "", "100", "1000", "23", "230", "123", "1230"},
        {"[ 총    계 ]", "", "", "", "100", "1000", "4000000023", "40000000230", "4000000123", "40000001230"},
    };
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(expected[row - 1], rowTexts(r, row)) << "row " << row;
    EXPECT_FALSE(r.lastRunFailed());
    EXPECT_TRUE(testMessages().records().empty());
    WindowLook::grab(r, QStringLiteral("usage-fee-collection"));
}

/// A source that notes which reads ran.
class NotingSource final : public FeeStatementSource {
public:
    QStringList classes;
    std::vector<FeeLocation> locations;
    QStringList reads;
    // Ignores the requested classes and returns what the test has set, so the test alone decides
    // whether there are columns.
    QStringList classNames(const QStringList&) override
    {
        reads << QStringLiteral("classes");
        return classes;
    }
    std::vector<FeeLocation> siteLocations() override
    {
        reads << QStringLiteral("locations");
        return locations;
    }
    // Not noted in reads, so a call to it would go unseen by the checks.
    std::vector<FeeLocation> companyLocations() override { return {}; }
};

/// Notes the progress of a run.
class ProgressLog final : public ReportProgress {
public:
    // Title and total share one entry, so a single comparison checks both.
    void start(const QString& title, qint64 total) override { log << QStringLiteral("%1 %2").arg(title).arg(total); }
    void step() override { log << QStringLiteral("step"); }
    void finish() override { log << QStringLiteral("end"); }
    QStringList log;
};

// Calls the rule three times, each with a little more to work on: no class, then a class without
// pairs, then a class with two pairs.
TEST_F(UsageFeeCollectionTest, WithoutAClassNoPairIsReadAndWithoutAPairNoCalculatorRuns)
{
    NotingSource source;
    ProgressLog progress;
    const UsageFeeStatementFactory factory = FakeUsageFeeStatement::factory(script);
    UsageFeeCollection::Statement s = UsageFeeCollection::run({QStringLiteral("차량"), 2011, 3}, source, factory, progress,
                                                              QStringLiteral("FrmReport_5"));
    // An empty class list ends the run before the locations are read.
    EXPECT_EQ(QStringList{"classes"}, source.reads);
    EXPECT_TRUE(s.rows.empty());
    // Without classes the 계 pair is dropped too, leaving the four location columns.
    EXPECT_EQ(4u, UsageFeeCollection::columns(s.classes).size());

    // The source appends to reads, so the first run's entry has to go before the next comparison.
    source.reads.clear();
    source.classes = {QStringLiteral("경차량")};
    s = UsageFeeCollection::run({QStringLiteral("차량"), 2011, 3}, source, factory, progress, QStringLiteral("FrmReport_5"));
    EXPECT_EQ(QStringList({"classes", "locations"}), source.reads);
    // Four location columns, two for 경차량 and two for 계.
    EXPECT_EQ(8u, UsageFeeCollection::columns(s.classes).size());
    EXPECT_TRUE(UsageFeeCollection::tableOf(s).empty()) << "no pair: no total rows either";
    EXPECT_TRUE(script->calls.empty());

    source.locations = {{seoul, daehan, QStringLiteral("서울 현장"), QStringLiteral("대한건설")},
                        {busan, daehan, QStringLiteral("부산 현장"), QStringLiteral("대한건설")}};
    UsageFeeCollection::run({QStringLiteral("차량"), 2011, 3}, source, factory, progress, QStringLiteral("FrmReport_5"));
    // The same log served all three runs, so the two without pairs neither started nor ended the
    // progress. A pair is one step although it takes two calculator runs.
    EXPECT_EQ(QStringList({"FrmReport_5 2", "step", "step", "end"}), progress.log) << "the progress reaches its end";
}

TEST_F(UsageFeeCollectionTest, AVehicleChoiceWithoutVehicleGoodsShowsTheLocationColumnsOnly)
{
    pairs();
    goods(QStringLiteral("자 재"));
    FrmReport_5& r = openReport();
    // A wider query comes first, 4 + 2 + 2 columns, so that the later 4 proves the class columns
    // were removed.
    query(r, QStringLiteral("모두보기"));
    ASSERT_EQ(8, r.spList().MaxCols());
    query(r, QStringLiteral("차량"));
    EXPECT_EQ(4, r.spList().MaxCols());
    // The pairs exist, but with no class to show they give no rows and no totals.
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(UsageFeeCollectionTest, AFailingCalculatorRunShowsOnceAndLeavesNoFigures)
{
    pairs();
    goods(QStringLiteral("자 재"));
    FrmReport_5& r = openReport();
    // A good query first fills the grid, so the empty grid below must come from the failure.
    query(r, QStringLiteral("모두보기"));
    ASSERT_EQ(6, r.spList().MaxRows());
    script->failure = AppError(3078, QStringLiteral("no such table: product_move"));
    query(r, QStringLiteral("모두보기"));
    EXPECT_EQ(1u, testMessages().records().size());
    // The first query used six runs, two for each of three pairs. The failing one is the seventh,
    // and none follows it.
    EXPECT_EQ(1, script->refreshes - 6) << "stopped at the first failure";
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_TRUE(r.lastRunFailed());
    // F7 prints, and after a failed run it must not open a preview.
    press(r, Qt::Key_F7);
    EXPECT_TRUE(previewCalls().isEmpty());
}

TEST_F(UsageFeeCollectionTest, WithTheRealCalculatorJanuaryCumulativeEqualsTheMonth)
{
    // One pair gives one row and three totals, hence the 4 rows below.
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    const qint64 pipe = goods(QStringLiteral("자 재"));
    // Ten units arrive on 10 January with nothing before them, so the year up to January holds the
    // same fee as January itself.
    MovementBuilder(pipe).to(seoul, daehan).counts(0, 0, 10, 0).dateIn(QStringLiteral("2011-01-10"))
        .fees(0, 30000, QStringLiteral("월당")).insert();
    FrmReport_5& r = open(new FrmReport_5);  // the program's calculator
    query(r, QStringLiteral("자재"), QStringLiteral("01"));
    ASSERT_EQ(4, r.spList().MaxRows());
    const QString month = r.spList().sheet().text(5, 1);
    // Without this check the equalities below would also hold if every figure were 0.
    EXPECT_NE(QStringLiteral("0"), month);
    EXPECT_EQ(month, r.spList().sheet().text(6, 1));
    EXPECT_EQ(month, r.spList().sheet().text(7, 1));
    // Columns 5 and 6 are 자 재, 7 and 8 are 계, month before cumulative. Row 3 is [ 협 력 계 ] and row
    // 4 the overall total.
    EXPECT_EQ(month, r.spList().sheet().text(7, 3)) << "a partner's fee counts in [ 협 력 계 ]";
    EXPECT_EQ(month, r.spList().sheet().text(8, 4));
}

}  // namespace
