// The equipment usage-fee comparison "장비사용료 손익대비표": the year-row depreciation, and the window by
// keys: the fee runs' periods, the cost-kind columns, the pairs numbered in joined row headers, the
// literal name filter and the totals pair alone when no goods match.
#include <QComboBox>

#include "ReportsFixture.h"
#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "reports/repo/FeeComparisonRepo.h"
#include "reports/rules/FeeComparison.h"
#include "reports/windows/FrmReport_8.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/fakes/FakeCalculators.h"
#include "support/FiguresShownWhole.h"
#include "support/WindowLook.h"

namespace {

using Period = std::tuple<QString, QString, QString>;

class FeeComparisonTest : public ReportsFixture {};

// The monthly amount is 100, so each expected sum is 100 times the number of months counted.
TEST_F(FeeComparisonTest, YearRowDepreciationCountsTheItemsMonthsBeforeTheChosenOne)
{
    struct Case {
        const char* buyDate;
        int month;
        double sum;
    };
    // The month of purchase counts whole, whatever its day: bought on March 5 with June chosen
    // gives March, April and May, 3 × 100. The 60 months also start with it, so March 2019 leaves
    // January and February of 2024, 2 × 100.
    const Case cases[] = {
        {"2023-01-10", 1, 0},      // January: no month before it
        {"2023-01-10", 12, 1100},  // December: January to November
        {"2024-03-05", 6, 300},    // bought in the year: March to May
        {"2024-08-01", 6, 0},      // bought after the months counted
        {"2019-03-01", 12, 200},   // its 60 months end with February 2024
        {"2019-02-01", 12, 100},   // ... with January 2024
        {"", 12, 0},               // no buy date
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.sum, FeeComparison::yearDepreciation(QString::fromLatin1(c.buyDate), 100, 2024, c.month))
            << c.buyDate << " month " << c.month;
}

TEST_F(FeeComparisonTest, WindowByKeysPairsCostKindsAndTheLiteralNameFilter)
{
    // The test enters no date: the window takes its month from this clock, which is why the fee
    // runs below cover the year 2024 and March 2024.
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // The two names are chosen for the filter step: as a LIKE pattern "%_" would match both, as
    // plain text it is found in the first one only.
    const qint64 a = ProductBuilder().name(QStringLiteral("50%_굴삭기")).ordinary().className(QStringLiteral("중장비")).insert();
    const qint64 b = ProductBuilder().name(QStringLiteral("50X굴삭기")).ordinary().className(QStringLiteral("중장비")).insert();
    exec(QStringLiteral("UPDATE product SET prod_price_in = 61000, prod_car_repay_remainder = 1000, prod_buy_date = '2023-01-05'"
                        " WHERE prod_code > 1"));
    CostRecordBuilder(a).kind(QStringLiteral("장비 수리비")).date(QStringLiteral("2024-03-31")).price(300).insert();
    // Later than the chosen month but within its year, so only the year row has it: 5000000000 +
    // 300 = 5000000300. The amount is also too large for a 32-bit integer.
    CostRecordBuilder(a).kind(QStringLiteral("장비 수리비")).date(QStringLiteral("2024-11-02")).price(5000000000.0).insert();
    CostRecordBuilder(b).kind(QStringLiteral("타이어")).date(QStringLiteral("2024-01-02")).price(7).insert();
    // The test and the fake share this script, so the test can read the recorded calls and change
    // the answers while the window is open. Fees are keyed by class text, first day and last day.
    auto fees = std::make_shared<FakeEquipmentFees::Script>();
    fees->fees[Period{QStringLiteral("모두보기"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}] = {{a, 900},
                                                                                                                  {b, 50}};
    // Item b has no fee for March, and its month row must then show 0 rather than an empty cell.
    fees->fees[Period{QStringLiteral("모두보기"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")}] = {{a, 100}};
    FrmReport_8& report = open(new FrmReport_8(FakeEquipmentFees::factory(fees)));
    SpreadGrid& grid = report.spList();
    EXPECT_EQ(QStringLiteral("중장비"), report.findChild<QComboBox*>(QStringLiteral("cmbCheck"))->itemText(1));

    press(report, Qt::Key_F5);
    // The year is run before the month, each once. The list of calls keeps growing, so it is
    // checked before the later queries add to it.
    EXPECT_EQ((std::vector<Period>{{QStringLiteral("모두보기"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")},
                                   {QStringLiteral("모두보기"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")}}),
              fees->calls);
    // Two rows for each of the two goods and two for the totals.
    ASSERT_EQ(6, grid.MaxRows());
    // Twelve fixed columns, one for each of the two cost kinds, and the remarks column, which
    // stays last.
    ASSERT_EQ(15, grid.MaxCols());
    EXPECT_EQ(QStringLiteral("장비 수리비"), grid.sheet().text(13, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("타이어"), grid.sheet().text(14, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("비    고"), grid.sheet().text(15, Spread::kHeader));
    // Item a: month row and year row. Monthly depreciation (61000 − 1000) / 60 = 1000; the year row
    // counts January and February.
    const auto row = [&grid](int r) {
        // The columns picked are the code, the name, the fee, the depreciation and the two cost
        // kinds.
        QStringList cells;
        for (int c : {1, 2, 10, 12, 13, 14})
            cells << grid.sheet().text(c, r);
        return cells.join(QLatin1Char('|'));
    };
    // Only "%" followed by a digit is a place marker for arg(), so the "%_" inside the name stays
    // as it is.
    EXPECT_EQ(QStringLiteral("%1|50%_굴삭기|100|1000|300|").arg(a), row(1));
    EXPECT_EQ(QStringLiteral("%1|50%_굴삭기|900|2000|5000000300|").arg(a), row(2));
    EXPECT_EQ(QStringLiteral("%1|50X굴삭기|0|1000||").arg(b), row(3));
    EXPECT_EQ(QStringLiteral("%1|50X굴삭기|50|2000||7").arg(b), row(4));
    // The month rows added up: fees 100 + 0, depreciation 1000 + 1000. A kind without records is
    // empty in a goods row but 0 in a totals row.
    EXPECT_EQ(QStringLiteral("|소  계|100|2000|300|0"), row(5));
    EXPECT_EQ(QStringLiteral("|[합  계]|950|4000|5000000300|7"), row(6));
    // Book value on March 1 2024: 14 months written down.
    EXPECT_EQ(QStringLiteral("48000"), grid.sheet().text(7, 1));
    EXPECT_EQ(QStringLiteral("1"), grid.RowHeaderText(0, 1));
    // The rectangle is column, row, width and height: asking at row 4 finds the joined header that
    // starts at row 3, so both rows of the second pair share one number.
    EXPECT_EQ(QRect(0, 3, 1, 2), grid.RowHeaderSpanAt(0, 4));
    EXPECT_EQ(QStringLiteral("3"), grid.RowHeaderText(0, 5));
    // Span indexes count from zero with the row first, while text() counts from one with the
    // column first: this is column 3 of row 1, joined over both rows of the pair.
    EXPECT_EQ(2, grid.rowSpan(0, 2));
    WindowLook::grab(report, QStringLiteral("FrmReport_8"));

    // The name box takes "%" and "_" as written.
    report.findChild<DUText*>(QStringLiteral("txtSelect"))->setText(QStringLiteral("%_"));
    press(report, Qt::Key_F5);
    // One item's pair and the totals pair; four goods rows would mean the filter was read as a
    // pattern.
    ASSERT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("50%_굴삭기"), grid.sheet().text(2, 1));

    // No goods: the message, and the totals pair alone, numbered 1.
    testMessages().clear();
    report.findChild<DUText*>(QStringLiteral("txtSelect"))->setText(QStringLiteral("없는 이름"));
    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringList{FrmReport_8::noGoodsText()}, testMessages().floatTexts());
    ASSERT_EQ(2, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("1"), grid.RowHeaderText(0, 1));
    EXPECT_EQ(QStringLiteral("0"), grid.sheet().text(10, 1));
}

// Book values, depreciation and fees of costly equipment show whole after the query.
TEST_F(FeeComparisonTest, LargeFiguresShowWhole)
{
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    const qint64 a = ProductBuilder().name(QStringLiteral("크레인")).ordinary().className(QStringLiteral("중장비")).insert();
    // (1470061000 − 1000) / 60 is 24501000 a month, so after little more than a year the book
    // value is still above 1.1 billion.
    exec(QStringLiteral("UPDATE product SET prod_price_in = 1470061000, prod_car_repay_remainder = 1000,"
                        " prod_buy_date = '2023-01-05' WHERE prod_code = ?"),
         {a});
    CostRecordBuilder(a).kind(QStringLiteral("장비 수리비")).date(QStringLiteral("2024-03-31")).price(123456789).insert();
    auto fees = std::make_shared<FakeEquipmentFees::Script>();
    fees->fees[Period{QStringLiteral("모두보기"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}] = {{a, 987654321}};
    fees->fees[Period{QStringLiteral("모두보기"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")}] = {{a, 87654321}};
    FrmReport_8& report = open(new FrmReport_8(FakeEquipmentFees::factory(fees)));
    press(report, Qt::Key_F5);
    // Makes sure that the figure is as long as intended before the widths are checked; a short one
    // would fit any column and prove nothing.
    ASSERT_EQ(10, report.spList().sheet().text(7, 1).size()) << "a book value of ten digits";
    FiguresShownWhole::expectShownWhole(report.spList(), QStringLiteral("FrmReport_8-figures"));
}

TEST_F(FeeComparisonTest, AClassWithoutCostRecordsHasNoKindColumnsAndAFailingFeeRunLeavesNothing)
{
    Clock::setNow(QDateTime(QDate(2024, 1, 20), QTime(9, 0)));
    const qint64 a = ProductBuilder().name(QStringLiteral("트럭")).ordinary().className(QStringLiteral("경차량")).insert();
    const qint64 b = ProductBuilder().name(QStringLiteral("트럭")).ordinary().className(QStringLiteral("경차량")).insert();
    // Goods of another class with a cost record: its kind must not bring a column when the other
    // class is chosen.
    const qint64 other = ProductBuilder().name(QStringLiteral("발판")).ordinary().className(QStringLiteral("자 재")).insert();
    CostRecordBuilder(other).kind(QStringLiteral("수리")).date(QStringLiteral("2024-01-02")).price(7).insert();
    auto fees = std::make_shared<FakeEquipmentFees::Script>();
    FrmReport_8& report = open(new FrmReport_8(FakeEquipmentFees::factory(fees)));
    SpreadGrid& grid = report.spList();
    // The chosen class reaches the fee run as its text, the first part of the recorded period.
    report.findChild<QComboBox*>(QStringLiteral("cmbCheck"))->setCurrentText(QStringLiteral("경차량"));

    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("경차량"), std::get<0>(fees->calls.at(0)));
    // The twelve fixed columns and the remarks, which move up to column 13 when there are no
    // kinds.
    ASSERT_EQ(13, grid.MaxCols());
    EXPECT_EQ(QStringLiteral("비    고"), grid.sheet().text(13, Spread::kHeader));
    ASSERT_EQ(6, grid.MaxRows());
    EXPECT_EQ(QString::number(a), grid.sheet().text(1, 1));
    // Two goods of one name stay separate pairs, the lower code first; they are not merged by
    // name.
    EXPECT_EQ(QString::number(b), grid.sheet().text(1, 3));
    // The two items of one name show it once down column 2.
    EXPECT_EQ(4, grid.rowSpan(0, 1));

    // Set after a query that filled six rows, so the empty grid below shows that a failed run also
    // clears the earlier result.
    fees->failure = AppError(3021, QStringLiteral("no such table: product_move"));
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_TRUE(report.lastRunFailed());
}

// The cost sums of a period are read a month at a time: every goods' and kind's sum is the engine's grouped
// total over the whole period, the records on the bounds between the months (a month's key alone, its
// first and last day) and at the period's ends counted once, those outside it not at all.
TEST_F(FeeComparisonTest, CostSumsReadAMonthAtATimeAreTheWholePeriodsTotals)
{
    const qint64 a = ProductBuilder().name(QStringLiteral("트럭")).ordinary().insert();
    const qint64 b = ProductBuilder().name(QStringLiteral("발판")).ordinary().insert();
    struct Record {
        qint64 goods;
        const char* kind;
        const char* date;
        double price;
    };
    // The prices are nearly all different powers of two, so a wrong sum tells which record was
    // missed or counted twice. Dates compare as text: "2024-02" sorts before "2024-02-01",
    // "2024-06-30x" after "2024-06-30", and "2024-6-5" after every "2024-06" date.
    const Record records[] = {{a, "수리", "2023-12-31", 1},    {a, "수리", "2024-01-01", 2},    {a, "수리", "2024-01-31", 4},
                              {a, "수리", "2024-02", 8},       {a, "수리", "2024-02-01", 16.5}, {a, "부품", "2024-03-15", 32},
                              {a, "", "2024-05-31", 64},       {b, "수리", "2024-06-01", 128},  {b, "수리", "2024-06-30", 256},
                              {b, "수리", "2024-06-30x", 512}, {b, "부품", "2024-07-01", 1024}, {b, "부품", "2024-06", 2048},
                              {b, "부품", "2024-6-5", 4096}};
    for (const Record& r : records)
        CostRecordBuilder(r.goods).kind(QString::fromUtf8(r.kind)).date(QString::fromLatin1(r.date)).price(r.price).insert();
    DBExecute(QStringLiteral("UPDATE product_info SET pinfo_check = NULL WHERE pinfo_check = ''"));
    // The January 31 price becomes text, which TOTAL reads by its leading number as 3. From
    // January to June the first item's "수리" is then 2 + 3 + 8 + 16.5 = 29.5.
    DBExecute(QStringLiteral("UPDATE product_info SET pinfo_price = '3abc' WHERE pinfo_price = 4"));
    using Sums = std::map<std::pair<qint64, QString>, double>;
    // The last two ranges hold no record: bounds that are no dates, which a split into months has
    // to cope with, and a start later than the end.
    for (const auto& [from, to] :
         {std::pair{"2024-01-01", "2024-06-30"}, std::pair{"2024-06-01", "2024-06-30"}, std::pair{"2023-12-15", "2024-02-01"},
          std::pair{"가", "나"}, std::pair{"2024-07-01", "2024-01-01"}}) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        Sums engine;
        DBQueryRows(QStringLiteral("SELECT prod_code, IFNULL(pinfo_check, '') AS k, TOTAL(pinfo_price) FROM product_info"
                                   " WHERE pinfo_date >= ? AND pinfo_date <= ? GROUP BY prod_code, k COLLATE BINARY"),
                    {QString::fromUtf8(from), QString::fromUtf8(to)}, [&engine](const QueryRow& row) {
                        engine[{row.fieldInteger(0), row.fieldText(1)}] = row.fieldReal(2);
                    });
        Sums read;
        FeeComparisonRepo::costSums(
            QString::fromUtf8(from), QString::fromUtf8(to), [&read](qint64 code, const QString& kind, double sum) {
                // A second sum for the same key would mean that the parts of single months were
                // handed out instead of the period's total.
                EXPECT_TRUE(read.emplace(std::pair{code, kind}, sum).second) << "one sum per goods and kind";
            });
        // Doubles are compared exactly here, and a key found on one side only also fails.
        EXPECT_EQ(engine, read);
    }
}

}  // namespace
