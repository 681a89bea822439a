// The stock matrix: goods groups as columns, client-site locations as rows, the ledger summed into the
// cells, and the three totals, for each of the three windows that show it.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>

#include "core/AppState.h"
#include "db/DBReadRun.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockMatrix.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/SlowReadLocks.h"
#include "support/StatementRecorder.h"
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
        // The depot pair (2, 2) is assigned in every new database.
        for (const auto& [client, site] : {std::pair{clientGap, siteA},
                                           {clientEul, siteA},
                                           {clientGap, siteB},
                                           {clientGap, siteHidden},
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

// A count stored as text counts as the database's sums count it: "1,000" as 1, "12abc" as 12, a blank
// as nothing; what leaves by "2 pcs" takes 2 off.
TEST_F(StockMatrixTest, CountsStoredAsTextCountAsTheDatabaseSumsThem)
{
    const qint64 pipe = ProductBuilder().name(QStringLiteral("강관")).stand(QStringLiteral("1")).insert();
    for (int i = 0; i < 3; ++i)
        move(kIn, pipe, {1, 1}, {siteA, clientGap}, 0, 0, 0, 0);
    move(kOut, pipe, {siteA, clientGap}, {1, 1}, 0, 0, 0, 0);
    exec(QStringLiteral("UPDATE product_move SET pmove_in_count = CASE pmove_code % 3 WHEN 0 THEN '1,000' WHEN 1 THEN"
                        " '12abc' ELSE '' END WHERE prod_code = ? AND pmove_check = ?"),
         {pipe, kIn});
    exec(QStringLiteral("UPDATE product_move SET pmove_out_count = '2 pcs' WHERE prod_code = ? AND pmove_check = ?"),
         {pipe, kOut});
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{});
    const auto column = std::find_if(m.columns().begin(), m.columns().end(),
                                     [](const GoodsGroup& g) { return g.name == QStringLiteral("강관"); });
    ASSERT_NE(m.columns().end(), column);
    const std::optional<int> row = m.rowOf(StockLocation(SiteCode(siteA), ClientCode(clientGap)));
    ASSERT_TRUE(row);
    EXPECT_EQ(std::optional<double>(1 + 12 - 2), m.cell(*row, int(column - m.columns().begin())));
}

// The ledger's sums are kept packed until they are added into the cells: a quantity of any size or
// fraction comes out as the database gave it, and a goods group of many goods at one place (sums enough
// for several blocks) adds every one of them.
TEST_F(StockMatrixTest, EveryQuantityComesThroughTheSumsAsTheDatabaseGaveIt)
{
    const double quantities[] = {3, -7, 0.1, -2.5, 123456789.125, 9007199254740992.0, 9007199254740994.0, 1e17, 1e300};
    std::vector<QString> names;
    for (size_t i = 0; i < std::size(quantities); ++i) {
        names.push_back(QStringLiteral("수량 %1").arg(i));
        move(kIn, ProductBuilder().name(names.back()).insert(), {1, 1}, {siteA, clientGap}, 0, 0, quantities[i], 0);
    }
    double bundle = 0;
    for (int i = 0; i < 120; ++i) {
        move(kIn, ProductBuilder().name(QStringLiteral("묶음")).stand(QStringLiteral("1")).insert(), {1, 1}, {siteA, clientGap},
             0, 0, i + 0.25, 0);
        bundle += i + 0.25;
    }
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
    const std::optional<int> row = m.rowOf(StockLocation(SiteCode(siteA), ClientCode(clientGap)));
    ASSERT_TRUE(row);
    const auto cellOf = [&](const GoodsGroup& group) -> std::optional<double> {
        const std::optional<int> column = m.columnOf(group);
        return column ? m.cell(*row, *column) : std::nullopt;
    };
    for (size_t i = 0; i < std::size(quantities); ++i)
        EXPECT_EQ(std::optional<double>(quantities[i]), cellOf(GoodsGroup{names[i], QString()})) << quantities[i];
    EXPECT_EQ(std::optional<double>(bundle), cellOf(GoodsGroup{QStringLiteral("묶음"), QStringLiteral("1")}));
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

// Each side of the ledger is read by walking its covering index in its order: no read of the table and
// no sort of the movements, with or without filters and a reference date (the stock report always has
// one), whatever the statistics of the indexes say: also when those of the date index were gathered
// while the ledger was small (a hundred thousand movements) and those of the covering ones at ten
// million, which makes a seek of the dates look cheap.
TEST_F(StockMatrixTest, StockSumsWalkTheCoveringIndexes)
{
    StockMatrixFilter window;  // as the stock report's window asks on opening: every class, today
    window.referenceDate = QStringLiteral("2026-12-15");
    StockMatrixFilter filtered;
    filtered.nameContains = QStringLiteral("비계");
    filtered.className = QStringLiteral("자 재");
    filtered.referenceDate = QStringLiteral("2024-05-31");
    const struct {
        const char* name;
        QStringList statistics;
    } statistics[] = {
        {"none", {}},
        {"the date index's from a small ledger",
         {QStringLiteral("'product_move_date_in', '100000 30'"),
          QStringLiteral("'product_move_in_stock', '10000000 500 3 2 2 1 1 1 1 1'"),
          QStringLiteral("'product_move_out_stock', '10000000 500 3 2 2 1 1 1'")}},
    };
    exec(QStringLiteral("ANALYZE"));  // makes the engine's table of statistics
    for (const auto& stats : statistics) {
        exec(QStringLiteral("DELETE FROM sqlite_stat1"));
        for (const QString& row : stats.statistics)
            exec(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('product_move', ") + row + QLatin1Char(')'));
        exec(QStringLiteral("ANALYZE sqlite_schema"));  // the planner reads them again
        for (const StockMatrixFilter& filter : {StockMatrixFilter{}, window, filtered}) {
            SCOPED_TRACE(std::string(stats.name) + ", date " + filter.referenceDate.value_or(QString()).toStdString());
            const StockMatrixRepo::StockPartsStatements statements = StockMatrixRepo::stockPartsStatements(filter);
            for (const auto& [statement, index] : {std::pair{statements.arriving, QStringLiteral("product_move_in_stock")},
                                                   std::pair{statements.leaving, QStringLiteral("product_move_out_stock")}}) {
                const QStringList details = QueryPlanSteps(statement.sql, statement.values);
                const QString plan = details.join(QLatin1Char('\n'));
                EXPECT_EQ(1, plan.count(QStringLiteral("COVERING INDEX ") + index)) << plan.toStdString();
                // The ledger is reached through that index alone.
                for (const QString& step : details) {
                    if (step.contains(QLatin1String("product_move"))) {
                        EXPECT_TRUE(step.contains(QStringLiteral("COVERING INDEX ") + index)) << plan.toStdString();
                    }
                }
                EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
            }
        }
    }
}

// The matrix groups and orders its goods columns itself; they must be those the database groups and
// orders: letter case of A to Z aside, any other letter exact, by code point (characters beyond the
// 16-bit range after U+FF01), a name before the longer ones it begins, the first spelling shown.
TEST_F(StockMatrixTest, ColumnsAreTheDatabasesGroupsInItsOrder)
{
    for (const auto& [name, stand] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("abc"), QStringLiteral("x")},
             {QStringLiteral("ABC"), QStringLiteral("X")},
             {QStringLiteral("Abc"), QStringLiteral("x ")},
             {QStringLiteral("ab"), QString()},
             {QStringLiteral("abcd"), QString()},
             {QStringLiteral("Ä"), QString()},
             {QStringLiteral("ä"), QString()},
             {QStringLiteral("_z"), QString()},
             {QStringLiteral("Z_"), QString()},
             {QStringLiteral("가"), QStringLiteral("B")},
             {QStringLiteral("가"), QStringLiteral("b")},
             {QStringLiteral("가나"), QString()},
             {QStringLiteral("\U0001F600"), QString()},
             {QStringLiteral("\uFF01"), QString()},
             {QStringLiteral("\uE000"), QString()},
             {QStringLiteral("10"), QString()},
             {QStringLiteral("9"), QString()},
         })
        ProductBuilder().name(name).stand(stand).insert();
    exec(QStringLiteral("INSERT INTO product (office_code, prod_name, prod_stand) VALUES (1, NULL, NULL)"));
    ProductBuilder().name(QStringLiteral("AA")).office(2).insert();  // another business place: no column

    const auto keys = [](const std::vector<GoodsGroup>& groups) {
        QStringList list;
        for (const GoodsGroup& group : groups)
            list.append(group.columnKey());
        return list;
    };
    const StockMatrix m = BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{});
    const QStringList database = keys(StockMatrixRepo::goodsGroups(StockMatrixFilter{}));
    EXPECT_EQ(database, keys(m.columns()));
    // The ledger's goods are among them, one column per group whatever their spellings.
    EXPECT_TRUE(database.contains(QStringLiteral("ABC/././X"))) << database.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(database.contains(QStringLiteral("abc/././x"))) << database.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(database.contains(QStringLiteral("AA/././"))) << database.join(QLatin1Char(',')).toStdString();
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

    // Stock report: one step per stock row, the ledger summed by place, goods group and part: 13 rows
    // (the two spellings of ABC/10mm are one; the other business place's 합판 and the place without a
    // pair have rows too). A movement of goods the register lacks makes none.
    move(kIn, 9999, {1, 1}, {siteA, clientGap}, 0, 0, 5, 0);
    ProgressRecorder report;
    BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &report);
    EXPECT_EQ((QStringList{QStringLiteral("start 13"), QStringLiteral("end after 13")}), report.events);

    ProgressRecorder batch;
    BuildStockMatrix(StockMatrixOptions::batchChange(), StockMatrixFilter{}, &batch);
    EXPECT_TRUE(batch.events.isEmpty());

    // A stock row is one kind of movement: a purchase beside the stock-ins of a group at a place and a
    // sale beside its stock-out are rows of their own: 15, not the 13 of one row per part.
    const qint64 abc10 = DBGetValue(QStringLiteral("SELECT MIN(prod_code) FROM product WHERE prod_stand = '10mm'")).toLongLong();
    const qint64 abcBare =
        DBGetValue(QStringLiteral("SELECT MIN(prod_code) FROM product WHERE prod_name = 'ABC' AND prod_stand = ''")).toLongLong();
    move(kPurchase, abc10, {1, 1}, {siteA, clientGap}, 0, 0, 1, 0);
    move(kSale, abcBare, {siteA, clientGap}, {1, 1}, 1, 0, 0, 0);
    ProgressRecorder kinds;
    BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &kinds);
    EXPECT_EQ((QStringList{QStringLiteral("start 15"), QStringLiteral("end after 15")}), kinds.events);

    // The ledger is read, and its stock rows shown, with no goods column (only another business place
    // holds 합판) or no location row, and the progress window shows then too.
    StockMatrixFilter plywood;
    plywood.nameContains = QStringLiteral("합판");
    ProgressRecorder noColumn;
    const StockMatrix withoutColumns = BuildStockMatrix(StockMatrixOptions::stockReport(), plywood, &noColumn);
    EXPECT_EQ(0, withoutColumns.columnCount());
    EXPECT_EQ((QStringList{QStringLiteral("start 1"), QStringLiteral("end after 1")}), noColumn.events);
    exec(QStringLiteral("DELETE FROM client_site"));
    ProgressRecorder noRow;
    const StockMatrix withoutRows = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &noRow);
    EXPECT_EQ(0, withoutRows.rowCount());
    EXPECT_EQ((QStringList{QStringLiteral("start 15"), QStringLiteral("end after 15")}), noRow.events);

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

namespace {

/// The stock of one cell counted as the matrix is defined, one query per cell over the ledger joined
/// with the goods register: the arrivals, voucher arrivals and departures at the location of the goods
/// group, nothing when no movement reaches the cell. The matrix built by the program must show the same
/// as this dense, cell-by-cell count.
std::optional<double> countedCell(const StockMatrixOptions& options, const StockMatrixFilter& filter, StockLocation at,
                                  const GoodsGroup& group)
{
    const QString in = options.countWithGrade ? QStringLiteral("IFNULL(m.pmove_in_count, 0) + IFNULL(m.pmove_in_quality, 0)")
                                              : QStringLiteral("IFNULL(m.pmove_in_count, 0)");
    const QString out = options.countWithGrade ? QStringLiteral("IFNULL(m.pmove_out_count, 0) + IFNULL(m.pmove_out_quality, 0)")
                                               : QStringLiteral("IFNULL(m.pmove_out_count, 0)");
    const bool atDepot = at == options.voucherArrivalDepot;
    QString sql =
        QStringLiteral(
            "SELECT SUM(a IS NOT NULL) + SUM(d IS NOT NULL), TOTAL(a) + TOTAL(d) FROM (SELECT"
            " CASE WHEN m.pmove_in_site = :site AND m.pmove_in_client = :client AND m.pmove_check IN ('입고', '매입')"
            " THEN %1 WHEN m.pmove_in_site = :site AND m.pmove_in_client = :client AND m.pmove_check = '전표' THEN %3 END AS a,"
            " CASE WHEN m.pmove_out_site = :site AND m.pmove_out_client = :client"
            " AND m.pmove_check IN ('출고', '매출', '전표') THEN 0 - (%2) END AS d"
            " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code"
            " WHERE m.pmove_code <> 1 AND IFNULL(p.prod_name, '') = :name COLLATE NOCASE"
            " AND IFNULL(p.prod_stand, '') = :stand COLLATE NOCASE")
            .arg(in, out, atDepot ? in : out);
    QVariantList values;
    if (!filter.nameContains.isEmpty())
        sql += QStringLiteral(" AND (p.prod_name LIKE '%' || :text || '%' OR p.prod_alias LIKE '%' || :text || '%')");
    if (!filter.allClasses())
        sql += QStringLiteral(" AND p.prod_classname = :class");
    if (filter.referenceDate)
        sql += QStringLiteral(" AND m.pmove_date_in <= :date");
    sql += QLatin1Char(')');
    // Named values written into the text as literals: the test's own figures, no user input.
    const auto literal = [](const QString& text) {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    sql.replace(QStringLiteral(":site"), QString::number(at.site()));
    sql.replace(QStringLiteral(":client"), QString::number(at.client()));
    sql.replace(QStringLiteral(":name"), literal(group.name));
    sql.replace(QStringLiteral(":stand"), literal(group.stand));
    sql.replace(QStringLiteral(":text"), literal(filter.nameContains));
    sql.replace(QStringLiteral(":class"), literal(filter.className));
    sql.replace(QStringLiteral(":date"), literal(filter.referenceDate.value_or(QString())));
    Recordset rs;
    DBQuery(rs, sql, values);
    if (rs.field(0).toLongLong() == 0)
        return std::nullopt;
    return rs.field(1).toDouble();
}

/// The picture of the matrix counted cell by cell (the rows, columns and hidden row as the built one
/// has them; the first row of a location gets its cell, a repeated one none).
QStringList countedPicture(const StockMatrix& built, const StockMatrixOptions& options, const StockMatrixFilter& filter)
{
    QStringList lines = picture(built).mid(0, 2);
    std::vector<double> site(size_t(built.columnCount()), 0);
    std::vector<double> depot(size_t(built.columnCount()), 0);
    for (int r = 0; r < built.rowCount(); ++r) {
        const StockMatrixRepo::LocationRow& row = built.rows()[size_t(r)];
        const bool first = built.rowOf(row.at) == r;
        const bool inDepot = std::find(options.depotGroup.begin(), options.depotGroup.end(), row.at) != options.depotGroup.end();
        QStringList cells{row.siteName, row.clientName};
        for (int c = 0; c < built.columnCount(); ++c) {
            const std::optional<double> value =
                first ? countedCell(options, filter, row.at, built.columns()[size_t(c)]) : std::nullopt;
            cells.append(value ? QString::number(*value) : QString());
            if (value)
                (inDepot ? depot : site)[size_t(c)] += *value;
        }
        QString line = cells.join(QLatin1Char('|'));
        if (built.hiddenRow() == r)
            line += QStringLiteral(" (hidden)");
        lines.append(line);
    }
    const auto totals = [&](const QString& label, const std::function<double(size_t)>& total) {
        QStringList cells{label};
        for (size_t c = 0; c < site.size(); ++c)
            cells.append(StockTotalText(total(c)));
        lines.append(cells.join(QLatin1Char('|')));
    };
    totals(StockMatrix::kSiteTotalLabel, [&](size_t c) { return site[c]; });
    totals(StockMatrix::kDepotTotalLabel, [&](size_t c) { return depot[c]; });
    totals(StockMatrix::kGrandTotalLabel, [&](size_t c) { return site[c] + depot[c]; });
    return lines;
}

/// Small ledgers drawn from a seed: goods with names that differ in letter case, an empty standard and
/// goods of another business place; sites (one hidden) with client pairs and the depot pairs; movements
/// of every kind, of no known kind, of goods not in the register and to places without a pair, with
/// and without dates.
class StockMatrixLedgersTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nOfficeCode = 1;
        g_nUserCode = 1;
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    void drawLedger(quint32 seed)
    {
        quint32 state = seed * 2654435761u + 1;
        const auto next = [&state](int below) {
            state = state * 1664525u + 1013904223u;
            return int((state >> 8) % quint32(below));
        };
        std::vector<qint64> sites{2};
        for (int i = 0; i < 3; ++i)
            sites.push_back(SiteBuilder().name(QStringLiteral("현장%1").arg(i)).hidden(i == 2).insert());
        std::vector<qint64> clients{2, 7};
        exec(QStringLiteral("INSERT INTO client (client_code, office_code, client_name) VALUES (7, 1, '창고')"));
        for (int i = 0; i < 3; ++i)
            clients.push_back(ClientBuilder().name(QStringLiteral("업체%1").arg(i)).insert());
        std::vector<std::pair<qint64, qint64>> places{{1, 1}};
        for (const qint64 site : sites) {
            for (const qint64 client : clients) {
                places.emplace_back(site, client);
                // (2, 2) is assigned in every new database.
                const bool depotPair = site == 2 && client == 7;
                if (depotPair || (site != 2 && client > 7 && next(3) > 0)) {
                    ASSERT_EQ(1, ClientSiteRepo::assign(client, site));
                }
            }
        }
        const char* names[] = {"ABC", "abc", "비계", "비계", "합판"};
        const char* stands[] = {"10mm", "10MM", "", "2m", "A"};
        std::vector<qint64> goods;
        for (int i = 0; i < 7; ++i) {
            goods.push_back(ProductBuilder()
                                .name(QString::fromUtf8(names[i % 5]))
                                .stand(QString::fromUtf8(stands[next(5)]))
                                .className(i % 2 ? QStringLiteral("자재") : QStringLiteral("장비"))
                                .office(i == 6 ? 2 : 1)
                                .insert());
        }
        goods.push_back(9999);  // not in the register
        const QString kinds[] = {kIn, kPurchase, kOut, kSale, kVoucher, kVoucher, QStringLiteral("기타")};
        const QString dates[] = {QString(), QStringLiteral("2024-01-10"), QStringLiteral("2024-03-01")};
        for (int i = 0; i < 40; ++i) {
            const auto from = places[size_t(next(int(places.size())))];
            const auto to = places[size_t(next(int(places.size())))];
            ASSERT_GT(MovementBuilder(goods[size_t(next(int(goods.size())))])
                          .kind(kinds[next(7)])
                          .from(from.first, from.second)
                          .to(to.first, to.second)
                          .counts(next(5), next(3), next(5), next(3))
                          .dateIn(dates[next(3)])
                          .insert(),
                      1);
        }
    }
};

// The matrix shows, cell for cell and total for total, what counting each cell over the ledger gives,
// for each window's settings and filters, on ledgers of many shapes.
TEST_F(StockMatrixLedgersTest, MatrixEqualsTheLedgerCountedCellByCell)
{
    const struct {
        const char* name;
        StockMatrixOptions options;
    } windows[] = {{"quick stock-in", StockMatrixOptions::quickStockIn()},
                   {"stock report", StockMatrixOptions::stockReport()},
                   {"batch change", StockMatrixOptions::batchChange()}};
    const struct {
        const char* name;
        QString text;
        QString className;
        std::optional<QString> date;
    } filters[] = {{"everything", {}, kAllGoodsClasses, std::nullopt},
                   {"name", QStringLiteral("bc"), kAllGoodsClasses, std::nullopt},
                   {"class and date", {}, QStringLiteral("자재"), QStringLiteral("2024-02-01")}};
    for (quint32 seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        exec(QStringLiteral("DELETE FROM client_site"));
        exec(QStringLiteral("DELETE FROM product WHERE prod_code > 1"));
        exec(QStringLiteral("DELETE FROM site WHERE site_code > 2"));
        exec(QStringLiteral("DELETE FROM client WHERE client_code > 2"));
        drawLedger(seed);
        const auto compare = [&](const char* stage) {
            for (const auto& window : windows) {
                for (const auto& f : filters) {
                    SCOPED_TRACE(std::string(stage) + ", " + window.name + ", " + f.name);
                    StockMatrixFilter filter;
                    filter.nameContains = f.text;
                    filter.className = f.className;
                    filter.referenceDate = f.date;
                    const StockMatrix built = BuildStockMatrix(window.options, filter);
                    EXPECT_EQ(shown(countedPicture(built, window.options, filter)), shown(picture(built)));
                }
            }
        };
        compare("as drawn");
        // Read in the runs of a report that reads one state, each statement stopped at every place, while
        // another PC changes a movement in the middle of the first run: the run that settles takes the
        // sums kept of the products that did not change and reads the others again.
        DBReadRuns::setStepMsForTests(0);
        OtherPc otherPc(dbPath());
        for (const auto& window : windows) {
            for (const auto& f : filters) {
                SCOPED_TRACE(std::string("settled, ") + window.name + ", " + f.name);
                StockMatrixFilter filter;
                filter.nameContains = f.text;
                filter.className = f.className;
                filter.referenceDate = f.date;
                int runs = 0;
                const StockMatrix built = DBReadOneStateOf([&] {
                    StockMatrix m = BuildStockMatrix(window.options, filter);
                    if (++runs == 1)
                        otherPc.exec("UPDATE product_move SET pmove_in_count = pmove_in_count + 1, pmove_out_count = 2"
                                     " WHERE pmove_code = (SELECT MAX(pmove_code) FROM product_move)");
                    return m;
                });
                EXPECT_EQ(2, runs);
                EXPECT_EQ(shown(countedPicture(built, window.options, filter)), shown(picture(built)));
            }
        }
        DBReadRuns::setStepMsForTests(-1);
        // Read as over a slow share, each read lock a second in coming: a statement's time is that of the
        // rows it reads, not the wait for its lock, so each side's sums take a statement, not one each.
        for (const auto& window : windows) {
            SCOPED_TRACE(std::string("slow share, ") + window.name);
            StockMatrixFilter filter;
            filter.className = kAllGoodsClasses;
            const SlowReadLocks slow(1000);
            const StatementRecorder recorded;
            const StockMatrix built = DBReadOneStateOf([&] { return BuildStockMatrix(window.options, filter); });
            EXPECT_EQ(shown(countedPicture(built, window.options, filter)), shown(picture(built)));
            EXPECT_EQ(0, recorded.statements.filter(QStringLiteral(" AND (prod_code, pmove_")).size())
                << "statements that went on after another's last place";
        }
        // Cells whose movements are deleted or moved elsewhere show nothing again, whatever the ledger
        // held there before.
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1 AND pmove_code % 3 = 0"));
        exec(QStringLiteral(
            "UPDATE product_move SET pmove_in_site = 2, pmove_in_client = 7 WHERE pmove_code > 1 AND pmove_code % 5 = 0"));
        exec(QStringLiteral("UPDATE product_move SET pmove_check = '출고' WHERE pmove_code > 1 AND pmove_code % 7 = 0"));
        compare("after deletes and edits");
    }
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
