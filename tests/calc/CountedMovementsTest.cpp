// Which rows of the ledger are movements: every row but the built-in row 1. A row under a key below 1,
// which only another tool writes, counts alike in the stock (the matrix's read and the stock kept beside
// the ledger) and in the fees (from the ledger and from the states a run keeps); the built-in row counts
// in neither, whatever it holds.
#include <gtest/gtest.h>

#include "SettlementFixture.h"
#include "calc/rules/FeeStateCheck.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/SharedFeeSpans.h"
#include "db/modMDB_Func.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rules/StockRule.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

class CountedMovementsTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        SharedFeeSpans::setThreads(1);
        prod = goods(QStringLiteral("굴삭기"), QStringLiteral("중장비"));
    }
    void TearDown() override
    {
        SharedFeeSpans::setThreads(0);
        SettlementFixture::TearDown();
    }

    /// The goods' stock at the site as the stock matrix reads it.
    double matrixStock() const
    {
        double stock = 0;
        StockMatrixRepo::readStockParts(StockMatrixFilter{}, kVoucherDepot,
                                        [this, &stock](const StockMatrixRepo::StockPart& part) {
                                            if (part.prodCode == prod && part.at == kSite)
                                                stock += part.count;
                                        });
        return stock;
    }

    /// The goods' fee in June 2024, through a shared read that starts from the kept states when there are.
    double juneFee() const
    {
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"));
        fees.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        EXPECT_TRUE(fees.Refresh_Sheet());
        return fees.GetTotal(prod);
    }

    qint64 prod = 0;
};

TEST_F(CountedMovementsTest, ARowUnderAKeyBelowOneCountsInStockAndInFeesAlike)
{
    // Five units brought to the site in 2023 at 1,000 a month each: June 2024 earns 5,000.
    const QString stockIn =
        QStringLiteral("pmove_check = '입고', prod_code = ?, pmove_out_site = 1, pmove_out_client = 1, pmove_in_site = ?,"
                       " pmove_in_client = ?, pmove_in_count = 5, pmove_price_md = '월당', pmove_price_month = 1000,"
                       " pmove_date_in = '2023-03-02'");
    const QVariantList values{prod, kSite.site(), kSite.client()};
    const struct {
        const char* name;
        qint64 key;
        bool counts;
    } cases[] = {
        {"a key of 0", 0, true},
        {"a negative key", -7, true},
        {"the built-in row", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.key != 1)
            exec(QStringLiteral("INSERT INTO product_move (pmove_code) VALUES (?)"), {c.key});
        exec(QStringLiteral("UPDATE product_move SET ") + stockIn + QStringLiteral(" WHERE pmove_code = ?"),
             values + QVariantList{c.key});
        exec(QStringLiteral("DELETE FROM product_fee_state"));

        EXPECT_EQ(c.counts ? 5.0 : 0.0, matrixStock());
        // The first run counts from the ledger and keeps its states, the second starts from them.
        EXPECT_EQ(c.counts ? 5000.0 : 0.0, juneFee());
        EXPECT_EQ(c.counts ? 5000.0 : 0.0, juneFee());
        EXPECT_GT(DBGetCount(QStringLiteral("product_fee_state")), 0);
        const StockBalanceCheckResult check = CheckFeeStates(false);
        EXPECT_TRUE(check.equal()) << qPrintable(check.differences.join(QLatin1Char('\n')) + check.failure);
        // The stock kept beside the ledger reads every row: the built-in one too, which holds no real goods.
        if (c.counts) {
            double grade = 0;
            EXPECT_EQ(5.0, GetStockQty(kSite, prod, grade));
        }
        exec(QStringLiteral("UPDATE product_move SET pmove_check = '', prod_code = 1, pmove_in_site = 1, pmove_in_client = 1,"
                            " pmove_in_count = 0 WHERE pmove_code = ?"),
             {c.key});
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code = ? AND pmove_code <> 1"), {c.key});
    }
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
