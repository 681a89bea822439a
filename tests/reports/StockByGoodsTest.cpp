// The stock report "재고 현황 - 물품": the reference date, goods columns by name and standard with merged
// names, the voucher rule between a site and the depot, the totals and the hidden (2, 2) row, the
// literal name filter, the empty cases and a failing read.
#include <QComboBox>

#include "ReportsFixture.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/windows/StockMatrixSheet.h"
#include "reports/windows/FrmReport_3.h"
#include "support/ScriptedMessageService.h"
#include "support/TextShownWhole.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

constexpr int kHeader1 = Spread::kHeader;
constexpr int kHeader2 = Spread::kHeader + 1;

// Fixture for the tests of one stock matrix, where a row is a pair of site and client and a goods
// column is a name with its standard. SetUp inserts the places, goods and movements and only then
// opens the report, so a test just sets the filters with query() and reads cells. Tests find rows
// and columns through rowOf() and colOf() rather than by fixed positions. The expected numbers
// below are sums over the movements in SetUp, so a changed or added movement there shifts them.
class StockByGoodsTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        // Inserted by hand because the tests address this client by its fixed code 7; together
        // with site 2 it forms the depot row (2, 7).
        exec(QStringLiteral("INSERT INTO client (client_code, office_code, client_name) VALUES (7, 1, '창고')"));
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        ASSERT_TRUE(ClientSiteRepo::isAssigned(2, 2)) << "every new database assigns the depot's client to the depot";
        ASSERT_EQ(1, ClientSiteRepo::assign(7, 2));

        const qint64 pipe48 = goods(QStringLiteral("강관"), QStringLiteral("48"));
        // A second product with the same name and standard as pipe48. The two must share one
        // column, in which their counts add up.
        const qint64 pipe48Too = goods(QStringLiteral("강관"), QStringLiteral("48"));
        const qint64 pipe50 = goods(QStringLiteral("강관"), QStringLiteral("50"));
        // No movement uses this product, yet its column with an empty standard is still expected.
        const qint64 pipeBare = goods(QStringLiteral("강관"), QString());
        // Belongs to office 2 but shares name and standard with pipe48, so its stock is expected
        // in the 강관 48 column.
        const qint64 elsewhere = ProductBuilder().name(QStringLiteral("강관")).stand(QStringLiteral("48")).office(2).insert();
        // Also of office 2, but without a namesake among the goods of this place: its 9 pieces
        // must not bring up a column.
        const qint64 lonely = ProductBuilder().name(QStringLiteral("합판")).stand(QStringLiteral("A")).office(2).insert();
        const qint64 fifty = goods(QStringLiteral("비계 50%"), QStringLiteral("A"));
        // Has no movement and serves as the near miss for the name filter: a "50%" read as a
        // pattern would match "비계 500" as well.
        goods(QStringLiteral("비계 500"), QStringLiteral("A"));

        move(pipe48, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 10, 0, QStringLiteral("2011-03-01"));
        // Dated exactly on the reference date of the main test, which proves that the day itself
        // is included: 13 the day before, 9 on the day.
        move(pipe48, QStringLiteral("출고"), here(), {1, 1}, 4, 0, 0, 0, QStringLiteral("2011-03-31"));
        // An empty date makes this piece count on whichever reference date is asked for, even one
        // before all the dated movements.
        move(pipe48Too, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 1, 0, QString());
        move(pipe48, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 0, 3, QStringLiteral("2011-03-02"));  // second count alone
        move(elsewhere, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 2, 0, QStringLiteral("2011-03-01"));
        move(lonely, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 9, 0, QStringLiteral("2011-03-01"));
        // Out and in counts differ on purpose, so the test can tell that the sending row loses the
        // out count (5) and the receiving row gains the in count (4).
        move(pipe50, QStringLiteral("전표"), here(), {2, 7}, 5, 0, 4, 0, QStringLiteral("2011-03-05"));
        move(pipe50, QStringLiteral("입고"), {1, 1}, {2, 2}, 0, 0, 2, 0, QStringLiteral("2011-03-05"));
        move(fifty, QStringLiteral("입고"), {1, 1}, here(), 0, 0, 1, 0, QStringLiteral("2011-03-01"));
        (void)pipeBare;
        report = &open(new FrmReport_3);
    }

    qint64 goods(const QString& name, const QString& stand)
    {
        return ProductBuilder().name(name).stand(stand).ordinary().className(QStringLiteral("자 재")).insert();
    }
    std::pair<qint64, qint64> here() const { return {seoul, daehan}; }
    // The four numbers are the out count, its second count, the in count and its second count. A
    // plain receipt leaves the first two at 0, a stock-out the last two.
    void move(qint64 prod, const QString& kind, std::pair<qint64, qint64> from, std::pair<qint64, qint64> to, double outCount,
              double outGrade, double inCount, double inGrade, const QString& date)
    {
        MovementBuilder(prod)
            .kind(kind)
            .from(from.first, from.second)
            .to(to.first, to.second)
            .counts(outCount, outGrade, inCount, inGrade)
            .dateIn(date)
            .insert();
    }

    /// Sets the filters as a user does and queries by F5.
    void query(const QString& date, const QString& name = QString())
    {
        auto* box = report->findChild<DUDateAdv*>(QStringLiteral("mbDate"));
        box->setText(date);
        report->findChild<DUText*>(QStringLiteral("txtInput"))->setText(name);
        press(*report, Qt::Key_F5);
    }
    SpreadGrid& grid() const { return report->spList(); }
    QString text(int col, int row) const
    {
        QString value;
        grid().GetText(col, row, value);
        return value;
    }
    // Gives the 1-based row of a location, or -1. Rows for which LocationOfRow has no answer are
    // passed over, so callers should check the result before reading cells with it.
    int rowOf(qint64 site, qint64 client) const
    {
        for (int r = 1; r <= grid().MaxRows(); ++r) {
            const auto at = StockMatrixSheet::LocationOfRow(grid(), r);
            if (at && at->site() == site && at->client() == client)
                return r;
        }
        return -1;
    }
    // Returns the first row with this label in column 4, so it suits only labels that occur once.
    // "중기사업소" is both a client name and a total, which is why the matrix test takes the totals by
    // position.
    int rowLabelled(const QString& label) const
    {
        for (int r = 1; r <= grid().MaxRows(); ++r) {
            if (grid().sheet().text(4, r) == label)
                return r;
        }
        return -1;
    }
    // Matches the group behind the column, not the header text: an empty standard is found with an
    // empty string although its header cell holds a single blank.
    int colOf(const QString& name, const QString& stand) const
    {
        for (int c = StockMatrixSheet::kFirstGoodsCol; c <= grid().MaxCols(); ++c) {
            const auto group = StockMatrixSheet::GroupOfColumn(grid(), c);
            if (group && group->name == name && group->stand == stand)
                return c;
        }
        return -1;
    }
    // Reads the header cell of each goods column, so a name merged over three columns comes back
    // three times.
    QStringList goodsHeaders(int headerRow) const
    {
        QStringList texts;
        for (int c = StockMatrixSheet::kFirstGoodsCol; c <= grid().MaxCols(); ++c)
            texts << grid().sheet().text(c, headerRow);
        return texts;
    }

    FrmReport_3* report = nullptr;
    // Codes given by the builders; here() is meaningful only once SetUp has filled both.
    qint64 seoul = 0, daehan = 0;
};

TEST_F(StockByGoodsTest, OpensEmptyOnTodayAndTheClassesOfThePlace)
{
    // The clock is set before a new report is opened because the one from SetUp was already open
    // by then and could not show this date.
    Clock::setNow(QDateTime(QDate(2011, 3, 20), QTime(9, 0)));
    FrmReport_3& fresh = open(new FrmReport_3);
    EXPECT_EQ(QStringLiteral("2011-03-20"), fresh.findChild<DUDateAdv*>(QStringLiteral("mbDate"))->Text());
    auto* classes = fresh.findChild<QComboBox*>(QStringLiteral("cmbSelect"));
    EXPECT_EQ(QStringLiteral("모두보기"), classes->currentText());
    EXPECT_EQ(2, classes->count()) << "모두보기 and 자 재; the other place's goods have no class of their own";
    EXPECT_EQ(0, fresh.spList().MaxRows());
    EXPECT_TRUE(fresh.spList().isColumnHidden(0)) << "site code";
    EXPECT_TRUE(fresh.spList().isColumnHidden(2)) << "client code";
    WindowLook::expectNothingCutOff(fresh);
}

TEST_F(StockByGoodsTest, TheReferenceDateShowsWhole)
{
    TextShownWhole::expectDatesShownWhole(open(new FrmReport_3), QStringLiteral("FrmReport_3"));
}

TEST_F(StockByGoodsTest, TheMatrixOnAReferenceDate)
{
    query(QStringLiteral("2011-03-31"));
    // One column per name and standard of this place, the three 강관 under one merged name cell.
    EXPECT_EQ(QStringList({"강관", "강관", "강관", "비계 50%", "비계 500"}), goodsHeaders(kHeader1));
    EXPECT_EQ(QStringList({" ", "48", "50", "A", "A"}), goodsHeaders(kHeader2));
    EXPECT_EQ(-1, colOf(QStringLiteral("합판"), QStringLiteral("A"))) << "no namesake here";

    const int site = rowOf(seoul, daehan);
    const int depot = rowOf(2, 7);
    const int hidden = rowOf(2, 2);
    // The client 2 is named "중기사업소" too: the totals are the last three rows.
    const int siteTotal = grid().MaxRows() - 2;
    const int depotTotal = grid().MaxRows() - 1;
    const int grandTotal = grid().MaxRows();
    // These checks stop the test when a row is missing, so the reads below do not run with row -1.
    ASSERT_GT(site, 0);
    ASSERT_GT(depot, 0);
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(
        QStringList({"현 장 계", "중기사업소", "합    계"}),
        QStringList({grid().sheet().text(4, siteTotal), grid().sheet().text(4, depotTotal), grid().sheet().text(4, grandTotal)}));

    const struct {
        const char* name;
        int row;
        const char* stand;
        const char* shown;
    } cells[] = {
        // 10 in, 4 out on the reference date, 1 without a date, 2 from the namesake of the other
        // place; the second count alone changes nothing.
        {"site 강관 48", site, "48", "9"},
        // A voucher from the site to (2, 7), out 5 and in 4: the site loses 5, the depot gains 4.
        {"site 강관 50", site, "50", "-5"},
        {"depot 강관 50", depot, "50", "4"},
        {"(2, 2) 강관 50", hidden, "50", "2"},
        {"nothing reaches", depot, "48", ""},
        {"empty standard", site, "", ""},
        // Totals: (2, 2) counts on site; 0 shows empty.
        {"site total 50", siteTotal, "50", "-3"},
        {"depot total 50", depotTotal, "50", "4"},
        {"grand total 50", grandTotal, "50", "1"},
        {"grand total 48", grandTotal, "48", "9"},
        {"total of nothing", grandTotal, "", ""},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QString::fromUtf8(c.shown), text(colOf(QStringLiteral("강관"), QString::fromUtf8(c.stand)), c.row));
    }
    // The (2, 2) row hidden and left out of the numbering, the totals numbered.
    EXPECT_TRUE(grid().isRowHidden(hidden - 1));
    QStringList numbers;
    for (int r = 1; r <= grid().MaxRows(); ++r)
        numbers << grid().sheet().text(0, r);
    QStringList expected;
    // The counter stands still on the hidden row: if that were row 3, the headers would read 1, 2,
    // empty, 3.
    for (int r = 1, n = 0; r <= grid().MaxRows(); ++r)
        expected << (r == hidden ? QString() : QString::number(++n));
    EXPECT_EQ(expected, numbers);
    // BackColor() answers for the current cell, so column and row are set first.
    grid().setCol(colOf(QStringLiteral("강관"), QStringLiteral("50")));
    grid().setRow(siteTotal);
    EXPECT_EQ(StockMatrixSheet::kTotalRowColor, grid().BackColor());
    WindowLook::grab(*report, QStringLiteral("stock-by-goods"));

    // The day before, the stock-out has not happened.
    query(QStringLiteral("2011-03-30"));
    // 10 received, 1 without a date and 2 from the namesake make 13; the 4 leave only on the 31st.
    EXPECT_EQ(QStringLiteral("13"), text(colOf(QStringLiteral("강관"), QStringLiteral("48")), rowOf(seoul, daehan)));
    // Before everything dated, only the movement without a date counts.
    query(QStringLiteral("2011-02-01"));
    EXPECT_EQ(QStringLiteral("1"), text(colOf(QStringLiteral("강관"), QStringLiteral("48")), rowOf(seoul, daehan)));
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StockByGoodsTest, TheNameFilterIsLiteralAndAnEmptyResultKeepsTheTotals)
{
    // The three cases are one match with a literal percent sign, two matches on a shared part of
    // the name, and no match, where the goods columns vanish but the grand total row stays.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {{"50%", {"비계 50%"}}, {"비계", {"비계 50%", "비계 500"}}, {"없는", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        query(QStringLiteral("2011-03-31"), QString::fromUtf8(c.text));
        EXPECT_EQ(c.names, goodsHeaders(kHeader1));
        EXPECT_GT(rowLabelled(QStringLiteral("합    계")), 0);
    }
    EXPECT_TRUE(testMessages().floatTexts().isEmpty()) << "no goods column is no message";

    // No location at all: the floating message, the goods columns and the three totals numbered 1 to 3.
    exec(QStringLiteral("DELETE FROM client_site"));
    query(QStringLiteral("2011-03-31"));
    EXPECT_EQ(QStringList({FrmReport_3::noResultText()}), testMessages().floatTexts());
    // With no locations left, the totals move up to rows 1 to 3, so the site total is read from
    // row 1. The five goods columns remain, since they do not depend on the assignments.
    ASSERT_EQ(3, grid().MaxRows());
    EXPECT_EQ(QStringLiteral("현 장 계"), grid().sheet().text(4, 1));
    EXPECT_EQ(5, goodsHeaders(kHeader1).size());
}

TEST_F(StockByGoodsTest, AFailingStockReadLeavesNoMatrixAndNothingToPrint)
{
    query(QStringLiteral("2011-03-31"));
    // More than the three totals proves that location rows were on the grid, so the zero rows
    // after the failure show that they were cleared.
    ASSERT_GT(grid().MaxRows(), 3);
    // Only the movements become unreadable; goods and assignments can still be read, so the run
    // fails at the stock itself.
    exec(QStringLiteral("ALTER TABLE product_move RENAME TO product_move_gone"));
    press(*report, Qt::Key_F5);
    ASSERT_EQ(1u, testMessages().records().size()) << "the database message once";
    EXPECT_EQ(QStringLiteral("Query"), testMessages().lastBox().title);
    EXPECT_EQ(0, grid().MaxRows()) << "no location rows without their stock";
    EXPECT_TRUE(report->lastRunFailed());
    press(*report, Qt::Key_F7);
    EXPECT_TRUE(previewCalls().isEmpty());
}

}  // namespace
