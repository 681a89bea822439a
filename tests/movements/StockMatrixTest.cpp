// The stock matrix: goods groups as columns, client-site locations as rows, the ledger summed into the
// cells, and the three totals, for each of the three windows that show it.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/AppState.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockMatrix.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using namespace MovementKind;

/// A matrix written out line by line: the column keys, the merged name runs, then each location row as
/// "site|client|cell|cell|..." (an empty cell for one no movement reaches, "(hidden)" after the hidden
/// row), then the three totals as the total rows show them.
QStringList picture(const StockMatrix& m)
{
    QStringList lines;
    QStringList keys;
    for (const GoodsGroup& group : m.columns())
        keys.append(group.columnKey());
    lines.append(QStringLiteral("columns: ") + keys.join(QStringLiteral(", ")));
    QStringList spans;
    for (const HeaderSpan& span : m.nameSpans())
        spans.append(QStringLiteral("%1+%2").arg(span.first).arg(span.count));
    lines.append(QStringLiteral("spans: ") + spans.join(QStringLiteral(", ")));
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells{m.rows()[size_t(r)].siteName, m.rows()[size_t(r)].clientName};
        for (int c = 0; c < m.columnCount(); ++c) {
            const std::optional<double> value = m.cell(r, c);
            cells.append(value ? QString::number(*value) : QString());
        }
        QString line = cells.join(QLatin1Char('|'));
        if (m.hiddenRow() == r)
            line += QStringLiteral(" (hidden)");
        lines.append(line);
    }
    const auto totals = [&](const QString& label, double (StockMatrix::*total)(int) const) {
        QStringList cells{label};
        for (int c = 0; c < m.columnCount(); ++c)
            cells.append(StockTotalText((m.*total)(c)));
        lines.append(cells.join(QLatin1Char('|')));
    };
    totals(StockMatrix::kSiteTotalLabel, &StockMatrix::siteTotal);
    totals(StockMatrix::kDepotTotalLabel, &StockMatrix::depotTotal);
    totals(StockMatrix::kGrandTotalLabel, &StockMatrix::grandTotal);
    return lines;
}

std::string shown(const QStringList& lines)
{
    return ("\n" + lines.join(QLatin1Char('\n'))).toStdString();
}

/// A small ledger over three sites (one hidden), the depot pairs (2, 2) and (2, 7), goods of two
/// business places, and every kind of movement.
class StockMatrixTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nOfficeCode = 1;
        g_nUserCode = 1;
        siteA = SiteBuilder().name(QStringLiteral("가현장")).insert();
        siteB = SiteBuilder().name(QStringLiteral("나현장")).insert();
        siteHidden = SiteBuilder().name(QStringLiteral("다현장")).hidden().insert();
        clientGap = ClientBuilder().name(QStringLiteral("갑")).insert();
        clientEul = ClientBuilder().name(QStringLiteral("을")).insert();
        exec(QStringLiteral("INSERT INTO client (client_code, office_code, client_name) VALUES (7, 1, '창고')"));
        for (const auto& [client, site] : {std::pair{clientGap, siteA},
                                           {clientEul, siteA},
                                           {clientGap, siteB},
                                           {clientGap, siteHidden},
                                           {qint64(2), qint64(2)},
                                           {qint64(7), qint64(2)}})
            ASSERT_EQ(1, ClientSiteRepo::assign(client, site));

        const qint64 abc10 = ProductBuilder().name(QStringLiteral("ABC")).stand(QStringLiteral("10mm")).insert();
        const qint64 abc10Lower = ProductBuilder().name(QStringLiteral("abc")).stand(QStringLiteral("10MM")).insert();
        const qint64 abcBare = ProductBuilder().name(QStringLiteral("ABC")).insert();
        const qint64 scaffold2 = ProductBuilder().name(QStringLiteral("비계")).stand(QStringLiteral("2m")).insert();
        const qint64 scaffold2Elsewhere =
            ProductBuilder().name(QStringLiteral("비계")).stand(QStringLiteral("2m")).office(2).insert();
        const qint64 plywoodElsewhere =
            ProductBuilder().name(QStringLiteral("합판")).stand(QStringLiteral("A")).office(2).insert();
        const qint64 scaffold3 = ProductBuilder()
                                     .name(QStringLiteral("비계"))
                                     .stand(QStringLiteral("3m"))
                                     .alias(QStringLiteral("강관"))
                                     .className(QStringLiteral("자 재"))
                                     .insert();
        const auto a1 = std::pair{siteA, clientGap};
        const auto a2 = std::pair{siteA, clientEul};
        const auto b1 = std::pair{siteB, clientGap};
        move(kIn, abc10, {1, 1}, a1, 0, 0, 5, 2);
        move(kIn, abc10Lower, {1, 1}, a1, 0, 0, 1, 0);
        move(kVoucher, scaffold2, a2, {2, 7}, 3, 0, 2, 1);
        move(kVoucher, scaffold2, b1, {2, 2}, 4, 1, 3, 0);
        move(kIn, scaffold2Elsewhere, {1, 1}, b1, 0, 0, 10, 0);
        move(kIn, plywoodElsewhere, {1, 1}, a1, 0, 0, 9, 0);
        move(kIn, scaffold2, {1, 1}, {siteHidden, clientGap}, 0, 0, 7, 0);
        move(kIn, scaffold2, {1, 1}, {siteB, clientEul}, 0, 0, 100, 0);  // no client_site pair
        move(kOut, abcBare, a1, {1, 1}, 2, 0, 0, 0);
        move(kIn, scaffold3, {1, 1}, a1, 0, 0, 4, 0, QStringLiteral("2024-06-01"));
        move(kOut, scaffold3, a1, {1, 1}, 4, 0, 0, 0, QStringLiteral("2024-05-01"));
        move(kPurchase, scaffold2, {1, 1}, {2, 2}, 0, 0, 1, 0);
        // The built-in row 1 never counts, whatever it holds.
        exec(QStringLiteral("UPDATE product_move SET pmove_check = '입고', prod_code = ?, pmove_in_site = ?, pmove_in_client = ?,"
                            " pmove_in_count = 1000 WHERE pmove_code = 1"),
             {abc10, siteA, clientGap});
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    void move(const QString& kind, qint64 prod, std::pair<qint64, qint64> from, std::pair<qint64, qint64> to, double outCount,
              double outGrade, double inCount, double inGrade, const QString& dateIn = {})
    {
        ASSERT_GT(MovementBuilder(prod)
                      .kind(kind)
                      .from(from.first, from.second)
                      .to(to.first, to.second)
                      .counts(outCount, outGrade, inCount, inGrade)
                      .dateIn(dateIn)
                      .insert(),
                  1);
    }

    qint64 siteA = 0, siteB = 0, siteHidden = 0, clientGap = 0, clientEul = 0;
};

struct MatrixCase {
    const char* name;
    StockMatrixOptions options;
    std::optional<QString> referenceDate;
    QStringList expected;
};

TEST_F(StockMatrixTest, EachWindowsMatrixOverTheLedger)
{
    const QString columns = QStringLiteral("columns: ABC/././, ABC/././10MM, 비계/././2m, 비계/././3m");
    const QString spans = QStringLiteral("spans: 0+2, 2+2");
    const MatrixCase cases[] = {
        {"quick stock-in: counts alone, vouchers received at (2, 7), depot (2, 2) and (2, 7)",
         StockMatrixOptions::quickStockIn(),
         std::nullopt,
         {columns, spans,
          // ABC: "abc"/"10MM" adds to "ABC"/"10mm"; the row-1 stock-in of 1000 is left out. 비계 2m:
          // the voucher of 3 out, 2 in to (2, 7); the voucher of 4 out to (2, 2) adds 4 there; the
          // other business place's stock-in of 10; 합판 has no column; 3m's in and out make 0.
          QStringLiteral("가현장|갑|-2|6||0"), QStringLiteral("가현장|을|||-3|"), QStringLiteral("나현장|갑|||6|"),
          QStringLiteral("중기사업소|중기사업소|||5|"), QStringLiteral("중기사업소|창고|||2|"),
          QStringLiteral("현 장 계|-2|6|3|"), QStringLiteral("중기사업소|||7|"), QStringLiteral("합    계|-2|6|10|")}},
        {"stock report on 2024-05-31: the later stock-in left out, depot (2, 7) alone, (2, 2) hidden but counted on site",
         StockMatrixOptions::stockReport(),
         QStringLiteral("2024-05-31"),
         {columns, spans, QStringLiteral("가현장|갑|-2|6||-4"), QStringLiteral("가현장|을|||-3|"),
          QStringLiteral("나현장|갑|||6|"), QStringLiteral("중기사업소|중기사업소|||5| (hidden)"),
          QStringLiteral("중기사업소|창고|||2|"), QStringLiteral("현 장 계|-2|6|8|-4"), QStringLiteral("중기사업소|||2|"),
          QStringLiteral("합    계|-2|6|10|-4")}},
        {"batch change on 2024-05-31: count plus grade, hidden sites in, by client and site code, vouchers received at (2, 7)"
         " as the stock rule counts them",
         StockMatrixOptions::batchChange(),
         QStringLiteral("2024-05-31"),
         // 비계 2m: the voucher of 4+1 out to (2, 2) adds 5 there (with the purchase of 1: 6); the voucher
         // to (2, 7) adds its arriving 2+1.
         {columns, spans, QStringLiteral("중기사업소|중기사업소|||6| (hidden)"), QStringLiteral("가현장|갑|-2|8||-4"),
          QStringLiteral("나현장|갑|||5|"), QStringLiteral("다현장|갑|||7|"), QStringLiteral("가현장|을|||-3|"),
          QStringLiteral("중기사업소|창고|||3|"), QStringLiteral("현 장 계|-2|8|12|-4"), QStringLiteral("중기사업소|||6|"),
          QStringLiteral("합    계|-2|8|18|-4")}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        StockMatrixFilter filter;
        filter.referenceDate = c.referenceDate;
        const QStringList actual = picture(BuildStockMatrix(c.options, filter));
        EXPECT_EQ(shown(c.expected), shown(actual));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

struct FilterCase {
    const char* name;
    QString nameContains;
    QString className;
    qint64 office;
    QStringList expected;
};

// The filters choose the columns among the business place's goods and the movements among every
// business place's; a row is there whatever the filters.
TEST_F(StockMatrixTest, FiltersChooseColumnsAndTheirMovements)
{
    const QString site = QStringLiteral("현 장 계");
    const FilterCase cases[] = {
        {"name text without regard to letter case",
         QStringLiteral("bc"),
         kAllGoodsClasses,
         1,
         {QStringLiteral("columns: ABC/././, ABC/././10MM"), QStringLiteral("spans: 0+2"), QStringLiteral("가현장|갑|-2|6"),
          QStringLiteral("가현장|을||"), QStringLiteral("나현장|갑||"), QStringLiteral("중기사업소|중기사업소||"),
          QStringLiteral("중기사업소|창고||"), QStringLiteral("현 장 계|-2|6"), QStringLiteral("중기사업소||"),
          QStringLiteral("합    계|-2|6")}},
        {"alias",
         QStringLiteral("강관"),
         kAllGoodsClasses,
         1,
         {QStringLiteral("columns: 비계/././3m"), QStringLiteral("spans: "), QStringLiteral("가현장|갑|0"),
          QStringLiteral("가현장|을|"), QStringLiteral("나현장|갑|"), QStringLiteral("중기사업소|중기사업소|"),
          QStringLiteral("중기사업소|창고|"), site + QStringLiteral("|"), QStringLiteral("중기사업소|"),
          QStringLiteral("합    계|")}},
        {"class",
         QString(),
         QStringLiteral("자 재"),
         1,
         {QStringLiteral("columns: 비계/././3m"), QStringLiteral("spans: "), QStringLiteral("가현장|갑|0"),
          QStringLiteral("가현장|을|"), QStringLiteral("나현장|갑|"), QStringLiteral("중기사업소|중기사업소|"),
          QStringLiteral("중기사업소|창고|"), site + QStringLiteral("|"), QStringLiteral("중기사업소|"),
          QStringLiteral("합    계|")}},
        {"another business place: its own goods are the columns, every place's movements their cells",
         QString(),
         kAllGoodsClasses,
         2,
         {QStringLiteral("columns: 비계/././2m, 합판/././A"), QStringLiteral("spans: "), QStringLiteral("가현장|갑||9"),
          QStringLiteral("가현장|을|-3|"), QStringLiteral("나현장|갑|6|"), QStringLiteral("중기사업소|중기사업소|5|"),
          QStringLiteral("중기사업소|창고|2|"), QStringLiteral("현 장 계|3|9"), QStringLiteral("중기사업소|7|"),
          QStringLiteral("합    계|10|9")}},
        {"no goods match: location rows and empty totals only",
         QStringLiteral("없는물품"),
         kAllGoodsClasses,
         1,
         {QStringLiteral("columns: "), QStringLiteral("spans: "), QStringLiteral("가현장|갑"), QStringLiteral("가현장|을"),
          QStringLiteral("나현장|갑"), QStringLiteral("중기사업소|중기사업소"), QStringLiteral("중기사업소|창고"), site,
          QStringLiteral("중기사업소"), QStringLiteral("합    계")}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        StockMatrixFilter filter;
        filter.nameContains = c.nameContains;
        filter.className = c.className;
        filter.officeCode = c.office;
        EXPECT_EQ(shown(c.expected), shown(picture(BuildStockMatrix(StockMatrixOptions::quickStockIn(), filter))));
    }
}

TEST_F(StockMatrixTest, NoLocationRowsStillGivesColumnsAndEmptyTotals)
{
    exec(QStringLiteral("DELETE FROM client_site"));
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{});
    EXPECT_EQ(0, m.rowCount());
    EXPECT_EQ(4, m.columnCount());
    for (int c = 0; c < m.columnCount(); ++c)
        EXPECT_EQ(QString(), StockTotalText(m.grandTotal(c)));
}

// A query the database refuses shows its box and counts as empty; the other steps still run.
TEST_F(StockMatrixTest, RefusedQueryShowsItsBoxAndCountsAsEmpty)
{
    exec(QStringLiteral("DROP TABLE client_site"));
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{});
    EXPECT_EQ(0, m.rowCount());
    EXPECT_EQ(4, m.columnCount());
    ASSERT_EQ(1, int(testMessages().records().size()));
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.")))
        << testMessages().lastBox().text.toStdString();
}

TEST_F(StockMatrixTest, RefusedLedgerReadLeavesTheCellsEmpty)
{
    exec(QStringLiteral("DROP TABLE product_move"));
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{});
    EXPECT_EQ(5, m.rowCount());
    ASSERT_EQ(4, m.columnCount());
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c)
            EXPECT_FALSE(m.cell(r, c)) << r << " " << c;
    }
    ASSERT_EQ(1, int(testMessages().records().size()));
    EXPECT_TRUE(testMessages().lastBox().text.contains(QStringLiteral("product_move")))
        << testMessages().lastBox().text.toStdString();
}

// A goods name or standard that holds a quote or a LIKE wildcard is matched as typed.
TEST_F(StockMatrixTest, QuotesInNamesAreValues)
{
    const qint64 quoted = ProductBuilder().name(QStringLiteral("O'Neil")).stand(QStringLiteral("1\"")).insert();
    move(kIn, quoted, {1, 1}, {siteA, clientGap}, 0, 0, 3, 0);
    StockMatrixFilter filter;
    filter.nameContains = QStringLiteral("'n");
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), filter);
    ASSERT_EQ(1, m.columnCount());
    EXPECT_EQ(QStringLiteral("O'Neil/././1\""), m.columns()[0].columnKey());
    EXPECT_EQ(std::optional<double>(3), m.cell(*m.rowOf(StockLocation(SiteCode(siteA), ClientCode(clientGap))), 0));
}

TEST_F(StockMatrixTest, ClassListOfTheBusinessPlaceInOrder)
{
    ProductBuilder().className(QStringLiteral("측량기")).insert();
    ProductBuilder().className(QStringLiteral("소형장비")).insert();
    ProductBuilder().className(QStringLiteral("소형장비")).insert();
    ProductBuilder().className(QStringLiteral("중장비")).office(2).insert();
    EXPECT_EQ((QStringList{QString(), QStringLiteral("소형장비"), QStringLiteral("자 재"), QStringLiteral("측량기")}),
              StockMatrixRepo::goodsClasses(1));
}

// Each side of the ledger is summed by walking its covering index: no sort and no read of the table,
// so the matrix costs about one pass over the movements whatever their number.
TEST_F(StockMatrixTest, StockSumsWalkTheCoveringIndexes)
{
    StockMatrixFilter filter;
    filter.nameContains = QStringLiteral("비계");
    filter.referenceDate = QStringLiteral("2024-05-31");
    const BoundStatement statement = StockMatrixRepo::stockSumsStatement(filter, kVoucherDepot);
    Recordset rs;
    ASSERT_GT(DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values), 0);
    QStringList details;
    for (; !rs.eof(); rs.moveNext())
        details.append(rs.field("detail").toString());
    const QString plan = details.join(QLatin1Char('\n'));
    EXPECT_EQ(1, plan.count(QLatin1String("COVERING INDEX product_move_in_stock"))) << plan.toStdString();
    EXPECT_EQ(1, plan.count(QLatin1String("COVERING INDEX product_move_out_stock"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN product_move"))) << plan.toStdString();
}

struct ProgressRecorder : StockMatrixProgressSink {
    void progressStart(int total) override { events.append(QStringLiteral("start %1").arg(total)); }
    void progressStep() override { ++steps; }
    void progressEnd() override { events.append(QStringLiteral("end after %1").arg(steps)); }
    QStringList events;
    int steps = 0;
};

TEST_F(StockMatrixTest, ProgressFollowsTheWindowsUnit)
{
    // Quick stock-in: one step per location row.
    ProgressRecorder quick;
    BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{}, &quick);
    EXPECT_EQ((QStringList{QStringLiteral("start 5"), QStringLiteral("end after 5")}), quick.events);

    // Stock report: the read of the ledger, over the six products that have a column, arrivals and
    // departures (the other business place's 합판 has none).
    ProgressRecorder report;
    BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &report);
    EXPECT_EQ((QStringList{QStringLiteral("start 12"), QStringLiteral("end after 12")}), report.events);

    ProgressRecorder batch;
    BuildStockMatrix(StockMatrixOptions::batchChange(), StockMatrixFilter{}, &batch);
    EXPECT_TRUE(batch.events.isEmpty());

    exec(QStringLiteral("DELETE FROM product_move"));
    for (const StockMatrixOptions& options : {StockMatrixOptions::quickStockIn(), StockMatrixOptions::stockReport()}) {
        ProgressRecorder none;
        BuildStockMatrix(options, StockMatrixFilter{}, &none);
        EXPECT_TRUE(none.events.isEmpty()) << "no stock sum: no progress window";
    }
}

TEST(StockMatrixRules, NeighbouringEqualNamesMerge)
{
    const struct {
        const char* name;
        std::vector<QString> names;
        std::vector<HeaderSpan> spans;
    } cases[] = {
        {"A A B C C", {"A", "A", "B", "C", "C"}, {{0, 2}, {3, 2}}},
        {"run at the right edge", {"A", "B", "B"}, {{1, 2}}},
        {"nothing equal", {"A", "B"}, {}},
        {"one column", {"A"}, {}},
        {"no column", {}, {}},
        {"three in a run", {"A", "A", "A"}, {{0, 3}}},
        {"letter case aside", {"ABC", "abc"}, {{0, 2}}},
        {"equal names apart do not merge", {"A", "B", "A"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spans, SpanSameHeaders(c.names));
    }
}

TEST(StockMatrixRules, TotalsAsTheTotalRowsWriteThem)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, ""},    {-3, "-3"}, {1234, "1,234"}, {1234567.5, "1,234,568"},
                 {-0.4, ""}, {2.5, "3"}, {-2.5, "-3"},    {999, "999"}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.text), StockTotalText(c.value)) << c.value;
}

TEST(StockMatrixRules, ColumnKeyGivesBackNameAndStandard)
{
    const struct {
        const char* key;
        const char* name;
        const char* stand;
        const char* header;
    } cases[] = {
        {"비계/././2m", "비계", "2m", "2m"},
        {"ABC/././", "ABC", "", " "},
        {"a/././b/././c", "a", "b/././c", "b/././c"},
        {"no separator", "no separator", "", " "},
    };
    for (const auto& c : cases) {
        const GoodsGroup group = GoodsGroup::fromColumnKey(QString::fromUtf8(c.key));
        EXPECT_EQ(QString::fromUtf8(c.name), group.name) << c.key;
        EXPECT_EQ(QString::fromUtf8(c.stand), group.stand) << c.key;
        EXPECT_EQ(QString::fromUtf8(c.header), group.standHeader()) << c.key;
    }
    EXPECT_EQ(QStringLiteral("비계/././2m"), (GoodsGroup{QStringLiteral("비계"), QStringLiteral("2m")}.columnKey()));
}

}  // namespace
