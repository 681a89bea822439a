#pragma once
// The fixture of the kept fee states' tests: a small ledger of two goods on both sides of the states'
// dates, and runs that share a read of it compared with runs that read it whole.
#include <gtest/gtest.h>

#include <QDate>
#include <memory>
#include <random>
#include <vector>

#include <sqlite3.h>

#include "LedgerRows.h"
#include "SettlementFixture.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "calc/rules/FeeStateCheck.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/SharedFeeSpans.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/AllocationFault.h"

inline const Terms kMonthly{QStringLiteral("월당"), 30000.5, 0, {}};
inline const Terms kDaily{QStringLiteral("일당"), 0, 1000.25, {}};
inline const Terms kDailyUntil{QStringLiteral("일당"), 0, 333.3, QStringLiteral("2011-02-10")};

/// The periods the runs are compared over: years and months on both sides of the states' dates.
struct Period {
    const char* from;
    const char* to;
};
inline const Period kPeriods[] = {{"2010-01-01", "2010-12-31"},
                                  {"2010-06-01", "2010-06-30"},
                                  {"2011-01-01", "2011-12-31"},
                                  {"2011-03-01", "2011-03-31"},
                                  {"2012-01-01", "2012-06-30"}};

/// Another tool on the shared file, writing plain SQL with the file's triggers turned off (as a database
/// browser or a script can): what it changes in the ledger drops no kept state.
class AnotherTool {
public:
    explicit AnotherTool(const QString& path)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr));
        int triggers = 1;
        EXPECT_EQ(SQLITE_OK, sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers));
        EXPECT_EQ(0, triggers);
    }
    ~AnotherTool() { sqlite3_close(m_db); }
    AnotherTool(const AnotherTool&) = delete;
    AnotherTool& operator=(const AnotherTool&) = delete;
    void exec(const QString& sql)
    {
        char* message = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message))
            << qPrintable(sql) << ": " << (message ? message : "");
        sqlite3_free(message);
    }

private:
    sqlite3* m_db = nullptr;
};

/// Counts the passes over the ledger in its stored order that the program's connection starts (the fee
/// runs on one thread read on it).
class LedgerPasses {
public:
    LedgerPasses() { sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &LedgerPasses::started, this); }
    ~LedgerPasses() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    LedgerPasses(const LedgerPasses&) = delete;
    LedgerPasses& operator=(const LedgerPasses&) = delete;
    int count = 0;

private:
    static int started(unsigned, void* context, void*, void* text)
    {
        if (QByteArray(static_cast<const char*>(text)).contains("AS m NOT INDEXED WHERE"))
            ++static_cast<LedgerPasses*>(context)->count;
        return 0;
    }
};

class FeeStateTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        SharedFeeSpans::setThreads(1);
        a = goods(QStringLiteral("강관 비계"), QStringLiteral("자 재"));
        b = goods(QStringLiteral("굴삭기"), QStringLiteral("중장비"));
        DBTransaction transaction;
        stockIn(a, kSite, QStringLiteral("2009-05-10"), 10, kMonthly);
        voucher(a, kSite, kOtherSite, QStringLiteral("2009-11-20"), 3, kDaily);
        stockIn(b, kSite, QStringLiteral("2009-12-31"), 2, kDailyUntil);
        stockIn(a, kOtherSite, QStringLiteral("2010-03-01"), 4, kDaily);
        stockOut(a, kSite, QStringLiteral("2010-07-15"), 5);
        voucher(b, kSite, At(12, 22), QStringLiteral("2010-12-31"), 1, kMonthly);
        stockIn(a, kSite, QStringLiteral("2011-01-01"), 6, kMonthly);
        stockOut(a, kOtherSite, QStringLiteral("2011-04-02"), 2);
        stockIn(b, At(12, 22), QStringLiteral("2011-08-08"), 1, kDaily);
        transaction.commit();
    }
    void TearDown() override
    {
        SharedFeeSpans::setThreads(0);
        SharedFeeSpans::setStatesInMemory(0);
        SettlementFixture::TearDown();
    }

    /// Runs every period through one shared read, which keeps the states the runs start from.
    void runShared(std::vector<std::unique_ptr<FrmCalculation_2>>& runs, const QString& classChoice)
    {
        const auto shared = std::make_shared<SharedFeeSpans>();
        for (const Period& p : kPeriods) {
            runs.push_back(std::make_unique<FrmCalculation_2>());
            runs.back()->SetFormMode(classChoice, QString::fromLatin1(p.from), QString::fromLatin1(p.to));
            runs.back()->ShareLedgerRead(shared);
        }
        for (auto& run : runs)
            ASSERT_TRUE(run->Refresh_Sheet());
    }

    /// Runs sharing a read give exactly what each period's own read of the whole ledger gives.
    void expectSameFeesAsAlone(const std::vector<qint64>& goods, const QString& classChoice = QStringLiteral("모두보기"))
    {
        std::vector<std::unique_ptr<FrmCalculation_2>> runs;
        runShared(runs, classChoice);
        for (size_t i = 0; i < std::size(kPeriods); ++i) {
            SCOPED_TRACE(kPeriods[i].from);
            FrmCalculation_2 alone;
            alone.SetFormMode(classChoice, QString::fromLatin1(kPeriods[i].from), QString::fromLatin1(kPeriods[i].to));
            ASSERT_TRUE(alone.Refresh_Sheet());
            EXPECT_EQ(alone.GetTotal_Sum(), runs[i]->GetTotal_Sum());
            for (qint64 g : goods)
                EXPECT_EQ(alone.GetTotal(g), runs[i]->GetTotal(g)) << "goods " << g;
        }
    }

    /// Every kept state equals a recount of the ledger.
    void expectKeptEqualsLedger()
    {
        const StockBalanceCheckResult check = CheckFeeStates(false);
        EXPECT_TRUE(check.equal()) << qPrintable(check.differences.join(QLatin1Char('\n')) + check.failure);
    }

    /// On each number of threads, runs from the first moves (read in one pass over the ledger) and then
    /// from the states they kept give what each period's own read of the whole ledger gives, and the
    /// states kept are what a recount gives.
    void expectWholeLedgersFiguresOn(std::initializer_list<int> threadCounts, const std::vector<qint64>& goods)
    {
        for (int threads : threadCounts) {
            SCOPED_TRACE(threads);
            SharedFeeSpans::setThreads(threads);
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            expectSameFeesAsAlone(goods);
            expectKeptEqualsLedger();
            expectSameFeesAsAlone(goods);
        }
    }

    /// Goods a's state at 2010-01-01 replaced by `planted`, a state another PC planted or a damaged file
    /// left: the check tells it (`kept`: "unreadable", or the spans it reads with) beside the 2 open spans a
    /// recount gives, runs sharing a read give the whole ledger's figures, and keep the recounted state in
    /// its place. A count the bytes cannot hold asks for no room: nothing here needs more than 64 MB at once.
    void expectPlantedStateCountedFromTheLedger(const QByteArray& planted, const QString& kept)
    {
        const QString date = QStringLiteral("2010-01-01");
        exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ? AND fstate_date = ?"),
             {planted, a, date});
        StockBalanceCheckResult check;
        {
            const AllocationFault fault = AllocationFault::largerThan(size_t(64) << 20);
            check = CheckFeeStates(false);
            expectSameFeesAsAlone({a, b});
            EXPECT_FALSE(fault.failed());
        }
        ASSERT_EQ(1, check.differences.size()) << qPrintable(check.failure);
        EXPECT_EQ(QStringLiteral("fee state of prod %1 at %2: kept %3, counted 2 open spans").arg(a).arg(date, kept),
                  check.differences.front());
        expectKeptEqualsLedger();
    }

    qint32 keptStates(const QString& where = QString()) { return DBGetCount(QStringLiteral("product_fee_state"), where); }

    /// `count` goods more, each with one stock-in before the states' date: with them the goods with a
    /// state are many, and the runs read their states' ledgers in a pass over the whole ledger.
    std::vector<qint64> quietGoods(int count)
    {
        std::vector<qint64> list;
        DBTransaction transaction;
        for (int g = 0; g < count; ++g) {
            list.push_back(goods(QStringLiteral("비계 %1").arg(g), QStringLiteral("자 재")));
            stockIn(list.back(), kSite, QStringLiteral("2009-03-01"), 1, kMonthly);
        }
        transaction.commit();
        return list;
    }

    /// Keeps goods `g`'s state at `date` as a run keeps it, counted from the ledger and tagged, in place
    /// of any kept there.
    void keepCounted(qint64 g, const QString& date)
    {
        DBTransaction transaction;
        FeeStateRepo::replace(CountKeptStates(g, {date}));
        transaction.commit();
    }

    /// Goods `g`'s state kept at `date`: its bytes and its tag (empty when none is kept).
    std::pair<QByteArray, QByteArray> keptState(qint64 g, const QString& date)
    {
        std::pair<QByteArray, QByteArray> state;
        DBQueryRows(QStringLiteral("SELECT fstate_spans, fstate_digest FROM product_fee_state WHERE prod_code = ? AND"
                                   " fstate_date = ?"),
                    {g, date}, [&state](const QueryRow& row) {
                        state = {row.fieldBlob(0).toByteArray(), row.fieldBlob(1).toByteArray()};
                    });
        return state;
    }

    /// 150 goods more, so that the work runs in parts on several threads, and 1,500 random moves of them,
    /// some of fractional counts; and 40 stock-ins of goods a each at prices of its own (more fee terms
    /// of one goods than a pass over the ledger names in a move's first byte).
    std::vector<qint64> manyGoods()
    {
        std::vector<qint64> list{a, b};
        std::mt19937 random(3u);
        const StockLocation places[] = {kSite, kOtherSite, At(12, 22), At(2, 2), At(2, 7)};
        const Terms terms[] = {kMonthly, kDaily, kDailyUntil, {QStringLiteral("미적용"), 0, 0, {}}};
        DBTransaction transaction;
        for (int g = 0; g < 150; ++g)
            list.push_back(goods(QStringLiteral("물품 %1").arg(g), g % 2 ? QStringLiteral("중장비") : QStringLiteral("자 재")));
        for (int i = 0; i < 1500; ++i) {
            const qint64 prod = list[random() % list.size()];
            const QString date = QDate(2009, 6, 1).addDays(int(random() % 1100)).toString(QStringLiteral("yyyy-MM-dd"));
            const StockLocation from = places[random() % 5];
            const StockLocation to = places[random() % 5];
            const double part = i % 7 == 0 ? 0.25 : 0;
            switch (random() % 3) {
            case 0: stockIn(prod, to, date, 1 + double(random() % 4) + part, terms[random() % 4]); break;
            case 1: stockOut(prod, from, date, 1 + double(random() % 3) + part); break;
            default: voucher(prod, from, to, date, 1 + double(random() % 3) + part, terms[random() % 4]); break;
            }
        }
        for (int i = 0; i < 40; ++i)
            stockIn(a, places[i % 3], QDate(2009, 7, 1).addDays(i * 20).toString(QStringLiteral("yyyy-MM-dd")), 1,
                    {QStringLiteral("일당"), 0, 100.0 + i, {}});
        transaction.commit();
        return list;
    }

    qint64 a = 0;
    qint64 b = 0;
};
