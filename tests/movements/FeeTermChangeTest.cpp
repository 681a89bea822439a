// The batch change of fee terms over a small ledger: which goods and locations it reaches, the
// quantities it moves (as of the expiry date, by the stock rule), the pairs it writes, its checks in
// order, and a failure in the middle of a run that leaves the ledger as it was.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/FeeTermChange.h"
#include "movements/rules/StockMatrix.h"
#include "movements/rules/StockRule.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using namespace MovementKind;

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

class FeeTermChangeTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_nOfficeCode = 1;
        g_nUserCode = 5;
        siteA = SiteBuilder().name(QStringLiteral("가현장")).insert();
        siteB = SiteBuilder().name(QStringLiteral("나현장")).hidden().insert();
        gap = ClientBuilder().name(QStringLiteral("갑")).insert();
        exec(QStringLiteral("INSERT INTO client (client_code, office_code, client_name) VALUES (7, 1, '창고')"));
        // The depot pair (2, 2) is assigned in every new database.
        for (const auto& [client, site] : {std::pair{gap, siteA}, {gap, siteB}, {qint64(7), qint64(2)}})
            ASSERT_EQ(1, ClientSiteRepo::assign(client, site));

        pipe1 = ProductBuilder().name(QStringLiteral("파이프")).stand(QStringLiteral("50A")).insert();
        pipe2 = ProductBuilder().name(QStringLiteral("파이프")).stand(QStringLiteral("50A")).ordinary().insert();
        pipeBare = ProductBuilder().name(QStringLiteral("파이프")).ordinary().insert();
        pipeElsewhere = ProductBuilder().name(QStringLiteral("파이프")).stand(QStringLiteral("50A")).office(2).insert();
        steelPipe = ProductBuilder().name(QStringLiteral("강관파이프")).stand(QStringLiteral("50A")).ordinary().insert();
        aliased = ProductBuilder().name(QStringLiteral("배관")).alias(QStringLiteral("파이프")).ordinary().insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    void move(const QString& kind, qint64 prod, std::pair<qint64, qint64> from, std::pair<qint64, qint64> to, double outCount,
              double outGrade, double inCount, double inGrade, const QString& dateIn)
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

    /// The ledger the cases share.
    void fillLedger()
    {
        const std::pair none{qint64(1), qint64(1)};
        const std::pair atA{siteA, gap};
        const std::pair atB{siteB, gap};
        move(kIn, pipe1, none, atA, 0, 0, 5, 2, QStringLiteral("2024-06-01"));
        move(kIn, pipe1, none, atA, 0, 0, 3, 0, QStringLiteral("2024-07-05"));  // after the expiry: not moved
        move(kOut, pipe1, atA, none, 1, 0, 0, 0, QStringLiteral("2024-06-10"));
        // A voucher to the depot (2, 2): the stock rule counts what left the site there.
        move(kVoucher, pipe1, atA, {2, 2}, 2, 0, 0, 0, QStringLiteral("2024-06-15"));
        move(kIn, pipe2, none, atA, 0, 0, 0, 3, QStringLiteral("2024-06-01"));  // grade alone
        move(kIn, pipeBare, none, atB, 0, 0, 1, 0, QString());                  // no date: counts
        move(kIn, pipeElsewhere, none, atB, 0, 0, 7, 0, QStringLiteral("2024-06-01"));
        move(kIn, steelPipe, none, atA, 0, 0, 10, 0, QStringLiteral("2024-06-01"));
        move(kIn, aliased, none, atA, 0, 0, 4, 0, QStringLiteral("2024-06-01"));
        move(kIn, pipe1, none, {siteA, qint64(7)}, 0, 0, 9, 0, QStringLiteral("2024-06-01"));  // no client_site pair
    }

    /// The rows the change wrote (after `after`), one line each.
    QStringList written(qint64 after) const
    {
        QStringList lines;
        for (qint64 key = after + 1;; ++key) {
            const std::optional<MovementRow> r = MovementRepo::byKey(key);
            if (!r)
                break;
            const QString place = QStringLiteral("(%1,%2)->(%3,%4)")
                                      .arg(r->pmove_out_site)
                                      .arg(r->pmove_out_client)
                                      .arg(r->pmove_in_site)
                                      .arg(r->pmove_in_client);
            const QString counts = QStringLiteral("out %1/%2 in %3/%4")
                                       .arg(r->pmove_out_count)
                                       .arg(r->pmove_out_quality)
                                       .arg(r->pmove_in_count)
                                       .arg(r->pmove_in_quality);
            lines << QStringList{r->pmove_check, name(r->prod_code), place, counts, r->pmove_date_access, r->pmove_date_in}.join(
                         QLatin1Char(' '))
                         + QLatin1Char('|')
                         + QStringList{QString::number(r->pmove_price_day), QString::number(r->pmove_price_month),
                                       r->pmove_price_md, r->pmove_bigo, QString::number(r->audit.insEmp)}
                               .join(QLatin1Char('|'));
        }
        return lines;
    }
    QString name(qint64 prod) const
    {
        const std::map<qint64, QString> names{{pipe1, QStringLiteral("p1")},        {pipe2, QStringLiteral("p2")},
                                              {pipeBare, QStringLiteral("bare")},   {pipeElsewhere, QStringLiteral("p4")},
                                              {steelPipe, QStringLiteral("steel")}, {aliased, QStringLiteral("alias")}};
        return names.at(prod);
    }
    static qint64 lastKey() { return DBGetValue(QStringLiteral("SELECT MAX(pmove_code) FROM product_move")).toLongLong(); }

    FeeTermChange::Entry entry(const QString& basis = QStringLiteral("월당")) const
    {
        return {QStringLiteral("파이프"), QStringLiteral("2024-06-30"), QStringLiteral("2024-07-01"), basis, 1200, 36000};
    }

    qint64 siteA = 0, siteB = 0, gap = 0;
    qint64 pipe1 = 0, pipe2 = 0, pipeBare = 0, pipeElsewhere = 0, steelPipe = 0, aliased = 0;
};

// Every code of exactly the name, at every location of the matrix holding it as of the expiry date:
// the out-move of its whole stock there, then the in-move back, under the new terms. Goods that only
// contain the name or carry it as alias are left alone; another business place's unit of the same
// name and standard is moved too; a location without a client_site pair is not visited.
TEST_F(FeeTermChangeTest, WritesOnePairPerCodeAndLocationAsOfTheExpiry)
{
    fillLedger();
    const qint64 before = lastKey();
    const auto pair = [](const QString& prod, const QString& at, int c, int g) {
        const QString tail = QStringLiteral("|1200|36000|월당|일당, 월당, 사용료 변경|5");
        return QStringList{
            QStringLiteral("출고 %1 %2->(1,1) out %3/%4 in 0/0 2024-06-30 2024-06-30").arg(prod, at).arg(c).arg(g) + tail,
            QStringLiteral("입고 %1 (1,1)->%2 out 0/0 in %3/%4 2024-07-01 2024-07-01").arg(prod, at).arg(c).arg(g) + tail};
    };
    const QString atA = QStringLiteral("(%1,%2)").arg(siteA).arg(gap);
    const QString atB = QStringLiteral("(%1,%2)").arg(siteB).arg(gap);
    QStringList expected;
    // Column 파이프 without standard, then 파이프 50A; rows by client code, then site code.
    expected << pair(QStringLiteral("bare"), atB, 1, 0);
    expected << pair(QStringLiteral("p1"), QStringLiteral("(2,2)"), 2, 0);  // arrived by voucher
    expected << pair(QStringLiteral("p1"), atA, 2, 2);                      // 5+2 in, 1 out, 2 by voucher
    expected << pair(QStringLiteral("p2"), atA, 0, 3);
    expected << pair(QStringLiteral("p4"), atB, 7, 0);

    const FeeChangeResult result = FeeTermChange::Run(entry());
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(5, result.pairs);
    EXPECT_EQ(expected, written(before));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_move_log")));
    EXPECT_TRUE(testMessages().records().empty());

    // The pairs leave every stock as it was: 5 + 3 in, 1 out, 2 by voucher, and the grade 2.
    double grade = 0;
    EXPECT_EQ(7.0, GetStockQty(StockLocation(SiteCode(siteA), ClientCode(gap)), pipe1, grade));
    EXPECT_EQ(2.0, grade);
}

// The worker keeps its matrix per product from its own read; it must be the batch change's matrix as
// the shared builder makes it for showing: same columns, same rows, same cells as of the date.
TEST_F(FeeTermChangeTest, WorkersMatrixIsTheBatchChangeMatrix)
{
    fillLedger();
    FrmCalculation_4 worker;
    worker.SetFormMode(QStringLiteral("2024-06-30"), QStringLiteral("파이프"));
    worker.Refresh_Sheet();
    StockMatrixFilter filter;
    filter.nameContains = QStringLiteral("파이프");
    filter.officeCode = 1;
    filter.referenceDate = QStringLiteral("2024-06-30");
    const StockMatrix shared = BuildStockMatrix(StockMatrixOptions::batchChange(), filter);
    ASSERT_EQ(shared.columnCount(), int(worker.columns().size()));
    ASSERT_EQ(shared.rowCount(), int(worker.rows().size()));
    ASSERT_EQ(4, shared.columnCount()) << "파이프, 파이프 50A, 강관파이프 50A, 배관 (alias)";
    int stocked = 0;
    for (int c = 0; c < shared.columnCount(); ++c) {
        EXPECT_EQ(shared.columns()[size_t(c)].columnKey(), worker.columns()[size_t(c)].columnKey());
        for (int r = 0; r < shared.rowCount(); ++r) {
            SCOPED_TRACE(QStringLiteral("column %1 row %2").arg(c).arg(r).toStdString());
            EXPECT_EQ(shared.rows()[size_t(r)].at, worker.rows()[size_t(r)].at);
            EXPECT_EQ(shared.cell(r, c), worker.cell(r, c));
            stocked += worker.cell(r, c).value_or(0) > 0;
        }
    }
    EXPECT_EQ(6, stocked);
}

// Another PC saves between the worker's matrix and its change: the change moves the quantities that lie
// at the site when it is written, not those its matrix read. With 10 units there and 5 taken out
// meanwhile it writes "출고 5" and "입고 5" (not 10 and 10, which would leave -5 on the expiry date and the
// new terms on 10 units where 5 lie); with all 10 taken out it writes nothing.
TEST_F(FeeTermChangeTest, AnotherPcsSaveBetweenTheMatrixAndTheChangeIsCounted)
{
    const struct {
        const char* name;
        int takenOut;
        QStringList expected;  // the counts of the pair written, out then in
    } cases[] = {
        {"half taken out", 5, {QStringLiteral("out 5/0 in 0/0"), QStringLiteral("out 0/0 in 5/0")}},
        {"all taken out", 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        move(kIn, pipe1, {1, 1}, {siteA, gap}, 0, 0, 10, 0, QStringLiteral("2024-06-01"));
        const qint64 before = lastKey();
        FrmCalculation_4 worker;
        worker.SetFormMode(QStringLiteral("2024-06-30"), QStringLiteral("파이프"));
        worker.Refresh_Sheet();
        {
            OtherPc other(dbPath());
            other.exec(
                QStringLiteral("INSERT INTO product_move (pmove_check, billm_code, prod_code, pmove_out_site, "
                               "pmove_out_client, pmove_in_site, pmove_in_client, pmove_out_count, pmove_out_quality, "
                               "pmove_in_count, pmove_in_quality, pmove_date_access, pmove_date_in) VALUES ('출고', 1, %1, "
                               "%2, %3, 1, 1, %4, 0, 0, 0, '2024-06-20', '2024-06-20')")
                    .arg(pipe1)
                    .arg(siteA)
                    .arg(gap)
                    .arg(c.takenOut)
                    .toUtf8()
                    .constData());
        }
        const qint64 othersSave = before + 1;
        const FeeChangeResult result =
            worker.ExecuteChange(QStringLiteral("2024-06-30"), QStringLiteral("2024-07-01"), 1200, 36000, QStringLiteral("월당"));
        EXPECT_TRUE(result.saved);
        QStringList counts;
        for (const QString& line : written(othersSave))
            counts << line.section(QLatin1Char(' '), 3, 6);
        EXPECT_EQ(c.expected, counts);
        double grade = 0;
        EXPECT_EQ(10.0 - c.takenOut, GetStockQty(StockLocation(SiteCode(siteA), ClientCode(gap)), pipe1, grade));
    }
}

TEST_F(FeeTermChangeTest, FeesAsTypedWhateverTheBasisAndNothingWithoutStock)
{
    move(kIn, pipe1, {1, 1}, {siteA, gap}, 0, 0, 2, 0, QStringLiteral("2024-06-01"));
    FeeTermChange::Entry noFees = entry(QStringLiteral("미적용"));
    noFees.priceDay = 0;
    noFees.priceMonth = 0;
    const qint64 before = lastKey();
    EXPECT_TRUE(FeeTermChange::Run(noFees).saved);
    const QStringList rows = written(before);
    ASSERT_EQ(2, rows.size());
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|0|0|미적용|일당, 월당, 사용료 변경|5"))) << rows[0].toStdString();

    // All of it gone before the expiry: nothing to change, nothing written, no message.
    move(kOut, pipe1, {siteA, gap}, {1, 1}, 2, 0, 0, 0, QStringLiteral("2024-06-02"));
    const qint64 after = lastKey();
    const FeeChangeResult none = FeeTermChange::Run(entry());
    EXPECT_TRUE(none.saved);
    EXPECT_EQ(0, none.pairs);
    EXPECT_EQ(after, lastKey());
    EXPECT_TRUE(testMessages().records().empty());
}

// A statement refused or writing nothing in the middle of the run undoes every pair written before it.
TEST_F(FeeTermChangeTest, AFailureInTheMiddleLeavesTheLedgerAsItWas)
{
    struct Case {
        const char* name;
        const char* action;
        QStringList messages;
    };
    const Case cases[] = {
        {"refused", "RAISE(ABORT, 'disk full')", {QStringLiteral("Error"), kSaveFailed}},
        {"wrote nothing", "RAISE(IGNORE)", {kSaveFailed}},
    };
    fillLedger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        // The in-move of the fourth pair (p2 at site A) fails.
        exec(QStringLiteral(
                 "CREATE TRIGGER fail_p2 BEFORE INSERT ON product_move WHEN NEW.prod_code = %1 AND NEW.pmove_check = '입고'"
                 " AND NEW.pmove_out_site = 1 AND NEW.pmove_bigo = '일당, 월당, 사용료 변경' BEGIN SELECT %2; END")
                 .arg(pipe2)
                 .arg(QString::fromLatin1(c.action)));
        const qint64 before = lastKey();
        const qint32 rows = DBGetCount(QStringLiteral("product_move"));
        const FeeChangeResult result = FeeTermChange::Run(entry());
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(rows, DBGetCount(QStringLiteral("product_move")));
        EXPECT_EQ(QStringList(), written(before));
        const QStringList shown = testMessages().boxTexts();
        ASSERT_EQ(c.messages.size(), shown.size()) << shown.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(c.messages[i])) << shown[i].toStdString();
        exec(QStringLiteral("DROP TRIGGER fail_p2"));
    }
}

struct CheckCase {
    const char* name;
    QString goods;
    QString dateEnd;
    QString dateStart;
    QString basis;
    QString message;  // empty: passes
};

TEST_F(FeeTermChangeTest, ChecksInOrder)
{
    const QString gapText = QStringLiteral("만료일자와 시작일자의 간격이 1일을 초과할 수 없습니다.");
    const QString orderText = QStringLiteral("만료일자와 시작일자가 정상적으로 입력되지 않았습니다.");
    const QString p = QStringLiteral("파이프");
    const QString m = QStringLiteral("월당");
    ProductBuilder().name(QStringLiteral("자갈")).office(2).insert();
    const CheckCase cases[] = {
        {"a name only contained in others",
         QStringLiteral("파이"),
         {},
         {},
         {},
         QStringLiteral("검색된 물품명이 존재하지 않습니다.")},
        {"a wildcard is no pattern", QStringLiteral("파이_"), {}, {}, {}, QStringLiteral("검색된 물품명이 존재하지 않습니다.")},
        {"no expiry", p, {}, QStringLiteral("2009-07-01"), m, QStringLiteral("만료일자가 입력되지 않았습니다.")},
        {"no start", p, QStringLiteral("2009-06-30"), {}, m, QStringLiteral("시작일자가 입력되지 않았습니다.")},
        {"same day", p, QStringLiteral("2009-06-30"), QStringLiteral("2009-06-30"), m, orderText},
        {"start before expiry", p, QStringLiteral("2009-07-01"), QStringLiteral("2009-06-30"), m, orderText},
        {"two days", p, QStringLiteral("2009-06-30"), QStringLiteral("2009-07-02"), m, gapText},
        {"over a leap day", p, QStringLiteral("2008-02-28"), QStringLiteral("2008-03-01"), m, gapText},
        {"no basis",
         p,
         QStringLiteral("2009-06-30"),
         QStringLiteral("2009-07-01"),
         {},
         QStringLiteral("사용료 적용이 선택되지 않았습니다.")},
        {"next day", p, QStringLiteral("2009-06-30"), QStringLiteral("2009-07-01"), m, {}},
        {"over the year", p, QStringLiteral("2009-12-31"), QStringLiteral("2010-01-01"), m, {}},
        {"onto a leap day", p, QStringLiteral("2008-02-28"), QStringLiteral("2008-02-29"), m, {}},
        {"a name of another business place",
         QStringLiteral("자갈"),
         QStringLiteral("2009-06-30"),
         QStringLiteral("2009-07-01"),
         m,
         {}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        const std::optional<FeeTermChange::CheckFailure> failure =
            FeeTermChange::CheckEntry({c.goods, c.dateEnd, c.dateStart, c.basis, 0, 0});
        EXPECT_EQ(c.message, failure ? failure->message : QString());
        EXPECT_EQ(c.message.isEmpty() ? QStringList() : QStringList{c.message}, testMessages().boxTexts());
        if (failure) {
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        }
    }
}

}  // namespace
