// The usage-fee collection statement per company "업체별 사용료 징구내역서": lines only for amounts above 0,
// a subtotal only after a location with lines, the grand total last, the merged firm and site names, the
// empty cases and a failing calculator.
#include <QDialog>

#include "ReportsFixture.h"
#include "calc/rows/SettlementRow.h"
#include "core/AppError.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "reports/rules/CompanyFeeStatement.h"
#include "reports/windows/FrmReport_6.h"
#include "support/ScriptedMessageService.h"
#include "support/WindowLook.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "support/fakes/FakeUsageFeeStatement.h"

namespace {

using Script = FakeUsageFeeStatement::Script;

// The fee is optional, so std::nullopt makes a row without a fee, apart from a fee of 0. The class
// name and the "일당" price unit are fixed here and show up in none of the expected cells.
SettlementRow line(const QString& name, double count, double perDay, std::optional<double> fee)
{
    SettlementRow r;
    r.prod_classname = QStringLiteral("자 재");
    r.prod_name = name;
    r.prod_stand = QStringLiteral("규격");
    r.quantity = count;
    r.pmove_price_day = perDay;
    r.pmove_price_md = QStringLiteral("일당");
    r.fee_amount = fee;
    return r;
}

// Each test assigns clients to sites, fills the shared script and drives the window by keys. F5
// runs the report and F7 prints it.
class CompanyFeeStatementTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // The clock must stand before the window opens: the first test expects month 3 in its
        // calculator calls, which comes from this date.
        Clock::setNow(QDateTime(QDate(2011, 3, 20), QTime(10, 0)));
        // Seoul is inserted before Busan although Busan sorts first by name, so rows in order of
        // insertion would fail the order checks below.
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        busan = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        samsung = ClientBuilder().name(QStringLiteral("삼성물산")).insert();
        nobody = ClientBuilder().name(QStringLiteral("거래처 X")).insert();
        // The window's calculator and the test share this one script, so a test may still change
        // it after opening the window. It must exist before openReport().
        script = std::make_shared<Script>();
    }
    FrmReport_6& openReport() { return open(new FrmReport_6(FakeUsageFeeStatement::factory(script))); }
    // Reads the hidden columns too, because the client and site numbers stand there. Columns and
    // rows count from 1; row 0 is the header.
    static QStringList rowTexts(FrmReport_6& r, int row)
    {
        QStringList texts;
        for (int c = 1; c <= r.spList().MaxCols(); ++c)
            texts << r.spList().sheet().text(c, row);
        return texts;
    }

    qint64 seoul = 0, busan = 0, daehan = 0, samsung = 0, nobody = 0;
    std::shared_ptr<Script> script;
};

TEST_F(CompanyFeeStatementTest, LinesAboveZeroWithASubtotalPerLocationAndTheGrandTotalLast)
{
    // Five locations are assigned but only three reach the calculator.
    for (auto [client, site] : {std::pair{daehan, seoul}, {daehan, busan}, {samsung, seoul}, {nobody, seoul}, {qint64(2), seoul}})
        ASSERT_EQ(1, ClientSiteRepo::assign(client, site));
    script->rowsFor = [this](const FakeUsageFeeStatement::Call& call) -> std::vector<SettlementRow> {
        // The test for both client and site must come before the wider one for the client alone,
        // or Busan would get Seoul's rows.
        if (call.client == daehan && call.site == busan)
            return {line(QStringLiteral("강관"), 10, 100, 30000), line(QStringLiteral("반납분"), 2, 100, 0),
                    line(QStringLiteral("클램프"), 4, 50.5, 6060.5)};
        // One row without a fee and one of 5000000000, which does not fit in 32 bits; only the
        // second may give a line.
        if (call.client == daehan)
            return {line(QStringLiteral("발판"), 3, 0, std::nullopt), line(QStringLiteral("비계"), 1, 1000, 5000000000.0)};
        // A negative fee gives no line, so this location gets no subtotal either, though the
        // calculator was asked for it.
        return {line(QStringLiteral("음수"), 1, 10, -300)};  // 삼성물산: nothing above 0
    };
    FrmReport_6& r = openReport();
    press(r, Qt::Key_F5);

    const QString d = QString::number(daehan), s = QString::number(seoul), b = QString::number(busan);
    // Busan's subtotal is 30000 + 6060.5 = 36060.5, and the grand total adds Seoul's 5000000000 to
    // make 5000036060.5. The fee is column 10.
    const QStringList expected[] = {
        {d, "대한건설", b, "부산 현장", "강관", "규격", "", "10", "100", "30000", ""},
        {d, "대한건설", b, "부산 현장", "클램프", "규격", "", "4", "50.5", "6060.5", ""},
        {"소  계", "대한건설", "소  계", "소  계", "", "", "", "", "", "36060.5", ""},
        {d, "대한건설", s, "서울 현장", "비계", "규격", "", "1", "1000", "5000000000", ""},
        {"소  계", "대한건설", "소  계", "소  계", "", "", "", "", "", "5000000000", ""},
        {"업체별 사용료 총계", "", "", "", "", "", "", "", "", "5000036060.5", ""},
    };
    ASSERT_EQ(6, r.spList().MaxRows());
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(expected[row - 1], rowTexts(r, row)) << "row " << row;
    // Locations by firm name, then site; "거래처 X" and the depot's client are left out.
    ASSERT_EQ(3u, script->calls.size());
    EXPECT_EQ(busan, script->calls[0].site);
    EXPECT_EQ(seoul, script->calls[1].site);
    EXPECT_EQ(samsung, script->calls[2].client);
    // The class filter, the switch and the month must be the same for every location.
    for (const auto& call : script->calls) {
        EXPECT_EQ(QStringLiteral("모두보기"), call.classFilter);
        EXPECT_FALSE(call.bSum);
        EXPECT_EQ(3, call.month);
    }
    // Pending events run before the spans are read. Spans and hidden columns count from 0, so
    // column 1 here is column 2 of the sheet.
    QCoreApplication::processEvents();
    // Two lines and a subtotal for Busan plus one line and a subtotal for Seoul make 5 rows.
    EXPECT_EQ(5, r.spList().rowSpan(0, 1)) << "the firm's name once over both of its locations";
    EXPECT_EQ(2, r.spList().rowSpan(0, 3)) << "the site's name over its lines";
    EXPECT_EQ(4, r.spList().columnSpan(5, 0)) << "the grand total's label over columns 1 to 4";
    EXPECT_TRUE(r.spList().isColumnHidden(0));
    EXPECT_TRUE(r.spList().isColumnHidden(2));
    EXPECT_TRUE(testMessages().records().empty());
    WindowLook::grab(r, QStringLiteral("company-fee-statement"));
}

TEST_F(CompanyFeeStatementTest, TwoFirmsOfOneNameStandUnderOneMergedName)
{
    // The twin has the same name but a number of its own, and its site in Busan puts it ahead of
    // the firm inserted first.
    const qint64 twin = ClientBuilder().name(QStringLiteral("대한건설")).insert();
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    ASSERT_EQ(1, ClientSiteRepo::assign(twin, busan));
    // These rows serve both locations, so the grand total is 2 × 3000 = 6000 in row 5.
    script->monthRows = {line(QStringLiteral("강관"), 1, 100, 3000)};
    FrmReport_6& r = openReport();
    press(r, Qt::Key_F5);
    ASSERT_EQ(5, r.spList().MaxRows());
    EXPECT_EQ(QString::number(twin), r.spList().sheet().text(1, 1)) << "by firm name, then site name";
    EXPECT_EQ(QString::number(daehan), r.spList().sheet().text(1, 3));
    QCoreApplication::processEvents();
    // The name runs over both firms' lines and subtotals, 4 rows, and stops before the grand
    // total.
    EXPECT_EQ(4, r.spList().rowSpan(0, 1));
    EXPECT_EQ(QStringLiteral("6000"), r.spList().sheet().text(10, 5));
}

TEST_F(CompanyFeeStatementTest, NothingChargedLeavesOnlyTheGrandTotalAndNoLocationAMessage)
{
    FrmReport_6& r = openReport();
    EXPECT_EQ(0, r.spList().MaxRows()) << "no query at opening";
    press(r, Qt::Key_F5);
    EXPECT_EQ(0, r.spList().MaxRows());
    EXPECT_EQ(QStringList{FrmReport_6::noResultText()}, testMessages().floatTexts());

    // With a location but no fee above 0 the run still ends in a total row of 0; only a run
    // without locations leaves the grid empty and shows the message.
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    script->monthRows = {line(QStringLiteral("강관"), 1, 100, 0)};
    press(r, Qt::Key_F5);
    ASSERT_EQ(1, r.spList().MaxRows());
    EXPECT_EQ(QStringLiteral("업체별 사용료 총계"), r.spList().sheet().text(1, 1));
    EXPECT_EQ(QStringLiteral("0"), r.spList().sheet().text(10, 1));
}

TEST_F(CompanyFeeStatementTest, AFailingCalculatorRunShowsOnceAndLeavesNothingToPrint)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
    // With a second location assigned, a run that went on after the first failure could show its
    // message twice.
    ASSERT_EQ(1, ClientSiteRepo::assign(daehan, busan));
    script->failure = AppError(3078, QStringLiteral("no such table: product_move"));
    FrmReport_6& r = openReport();
    press(r, Qt::Key_F5);
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(1, script->refreshes);
    EXPECT_EQ(0, r.spList().MaxRows());
    // An empty grid must not reach the preview, so F7 records no call.
    press(r, Qt::Key_F7);
    EXPECT_TRUE(previewCalls().isEmpty());
}

}  // namespace
