// The fee states kept for the fee runs of the reports: made by a run and used by the next, equal to a
// recount of the ledger after every kind of write (or dropped by the write's own triggers), the same
// figures whether a run starts from kept states, from an earlier year's, or from the first movement, on
// one thread or several; found by the maintenance check when tampered with and rebuilt; added to an older
// file by the schema upgrade; and never apart from the ledger when the writing process is killed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "FeeStateFixture.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "calc/rules/FeeStateCheck.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppState.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/SchemaSync.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "movements/repo/FeeTermChangeRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockBalanceCheck.h"
#include "support/AllocationFault.h"
#include "support/DbFixture.h"
#include "support/KilledWriter.h"
#include "support/OpenFilesIn.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"

namespace {

using namespace MovementKind;

TEST_F(FeeStateTest, ARunKeepsTheStatesTheNextStartsFrom)
{
    EXPECT_EQ(0, keptStates());
    expectSameFeesAsAlone({a, b});
    // The runs start at 2010-01-01, the earliest keep date's year: one state per goods there.
    EXPECT_EQ(2, keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    expectKeptEqualsLedger();
    // The next runs start from them, and give the same again.
    expectSameFeesAsAlone({a, b});
    const std::optional<FeeState> state = FeeState::unpack(
        DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ?"), {a}).toByteArray(), a,
        QString(), QStringLiteral("2010-01-01"));
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->movedBefore);
    // Of goods a at 2010-01-01: 7 units at the site (3 of the 10 left by voucher) and 3 at the other site.
    ASSERT_EQ(2u, state->openSpans.size());
    EXPECT_EQ(7, state->openSpans[0].quantity);
    EXPECT_EQ(3, state->openSpans[1].quantity);
    EXPECT_TRUE(state->openSpans[1].at == kOtherSite);
}

// The states of three dates at most stay: those a run keeps and the two latest of the others.
TEST_F(FeeStateTest, StatesOfThreeDatesStay)
{
    const auto run = [](int year) {
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year));
        fees.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        ASSERT_TRUE(fees.Refresh_Sheet());
    };
    const auto dates = [] {
        QStringList list;
        DBQueryRows(QStringLiteral("SELECT DISTINCT fstate_date FROM product_fee_state ORDER BY 1"), {},
                    [&list](const QueryRow& row) { list << row.fieldText(0); });
        return list;
    };
    for (int year : {2010, 2011, 2012})
        run(year);
    EXPECT_EQ((QStringList{QStringLiteral("2010-01-01"), QStringLiteral("2011-01-01"), QStringLiteral("2012-01-01")}), dates());
    run(2013);
    EXPECT_EQ((QStringList{QStringLiteral("2011-01-01"), QStringLiteral("2012-01-01"), QStringLiteral("2013-01-01")}), dates());
    run(2010);
    EXPECT_EQ((QStringList{QStringLiteral("2010-01-01"), QStringLiteral("2012-01-01"), QStringLiteral("2013-01-01")}), dates());
    EXPECT_EQ(6, keptStates());
    expectKeptEqualsLedger();
}

struct WriteStep {
    const char* name;
    std::function<void()> write;
};

// After every kind of write the kept states equal a recount of the ledger (a write drops those it makes
// wrong, in its own transaction), and runs starting from what is kept give the figures of the whole
// ledger's read.
TEST_F(FeeStateTest, KeptStatesFollowEveryKindOfWrite)
{
    expectSameFeesAsAlone({a, b});
    qint64 early = 0;
    const auto edit = [](qint64 code, const std::function<void(MovementRow&)>& change) {
        std::optional<MovementRow> row = MovementRepo::byKey(code);
        ASSERT_TRUE(row);
        change(*row);
        ASSERT_EQ(1, MovementRepo::update(*row));
    };
    const WriteStep steps[] = {
        {"a stock-in dated before the states",
         [&] {
             early = MovementBuilder(a)
                         .to(10, 20)
                         .counts(0, 0, 2, 1)
                         .dateIn(QStringLiteral("2009-06-01"))
                         .fees(0, 1000, QStringLiteral("월당"))
                         .insert();
         }},
        {"a stock-out dated after them", [&] { stockOut(b, kSite, QStringLiteral("2011-05-05"), 1); }},
        {"a movement without a date", [&] { stockOut(a, kSite, QString(), 1); }},
        {"its date moved over a year's start",
         [&] { edit(early, [](MovementRow& r) { r.pmove_date_in = QStringLiteral("2010-01-02"); }); }},
        {"and back", [&] { edit(early, [](MovementRow& r) { r.pmove_date_in = QStringLiteral("2009-12-31"); }); }},
        {"its destination",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_in_site = 11;
                 r.pmove_in_client = 21;
             });
         }},
        {"its kind",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_check = kVoucher;
                 r.pmove_out_site = 10;
                 r.pmove_out_client = 20;
                 r.pmove_out_count = 1;
             });
         }},
        {"its counts", [&] { edit(early, [](MovementRow& r) { r.pmove_out_count = 4; }); }},
        {"its fee terms",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_price_md = QStringLiteral("일당");
                 r.pmove_date_end = QStringLiteral("2010-05-05");
             });
         }},
        {"its goods", [&] { edit(early, [this](MovementRow& r) { r.prod_code = b; }); }},
        {"its note alone", [&] { edit(early, [](MovementRow& r) { r.pmove_bigo = QStringLiteral("비고"); }); }},
        {"deleted", [&] { ASSERT_EQ(1, MovementRepo::remove(early)); }},
        {"a voucher item into the depot",
         [&] { voucher(b, At(12, 22), kVoucherDepot, QStringLiteral("2009-10-10"), 1, kDaily, 1); }},
        {"a batch of movements written at once",
         [&] {
             std::vector<MovementRow> rows;
             for (int i = 0; i < 3; ++i) {
                 MovementRow r = MovementBuilder(a)
                                     .to(10, 20)
                                     .counts(0, 0, 1, 0)
                                     .dateIn(QStringLiteral("2009-09-0%1").arg(i + 1))
                                     .fees(0, 500, QStringLiteral("월당"))
                                     .row();
                 r.audit = {1, QStringLiteral("2011-01-01 09:00:00"), 1, QStringLiteral("2011-01-01 09:00:00")};
                 rows.push_back(r);
             }
             DBTransaction transaction;
             ASSERT_EQ(-1, FeeTermChangeRepo::insertStamped(rows));
             transaction.commit();
         }},
        {"a statement on many rows",
         [&] { exec(QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count + 1 WHERE prod_code = ?"), {a}); }},
        {"a save rolled back",
         [&] {
             DBTransaction transaction;
             stockIn(a, kSite, QStringLiteral("2009-01-01"), 100, kMonthly);
         }},
        {"a goods row deleted", [&] { exec(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {b}); }},
        {"and written again",
         [&] {
             exec(QStringLiteral("INSERT INTO product (prod_code, prod_name, prod_classname) VALUES (?, '굴삭기', '중장비')"),
                  {b});
         }},
        {"a mass delete", [&] { ASSERT_TRUE(MovementRepo::removeMovesOfProducts({a}, kOut, {})); }},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        expectKeptEqualsLedger();
        expectSameFeesAsAlone({a, b});
        // The runs kept what the write dropped again, for every goods of the register.
        EXPECT_EQ(DBGetCount(QStringLiteral("product"), QStringLiteral("prod_code > 1")),
                  keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// Many goods, so that the work runs in parts on several threads: runs starting from the first movement
// (and keeping what they reach), from kept states, from states of the year before (a new year begun),
// and from a state that does not read give what one thread and the whole ledger give.
TEST_F(FeeStateTest, EveryStartOnEveryThreadGivesTheWholeLedgersFigures)
{
    const std::vector<qint64> goodsList = manyGoods();
    expectWholeLedgersFiguresOn({3, 1, 4}, goodsList);
    {
        // Codes far apart: the goods of the pass over the ledger are looked up by code one by one.
        SCOPED_TRACE("a far code");
        const qint64 far = 5000000;
        const auto recode = [this](qint64 from, qint64 to) {
            exec(QStringLiteral("UPDATE product_move SET prod_code = ? WHERE prod_code = ?"), {to, from});
            exec(QStringLiteral("UPDATE product SET prod_code = ? WHERE prod_code = ?"), {to, from});
        };
        std::vector<qint64> farList = goodsList;
        recode(goodsList.back(), far);
        farList.back() = far;
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        expectSameFeesAsAlone(farList);
        expectKeptEqualsLedger();
        recode(far, goodsList.back());
    }
    // States of the year before only, for most goods, and one that does not read.
    exec(QStringLiteral("DELETE FROM product_fee_state"));
    for (qint64 g : goodsList)
        keepCounted(g, QStringLiteral("2009-01-01"));
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = x'0203' WHERE prod_code = ?"), {goodsList[5]});
    SharedFeeSpans::setThreads(3);
    expectSameFeesAsAlone(goodsList);
    EXPECT_EQ(qint32(goodsList.size()), keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    exec(QStringLiteral("DELETE FROM product_fee_state WHERE fstate_date = '2009-01-01' AND prod_code = ?"), {goodsList[5]});
    expectKeptEqualsLedger();

    // Goods side by side without a state, between goods with one, are read together: those of one
    // class, with goods of the other class among them, and then those of every class.
    for (const QString& classChoice : {QStringLiteral("중장비"), QStringLiteral("모두보기")}) {
        SCOPED_TRACE(qPrintable(classChoice));
        for (size_t i = 20; i < 120; ++i)
            if (i % 9 != 0)
                exec(QStringLiteral("DELETE FROM product_fee_state WHERE prod_code = ?"), {goodsList[i]});
        expectSameFeesAsAlone(goodsList, classChoice);
        expectKeptEqualsLedger();
    }

    // Performance figures from kept states, with the year columns.
    for (int month : {1, 6}) {
        FrmCalculation_5 alone;
        alone.SetFormMode(2011, month, true);
        ASSERT_TRUE(alone.Refresh_Sheet());
        FrmCalculation_5 sharing;
        sharing.SetFormMode(2011, month, true);
        sharing.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        ASSERT_TRUE(sharing.Refresh_Sheet());
        for (int col = 1; col <= 8; ++col)
            EXPECT_EQ(alone.cell(1, col), sharing.cell(1, col)) << month << " " << col;
        EXPECT_NE(0, sharing.cell(1, 5));
    }
}

// Movement keys anywhere the engine allows them (an imported or hand-made key far above the others, the
// largest key, a key below zero, which counts as any other but the built-in row's): runs that start from
// the first moves, read in one pass over the ledger split among several connections, give the figures of
// the same ledger with small keys, and keep the states a recount gives.
TEST_F(FeeStateTest, MovementKeysFarApartGiveTheFiguresOfSmallKeys)
{
    // A stock-in of a day no other movement of its goods has, whose key goes below zero last.
    const qint64 stockInKey = MovementBuilder(a)
                                  .to(kSite.site(), kSite.client())
                                  .counts(0, 0, 500, 0)
                                  .dateIn(QStringLiteral("2010-02-02"))
                                  .fees(0, 1000, QStringLiteral("월당"))
                                  .insert();
    const std::vector<qint64> goodsList = manyGoods();
    ASSERT_EQ(1,
              DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ? AND pmove_date_in = '2010-02-02'"), {a}));
    const auto figures = [&goodsList](const FrmCalculation_2& run) {
        std::vector<double> list{run.GetTotal_Sum()};
        for (qint64 g : goodsList)
            list.push_back(run.GetTotal(g));
        return list;
    };
    // Each period's total and fee per goods with small keys.
    std::vector<std::vector<double>> small;
    for (const Period& p : kPeriods) {
        FrmCalculation_2 alone;
        alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
        ASSERT_TRUE(alone.Refresh_Sheet());
        small.push_back(figures(alone));
    }
    ASSERT_NE(0, small[0][0]);
    const auto lastKeyTo = [this](qint64 key) {
        exec(QStringLiteral(
                 "UPDATE product_move SET pmove_code = ? WHERE pmove_code = (SELECT max(pmove_code) FROM product_move)"),
             {key});
    };
    const WriteStep cases[] = {
        {"a last key of 2^62", [&] { lastKeyTo(qint64(1) << 62); }},
        {"the largest key", [&] { lastKeyTo(std::numeric_limits<qint64>::max()); }},
        {"and a stock-in keyed below zero",
         [&] {
             exec(QStringLiteral("UPDATE product_move SET pmove_code = ? WHERE pmove_code = ?"),
                  {-(qint64(1) << 62), stockInKey});
             ASSERT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code < 0")));
         }},
    };
    for (const WriteStep& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        for (int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            SharedFeeSpans::setThreads(threads);
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            std::vector<std::unique_ptr<FrmCalculation_2>> runs;
            runShared(runs, QStringLiteral("모두보기"));
            for (size_t i = 0; i < std::size(kPeriods); ++i)
                EXPECT_EQ(small[i], figures(*runs[i])) << kPeriods[i].from;
            expectKeptEqualsLedger();
        }
    }
}

/// The bytes of every file the program holds open in a folder as it starts to write the states a run
/// kept (the states that waited in a temporary file are all there then).
class FilesWhenStatesAreKept {
public:
    explicit FilesWhenStatesAreKept(QString folder) : m_folder(std::move(folder))
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &FilesWhenStatesAreKept::started, this);
    }
    ~FilesWhenStatesAreKept() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    std::vector<QByteArray> files;
    bool seen = false;

private:
    static int started(unsigned, void* context, void*, void* text)
    {
        auto* self = static_cast<FilesWhenStatesAreKept*>(context);
        if (self->seen || !QByteArray(static_cast<const char*>(text)).contains("INTO product_fee_state"))
            return 0;
        self->seen = true;
        for (const QString& path : OpenFilesIn(self->m_folder)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                self->files.push_back(file.readAll());
        }
        return 0;
    }
    QString m_folder;
};

// The new states of a run on an encrypted file that wait in a temporary file are encrypted there: no
// date, fee basis or goods code of the ledger can be read in it while it exists, and the runs give the
// figures of the plain file and keep the states a recount gives.
TEST_F(FeeStateTest, StatesOfAnEncryptedFileWaitingInATemporaryFileAreNotReadable)
{
    const std::vector<qint64> goodsList = manyGoods();
    std::vector<std::vector<double>> plain;
    for (const Period& p : kPeriods) {
        FrmCalculation_2 alone;
        alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
        ASSERT_TRUE(alone.Refresh_Sheet());
        std::vector<double> figures{alone.GetTotal_Sum()};
        for (qint64 g : goodsList)
            figures.push_back(alone.GetTotal(g));
        plain.push_back(figures);
    }
    QStringList texts{QStringLiteral("월당"), QStringLiteral("일당"), QStringLiteral("미적용")};
    DBQueryRows(QStringLiteral("SELECT DISTINCT pmove_date_in FROM product_move WHERE pmove_code > 1 UNION"
                               " SELECT DISTINCT pmove_date_end FROM product_move WHERE pmove_date_end <> ''"),
                {}, [&texts](const QueryRow& row) { texts.append(row.fieldText(0)); });
    ASSERT_GT(texts.size(), 100);

    // An encrypted copy of the file, opened instead of it.
    const QString keyed = folder().filePath(QStringLiteral("keyed.mdb"));
    const QString password = QStringLiteral("s3cr3t-pw");
    {
        QFile empty(keyed);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const QByteArray copy = QStringLiteral("ATTACH DATABASE '%1' AS keyed KEY '%2'; SELECT sqlcipher_export('keyed');"
                                           " DETACH DATABASE keyed;")
                                .arg(keyed, password)
                                .toUtf8();
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(DBNativeHandle(), copy.constData(), nullptr, nullptr, nullptr));
    DBTerminate();
    ASSERT_TRUE(DBConnect(keyed, password));
    exec(QStringLiteral("DELETE FROM product_fee_state"));

    QTemporaryDir temporary;
    // The temporary files go to the folder looked at, and the setting is put back however the test ends.
    const struct TemporaryFolder {
        bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
        QByteArray before = qgetenv("TMPDIR");
        explicit TemporaryFolder(const QString& path) { qputenv("TMPDIR", path.toUtf8()); }
        ~TemporaryFolder()
        {
            if (wasSet)
                qputenv("TMPDIR", before);
            else
                qunsetenv("TMPDIR");
        }
    } temporaryFolder(temporary.path());
    SharedFeeSpans::setStatesInMemory(256);
    SharedFeeSpans::setThreads(3);
    std::vector<std::unique_ptr<FrmCalculation_2>> runs;
    {
        FilesWhenStatesAreKept spilled(temporary.path());
        runShared(runs, QStringLiteral("모두보기"));
        ASSERT_TRUE(spilled.seen);
        ASSERT_EQ(1u, spilled.files.size());
        const QByteArray& file = spilled.files.front();
        EXPECT_GT(file.size(), 4096) << "the states waited in the file";
        for (const QString& text : texts)
            EXPECT_FALSE(file.contains(text.toUtf8())) << qPrintable(text);
        for (qint64 g : goodsList) {
            QByteArray key;
            for (int i = 0; i < 8; ++i)
                key.append(char(quint64(g) >> (8 * i)));
            EXPECT_FALSE(file.contains(key)) << g;
        }
    }
    SharedFeeSpans::setStatesInMemory(0);
    for (size_t i = 0; i < std::size(kPeriods); ++i) {
        SCOPED_TRACE(kPeriods[i].from);
        std::vector<double> figures{runs[i]->GetTotal_Sum()};
        for (qint64 g : goodsList)
            figures.push_back(runs[i]->GetTotal(g));
        EXPECT_EQ(plain[i], figures);
    }
    EXPECT_EQ(qint32(goodsList.size()), keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    expectKeptEqualsLedger();
}

// Memory running out during the check is the check's failure: the program goes on.
TEST_F(FeeStateTest, TheCheckFailsWhenMemoryRunsOut)
{
    expectSameFeesAsAlone({a, b});
    StockBalanceCheckResult check;
    {
        const AllocationFault fault = AllocationFault::largerThan(1);
        EXPECT_NO_THROW(check = CheckFeeStates(true));
        EXPECT_TRUE(fault.failed());
    }
    EXPECT_EQ(QStringLiteral("std::bad_alloc"), check.failure);
    EXPECT_FALSE(check.rebuilt);
}

// A pass tells how far it has come, on the calling thread: (0, its steps) as it begins, then each step
// done, up to all of them; whether its goods start from their first moves or from kept states.
TEST_F(FeeStateTest, APassTellsItsProgressOnTheCallingThread)
{
    manyGoods();
    SharedFeeSpans::setThreads(3);
    for (const char* start : {"from the first moves", "from kept states"}) {
        SCOPED_TRACE(start);
        std::vector<std::pair<qint64, qint64>> told;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto shared = std::make_shared<SharedFeeSpans>();
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2011-01-01"), QStringLiteral("2011-12-31"));
        fees.ShareLedgerRead(shared);
        shared->setProgress([&](qint64 done, qint64 total) {
            told.emplace_back(done, total);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        });
        ASSERT_TRUE(fees.Refresh_Sheet());
        ASSERT_FALSE(told.empty());
        const qint64 total = told.front().second;
        EXPECT_GE(total, 3) << "a step per part of the goods at least";
        ASSERT_EQ(size_t(total + 1), told.size());
        for (size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(std::make_pair(qint64(i), total), told[i]);
        EXPECT_FALSE(elsewhere);
    }
}

// The check finds a state that differs from the ledger, one that does not read and one of a goods the
// register does not hold; the rebuild makes them anew and drops the last.
TEST_F(FeeStateTest, CheckFindsTamperedStatesAndRebuildMendsThem)
{
    expectSameFeesAsAlone({a, b});
    const QByteArray other =
        DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ?"), {b}).toByteArray();
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ?"), {other, a});
    exec(QStringLiteral("INSERT INTO product_fee_state (prod_code, fstate_date, fstate_spans) VALUES (?, '2011-01-01', x'0105')"),
         {b});
    exec(QStringLiteral("INSERT INTO product_fee_state (prod_code, fstate_date, fstate_spans) VALUES (999, '2010-01-01', ?)"),
         {other});

    StockBalanceCheckResult result = CheckFeeStates(false);
    ASSERT_EQ(3, result.differences.size()) << qPrintable(result.differences.join(QLatin1Char('\n')));
    EXPECT_TRUE(result.differences[0].startsWith(QStringLiteral("fee state of prod %1 at 2010-01-01: kept 1, counted 2").arg(a)))
        << qPrintable(result.differences[0]);
    EXPECT_TRUE(result.differences[1].contains(QStringLiteral("at 2011-01-01: kept unreadable")));
    EXPECT_TRUE(result.differences[2].contains(QStringLiteral("prod 999 at 2010-01-01: the goods is not in the register")));
    EXPECT_FALSE(result.rebuilt);
    EXPECT_EQ(3, CheckFeeStates(false).differences.size()) << "a check without the rebuild changes nothing";

    result = CheckFeeStates(true);
    EXPECT_TRUE(result.rebuilt);
    EXPECT_TRUE(result.failure.isEmpty());
    expectKeptEqualsLedger();
    EXPECT_EQ(0, keptStates(QStringLiteral("prod_code = 999")));
    EXPECT_EQ(3, keptStates());
    expectSameFeesAsAlone({a, b});
}

// The check compares each state's tag too: a state as counted whose tag fails (the price of a span
// closed before its date corrected behind the triggers' back, or the tag damaged) differs, and the
// rebuild tags it anew; a state of a build before the tags that equals the recount is no difference (the
// reports count it again once).
TEST_F(FeeStateTest, TheCheckTellsAStateWhoseTagFails)
{
    const QString date = QStringLiteral("2010-01-01");
    // A stock-in of b whose goods all left before the states' date.
    stockIn(b, kOtherSite, QStringLiteral("2009-02-01"), 1, kDaily);
    stockOut(b, kOtherSite, QStringLiteral("2009-03-01"), 1);
    expectSameFeesAsAlone({a, b});
    expectKeptEqualsLedger();
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_digest = NULL WHERE prod_code = ?"), {a});
    {
        // A write that passes the triggers by.
        AnotherTool tool(dbPath());
        tool.exec(
            QStringLiteral("UPDATE product_move SET pmove_price_day = 2000 WHERE prod_code = %1 AND pmove_date_in = '2009-02-01'")
                .arg(b));
    }
    const QStringList told{
        QStringLiteral("fee state of prod %1 at %2: kept as counted, its digest does not match the ledger").arg(b).arg(date)};
    EXPECT_EQ(told, CheckFeeStates(false).differences);
    const StockBalanceCheckResult rebuilt = CheckFeeStates(true);
    EXPECT_EQ(told, rebuilt.differences);
    EXPECT_TRUE(rebuilt.rebuilt) << qPrintable(rebuilt.failure);
    EXPECT_EQ(CountKeptStates(b, {date}).front().digest, keptState(b, date).second);
    EXPECT_EQ(CountKeptStates(a, {date}).front().digest, keptState(a, date).second);
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_digest = zeroblob(16) WHERE prod_code = ?"), {a});
    EXPECT_EQ(
        QStringList{
            QStringLiteral("fee state of prod %1 at %2: kept as counted, its digest does not match the ledger").arg(a).arg(date)},
        CheckFeeStates(false).differences);
}

/// Another PC that tries to save a stock-in, without waiting for a lock, whenever the program's connection
/// starts a statement once a check has read its first part (a statement that reads `part`): whether a
/// save went through and the check read a part after it.
class SavesDuringACheck {
public:
    SavesDuringACheck(const QString& path, const char* part, qint64 prod, StockLocation at)
        : m_other(path), m_part(part), m_prod(prod), m_at(at)
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &SavesDuringACheck::started, this);
    }
    ~SavesDuringACheck() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    int saved = 0;
    int refused = 0;
    bool partReadAfterASave = false;

private:
    static int started(unsigned, void* context, void*, void* text)
    {
        auto* self = static_cast<SavesDuringACheck*>(context);
        const bool part = QByteArray(static_cast<const char*>(text)).contains(self->m_part);
        if (self->m_checking && self->saved + self->refused < 6)
            self->save();
        if (part) {
            self->partReadAfterASave = self->partReadAfterASave || self->saved > 0;
            self->m_checking = true;
        }
        return 0;
    }
    void save()
    {
        const QByteArray insert =
            QStringLiteral("INSERT INTO product_move (pmove_check, billm_code, prod_code, pmove_out_site, pmove_out_client,"
                           " pmove_in_site, pmove_in_client, pmove_in_count, pmove_date_access, pmove_date_in)"
                           " VALUES ('입고', 1, %1, 1, 1, %2, %3, 1, '2009-06-01', '2009-06-01')")
                .arg(m_prod)
                .arg(m_at.site())
                .arg(m_at.client())
                .toUtf8();
        (m_other.tryExec(insert.constData()) == SQLITE_OK ? saved : refused)++;
    }
    OtherPc m_other;
    const char* m_part;
    qint64 m_prod;
    StockLocation m_at;
    bool m_checking = false;
};

// The maintenance checks read a part of the goods at a time and hold no lock between the parts: another
// PC's saves go through while they run and before they read their next part (the other PC does not wait
// at all here), and what those saves change is no difference: the balance and the kept states still
// agree with the ledger.
TEST_F(FeeStateTest, TheChecksLetOtherPcsSaveWhileTheyRun)
{
    expectSameFeesAsAlone({a, b});
    ASSERT_EQ(2, keptStates());
    for (const bool fees : {false, true}) {
        SCOPED_TRACE(fees ? "fee states" : "stock balance");
        SavesDuringACheck others(dbPath(), fees ? "FROM product_fee_state" : "FROM product_stock", a, kSite);
        const StockBalanceCheckResult result = fees ? CheckFeeStates(false, 1) : CheckStockBalance(false, 1);
        EXPECT_TRUE(result.equal()) << qPrintable(result.differences.join(QLatin1Char('\n')) + result.failure);
        EXPECT_TRUE(others.partReadAfterASave) << others.saved << " saved, " << others.refused << " refused";
    }
    EXPECT_EQ(1, keptStates()) << "the saves dropped the states of their goods";
    expectKeptEqualsLedger();
}

// An older file without the states gets their table and triggers when the schema is brought up to date;
// the first run keeps states there and a later write drops what it makes wrong.
TEST_F(FeeStateTest, UpgradeAddsTheStatesToAnOlderFile)
{
    for (const TriggerDef& trigger : FeeStateRepo::table().triggers)
        exec(QStringLiteral("DROP TRIGGER ") + trigger.name);
    exec(QStringLiteral("DROP TABLE product_fee_state"));
    // Opened read-only, the file is not brought up to date: without the table the runs read the whole
    // ledger, with the same figures.
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), true, false));
    expectSameFeesAsAlone({a, b});
    EXPECT_FALSE(FindSchemaGap().empty());
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString()));

    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(FindSchemaGap().empty());
    EXPECT_EQ(0, keptStates());
    expectSameFeesAsAlone({a, b});
    EXPECT_EQ(2, keptStates());
    stockIn(a, kSite, QStringLiteral("2009-07-07"), 1, kMonthly);
    EXPECT_EQ(1, keptStates()) << "the write dropped the state of its goods";
    expectKeptEqualsLedger();
    expectSameFeesAsAlone({a, b});
}

// A process killed in the middle of its saves leaves the kept states as a recount gives them: each save's
// trigger drops the states in the save's own transaction.
TEST_F(FeeStateTest, KilledWriterNeverLeavesStatesAndLedgerApart)
{
    expectSameFeesAsAlone({a, b});
    const qint64 first = a;
    const qint64 second = b;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DBTerminate();
        ASSERT_TRUE(KillWriterAfter(dbPath(), 3 + 2 * round, [&](int i) {
            g_nUserCode = 1;
            MovementRow row = MovementBuilder(i % 2 ? first : second)
                                  .kind(i % 3 ? kIn : kVoucher)
                                  .from(10, 20)
                                  .to(11, 21)
                                  .counts(1, 0, 2, 0)
                                  .dateIn(QStringLiteral("2009-0%1-15").arg(1 + i % 9))
                                  .fees(0, 1000, QStringLiteral("월당"))
                                  .row();
            row.pmove_date_access = QStringLiteral("2024-01-01");
            return SaveMovement(row, UpdateModeNew).saved;
        })) << "the writer stopped early or was not killed";

        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        expectKeptEqualsLedger();
        expectSameFeesAsAlone({a, b});
    }
}

// A ledger as a real centre's, uneven: one goods with most of the moves, over several hundred places
// and a few dozen fee terms, among many quiet goods. Runs that start from the first moves (one pass over
// the ledger, its moves held per part in a form of their own) give what each period's own read of the
// whole ledger gives, on one thread or several, and keep the states a recount gives.
TEST_F(FeeStateTest, OneBusyGoodsAmongManyQuietOnesGivesTheWholeLedgersFigures)
{
    const std::vector<qint64> goodsList = manyGoods();
    {
        std::mt19937 random(7u);
        const Terms terms[] = {kMonthly, kDaily, kDailyUntil};
        DBTransaction transaction;
        for (int i = 0; i < 2000; ++i) {
            // Places beyond what a byte names, and in turn the depot, where no fee is earned.
            const StockLocation place = i % 9 == 0 ? At(2, 2) : At(100 + qint64(random() % 400), 30 + qint64(random() % 3));
            const QString date = QDate(2009, 6, 1).addDays(int(random() % 1100)).toString(QStringLiteral("yyyy-MM-dd"));
            if (i % 3 == 2)
                stockOut(b, place, date, 1 + double(random() % 3));
            else
                stockIn(b, place, date, 1 + double(random() % 4),
                        i % 50 == 0 ? Terms{QStringLiteral("월당"), 1000.0 + i, 0, {}} : terms[random() % 3]);
        }
        transaction.commit();
    }
    expectWholeLedgersFiguresOn({1, 3, 8}, goodsList);
}

// Another PC changes one goods' movement while a report's fee runs read without a lock: the run that settles
// takes every part kept but reads that goods' moves again on their own (on the program's connection alone,
// none of another goods), and the figures are the ledger's after the change, goods for goods; on several
// threads too. A change of many goods of one part reads that part again whole.
TEST_F(FeeStateTest, ARunThatSettlesReadsAgainOnlyTheGoodsThatChanged)
{
    const std::vector<qint64> goodsList = manyGoods();
    OtherPc otherPc(dbPath());
    struct Case {
        const char* name;
        int threads;
        size_t firstChanged;
        size_t changed;
    };
    for (const Case c : {Case{"one goods, one thread", 1, 70, 1}, Case{"one goods, three threads", 3, 100, 1},
                         Case{"many goods of a part", 3, 66, 40}}) {
        SCOPED_TRACE(c.name);
        SharedFeeSpans::setThreads(c.threads);
        std::vector<qint64> changed(goodsList.begin() + qsizetype(c.firstChanged),
                                    goodsList.begin() + qsizetype(c.firstChanged + c.changed));
        QStringList codes;
        for (const qint64 code : changed)
            codes.append(QString::number(code));
        const QByteArray change = QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count + 1"
                                                 " WHERE prod_code IN (%1) AND pmove_check IN ('입고', '전표')")
                                      .arg(codes.join(QLatin1Char(',')))
                                      .toUtf8();
        std::vector<std::unique_ptr<FrmCalculation_2>> runs;
        int run = 0;
        std::optional<LedgerRows> settlingRows;
        DBReadOneState([&] {
            ++run;
            if (run == 2 && c.threads == 1)
                settlingRows.emplace(QString());
            runs.clear();
            runShared(runs, QStringLiteral("모두보기"));
            if (run == 1)
                otherPc.exec(change.constData());
        });
        EXPECT_EQ(2, run);
        if (settlingRows) {
            const qint64 movesOfTheGoods =
                DBGetValue(QStringLiteral("SELECT COUNT(*) FROM product_move WHERE prod_code = ?"), {changed.front()})
                    .toLongLong();
            EXPECT_GT(settlingRows->rows, 0) << "the settling run read the goods that changed";
            EXPECT_LE(settlingRows->rows, movesOfTheGoods) << "the settling run read moves of other goods";
            settlingRows.reset();
        }
        for (size_t i = 0; i < std::size(kPeriods); ++i) {
            SCOPED_TRACE(kPeriods[i].from);
            FrmCalculation_2 alone;
            alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(kPeriods[i].from),
                              QString::fromLatin1(kPeriods[i].to));
            ASSERT_TRUE(alone.Refresh_Sheet());
            EXPECT_EQ(alone.GetTotal_Sum(), runs[i]->GetTotal_Sum());
            for (qint64 g : goodsList)
                EXPECT_EQ(alone.GetTotal(g), runs[i]->GetTotal(g)) << "goods " << g;
        }
    }
    expectKeptEqualsLedger();
}

}  // namespace
