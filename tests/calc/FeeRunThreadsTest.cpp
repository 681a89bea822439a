// How many threads a fee run works on: as many as the machine has processors, but never more than a few,
// however many it has (each thread holds the moves, spans and fees of the goods it works on, so that a
// run's memory follows its threads); the run from the first moves (passes over the ledger) and the run
// from the kept states alike, each giving what the run on one thread gives.
#include <gtest/gtest.h>

#include "SettlementFixture.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/SharedFeeSpans.h"
#include "db/DBTransaction.h"
#include "db/ReadSnapshot.h"
#include "db/modMDB_Func.h"

namespace {

class FeeRunThreadsTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // Enough goods for more parts of the work than any run takes threads.
        const Terms monthly{QStringLiteral("월당"), 1000.5, 0, {}};
        DBTransaction transaction;
        for (int g = 0; g < 400; ++g) {
            const qint64 prod = goods(QStringLiteral("물품 %1").arg(g), QStringLiteral("자 재"));
            stockIn(prod, kSite, QStringLiteral("2009-0%1-1%2").arg(1 + g % 9).arg(g % 10), 1 + g % 3, monthly);
            if (g % 4 == 0)
                stockOut(prod, kSite, QStringLiteral("2010-0%1-05").arg(1 + g % 9), 1);
        }
        transaction.commit();
    }
    void TearDown() override
    {
        SharedFeeSpans::setProcessors(0);
        SettlementFixture::TearDown();
    }

    /// The fees of 2010 through a shared read, with the read connections its threads took.
    struct Run {
        double fees = 0;
        int connections = 0;
    };
    Run run()
    {
        ReadSnapshot::takenAtOnce();
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
        fees.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        EXPECT_TRUE(fees.Refresh_Sheet());
        return {fees.GetTotal_Sum(), ReadSnapshot::takenAtOnce()};
    }
};

TEST_F(FeeRunThreadsTest, ARunWorksOnTheProcessorsButNeverOnMoreThanAFewThreads)
{
    SharedFeeSpans::setProcessors(1);
    exec(QStringLiteral("DELETE FROM product_fee_state"));
    const Run alone = run();
    ASSERT_EQ(0, alone.connections) << "one processor: the run reads on the program's connection";
    ASSERT_GT(alone.fees, 0);
    const struct {
        int processors;
        int threads;
    } cases[] = {{2, 2}, {3, 3}, {4, 4}, {8, 4}, {64, 4}, {1024, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        SharedFeeSpans::setProcessors(c.processors);
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        const Run fromFirstMoves = run();
        EXPECT_EQ(c.threads, fromFirstMoves.connections) << "from the first moves";
        EXPECT_EQ(alone.fees, fromFirstMoves.fees);
        ASSERT_GT(DBGetCount(QStringLiteral("product_fee_state"), QString()), 0) << "no state kept";
        const Run fromStates = run();
        EXPECT_EQ(c.threads, fromStates.connections) << "from the kept states";
        EXPECT_EQ(alone.fees, fromStates.fees);
    }
}

}  // namespace
