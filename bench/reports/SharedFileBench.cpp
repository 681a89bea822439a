// Several PCs on one database file (support/ReportsLedger.h, 1,000,000 movements unless other sizes are
// given): this process runs reports 3, 8, 9 and 10 one after the other in a loop, through the calls their
// windows make, while BENCH_CLERKS writer processes (3 unless set) save as clerks do every 0.3 to 2 s
// through the program's own save paths (vouchers with an item, each voucher one clerk's save of two
// transactions; cash-book rows; stock moves; repositories and DBTransaction, the program's busy time-out of
// 3 s) and two more processes read plainly (a count of a day's cash book, as a list window asks) every 0.2
// to 0.5 s: one that shows its waits as the program does, and one without a window, as a tool or the
// command line reads, whose reads are refused after the busy time-out. The writers wait as a clerk does
// who leaves the waiting window alone (a wait notice that never stops the wait), where the build has one.
//
// Printed per size: each report's warm run on the quiet file (the second of two runs), its run right after another
// PC's save (every connection reads the file's pages again, as in the loop) and its run after a movement saved here
// (a goods' ledger changed, as it has for the runs under the clerks' load), all on the wall's clock as the runs
// under the load; then over the loop: each report run's time, its runs without the lock and its settling runs
// (their time in all) and the longest hold, the runs made again (spoilt by another PC's save; counted from the
// looks at the file's commits that each run without the lock makes), the runs that needed the locked last run
// (counted as the read transactions the program's connection began), the longest that one of them held the lock,
// and the time from the locked run's start to the report's end, the saves made and refused (a voucher's header and
// its item are two saves, as two presses of the save key), the save waits (p50, p90, p99, max), and the plain
// reads' times (p50, p90, p99, max) and failures.
//
// The loop runs each way the side files' locks may be answered (LockCalls::Answers): as on a local disk,
// as the Linux SMB client answers them over a share, and as it answers them over a share without POSIX
// semantics, where the process's own locks are named too (every process of the loop answers so);
// BENCH_LOCK_ANSWERS=disk, =share or =share-own runs one.
//
// BENCH_BESIDE adds another PC to the loop: "earlier" a PC of an earlier build that knows neither the marks
// nor the waits (it saves a cash-book row every 0.3 to 2 s with the engine's own busy time-out of 3 s, as
// such builds did, and counts its saves refused; a refused commit keeps its lock for 1 to 2 s, as while its
// clerk reads the message, before the save is given up); "frozen" a PC whose report is frozen (as SIGSTOP
// freezes it) for 45 s in the middle of a read, in a statement or in the run that holds the read lock, at
// most once in BENCH_FROZEN_EVERY seconds (15 unless set) after it was let go; "slowed" the same PC slowed
// down instead for those 45 s (stopped 900 ms and let run 100 ms in turn: its read takes that much longer
// with hardly any processor time, as on a PC loaded to the brim or over a share slow to answer). That PC
// reads for 2 s of processor time each time, working all along (its first read for BENCH_FROZEN_READ_MS of
// it, where set), and is frozen or slowed once a read has lasted BENCH_FROZEN_AFTER_MS (at once unless set).
// This process
// and the plain reader show their waits as the program does (a wait notice that never stops a wait), where
// the build has it; the plain reads that waited past the busy time-out, those refused, and the report runs
// that failed are printed with the rest.
//
// BENCH_BESIDE_BUILD names the shared_file_bench of another build (an earlier commit's, built apart): its
// clerk saves cash-book rows beside the loop as this build's clerks do, a PC of that build beside.
//
// BENCH_TOGGLE=1 adds a toggler: a process that, in one save every 0.1 to 0.5 s, moves a count between the
// stock-ins of two goods in the reports' period and back; every report run's figures (a digest of all it
// shows) are compared with those of the quiet run before a toggle and after one (the clerks save under a
// later day, which the reports' figures do not take), and the runs showing either and neither are printed.
// BENCH_TOGGLE=tables toggles every table the reports read in turn (Toggle), report 3c with its class box set.
//
// BENCH_COLD=1 empties the system's file cache before every report run of the loop (as root), so that each
// reads the file from the disk.
//
// BENCH_SETTLING_STATEMENTS=n prints the statements of a settling run that take n ms or more (1: 30 ms).
//
// BENCH_SLOW_MS slows this process's reads: each read that takes the file's read lock (a statement's, a read
// transaction's) waits that long right after it took it, holding it, as over a share slow to answer; the
// quiet runs are slowed as much.
//
// BENCH_LOOPS sets the loops of the four reports (4, or 2 from 10,000,000 movements), BENCH_THREADS the
// threads of the fee runs, BENCH_DIR and BENCH_KEEP=1 keep the generated files for later runs (as for
// large_reports_bench; BENCH_MAKE_ONLY=1 makes them and measures nothing). Build with -DEQUIP_BUILD_BENCH=ON
// -DCMAKE_BUILD_TYPE=Release; run build-bench/bench/reports/shared_file_bench [sizes].
//
// BENCH_ONE runs no loop and starts no other process: one operation alone on the quiet file, so that a tracer
// of the process's system calls (strace -f -y -e trace=fcntl,write) can count the lock calls it makes. The
// ledger is made or reused and closed, the program's connection opened as a plain reader's or a writer's
// is (DBConnect, the busy time-out of 3 s, a wait notice as the program's window installs), the operation
// run once untimed (its first run on the connection), then after BENCH_ONE_PAUSE_MS (1000 unless set) once
// more: that run is the one to count. "read": the count of a day's cash book, as a list window asks;
// "save-account": a cash-book row; "save-voucher": a voucher and an item on it (one clerk's save of two
// transactions); "save-move": a stock move; "report8" (or 3, 9, 10): the report as in the loop. Each phase
// is framed by a line "[one] <phase> begins" / "[one] <phase> ends" written to stderr in one write, for the
// tracer's output to be cut by.
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bills/rows/AccountRow.h"
#include "bills/rows/BillRow.h"
#include "bills/rules/AccountStore.h"
#include "bills/rules/BillRules.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/UpdateMode.h"
#include "core/WaitNotice.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/EngineFiles.h"
#include "db/LockCalls.h"
#include "db/QueryRow.h"
#include "db/SaveWait.h"
#include "db/SqliteSupport.h"
#include "movements/rows/MovementRow.h"
#include "movements/rows/StockMatrixOptions.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockMatrix.h"
#include "reports/rules/FeeComparison.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/WorkPerformance.h"
#include "support/PairedRuns.h"
#include "support/ReportsLedger.h"
#include "support/SavingWriter.h"

namespace {

constexpr int kYear = 2024;
constexpr int kMonth = 6;
/// The day the clerks save under: the ledger's last.
const QString kToday = QStringLiteral("2024-12-31");

NoReportProgress g_none;

/// The figures of a report run as a digest: every figure it shows, to the last bit.
class Figures {
public:
    void add(double value) { m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value)); }
    void add(qint64 value) { m_hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value)); }
    void add(const QString& text) { m_hash.addData(text.toUtf8().append('\0')); }
    QByteArray digest() const { return m_hash.result(); }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

struct Report {
    const char* number;
    /// Runs the report; the digest of its figures.
    std::function<QByteArray()> run;
};

std::vector<Report> reports()
{
    return {
        {"3",
         [] {
             StockMatrixFilter filter;
             filter.officeCode = 1;
             filter.referenceDate = QStringLiteral("2024-06-30");
             const StockMatrix matrix = BuildStockMatrixOrThrow(StockMatrixOptions::stockReport(), filter);
             Figures figures;
             figures.add(qint64(matrix.rowCount()));
             for (int column = 0; column < matrix.columnCount(); ++column) {
                 for (const int row : matrix.cellRows(column))
                     figures.add(qint64(row));
                 for (const double value : matrix.cellValues(column))
                     figures.add(value);
             }
             return figures.digest();
         }},
        // The stock report with its class box set: BENCH_TOGGLE=tables edits a goods into that class and back.
        {"3c",
         [] {
             StockMatrixFilter filter;
             filter.officeCode = 1;
             filter.referenceDate = QStringLiteral("2024-06-30");
             filter.className = QString::fromUtf8(bench::reportsledger::kClasses[2]);
             const StockMatrix matrix = BuildStockMatrixOrThrow(StockMatrixOptions::stockReport(), filter);
             Figures figures;
             figures.add(qint64(matrix.rowCount()));
             for (int column = 0; column < matrix.columnCount(); ++column) {
                 figures.add(matrix.columns()[size_t(column)].name);
                 for (const int row : matrix.cellRows(column))
                     figures.add(qint64(row));
                 for (const double value : matrix.cellValues(column))
                     figures.add(value);
             }
             return figures.digest();
         }},
        {"8",
         [] {
             const FeeComparison::Result result = FeeComparison::run(kYear, kMonth, QStringLiteral("모두보기"), QString(),
                                                                     &MakeEquipmentFees, g_none, QStringLiteral("FrmReport_8"));
             Figures figures;
             for (const FeeComparison::Line& line : result.lines) {
                 figures.add(line.code);
                 for (const double value : {line.price, line.bookValue, line.monthly, line.balance, line.fee, line.depreciation})
                     figures.add(value);
                 for (const std::optional<double>& cost : line.costs)
                     figures.add(cost.value_or(-0.5));
             }
             return figures.digest();
         }},
        {"9",
         [] {
             const ProfitLossAnalysis::Matrix matrix = ProfitLossAnalysis::run(
                 kYear, kMonth, &MakeEquipmentFees, &MakeDepreciation, g_none, QStringLiteral("FrmReport_9"));
             Figures figures;
             for (const auto& row : matrix)
                 for (const double value : row)
                     figures.add(value);
             return figures.digest();
         }},
        {"10",
         [] {
             const WorkPerformance::Result result =
                 WorkPerformance::run(kYear, kMonth, &MakePerformanceFigures, g_none, QStringLiteral("FrmReport_10"));
             Figures figures;
             for (const auto& row : result.cells)
                 for (const qint64 value : row)
                     figures.add(value);
             for (const QString& ratio : result.ratios)
                 figures.add(ratio);
             return figures.digest();
         }},
    };
}

/// The toggles of BENCH_TOGGLE: two stock-ins of two goods in the reports' period, and the count that one
/// save moves from the second to the first (and back the next time). With BENCH_TOGGLE=tables, the toggles of
/// every table the reports read besides, one after another, each forward in a save and back in the next: a
/// goods edited into the class box of report 3c ("소형장비" to "중장비") and back; the first stock-in REPLACEd onto
/// another goods (its row deleted unseen, as another tool's REPLACE does) and back; a cost record's price; a
/// cash-book row's amount.
struct Toggle {
    qint64 first = 0;
    qint64 second = 0;
    qint64 classGoods = 0;
    qint64 firstGoods = 0;
    qint64 otherGoods = 0;
    qint64 cost = 0;
    qint64 account = 0;
    QStringList moveColumns;
    /// How many kinds of toggle there are.
    int kinds = 1;

    /// The rows toggled, the same in every process: the earliest stock-ins of the first two goods, ...
    static Toggle find()
    {
        const auto earliestIn = [](qint64 goods) {
            return DBGetValue(
                       QStringLiteral("SELECT pmove_code FROM product_move WHERE prod_code = ? AND pmove_in_count > 1 "
                                      "AND pmove_date_in BETWEEN '2024-01-01' AND '2024-05-31' ORDER BY pmove_code LIMIT 1"),
                       {goods})
                .toLongLong();
        };
        Toggle t;
        t.first = earliestIn(bench::reportsledger::kFirstGoods);
        t.second = earliestIn(bench::reportsledger::kFirstGoods + 1);
        if (qEnvironmentVariable("BENCH_TOGGLE") != QLatin1String("tables"))
            return t;
        t.kinds = 5;
        t.classGoods = bench::reportsledger::kFirstGoods + 1;
        t.firstGoods = bench::reportsledger::kFirstGoods;
        t.otherGoods = bench::reportsledger::kFirstGoods + 5;
        t.cost = DBGetValue(QStringLiteral("SELECT min(pinfo_code) FROM product_info WHERE pinfo_date BETWEEN '2024-01-01' AND "
                                           "'2024-06-30'"))
                     .toLongLong();
        t.account = DBGetValue(QStringLiteral("SELECT min(account_code) FROM account WHERE account_date BETWEEN '2024-01-01' AND "
                                              "'2024-06-30'"))
                        .toLongLong();
        DBQueryRows(QStringLiteral("SELECT name FROM pragma_table_info('product_move')"), {},
                    [&t](const QueryRow& row) { t.moveColumns << row.fieldText(0); });
        return t;
    }
    /// One save: `count` moved from the second move to the first (a negative count moves it back).
    void move(int count) const { toggle(0, count > 0); }
    /// One save: the toggle of `kind` forward, or back.
    void toggle(int kind, bool forward) const
    {
        DBTransaction transaction;
        const auto run = [](const QString& sql, const QVariantList& values) {
            DBExecute(sql, values, DBExecOption::Raise | DBExecOption::NoMessage);
        };
        const int count = forward ? 1 : -1;
        switch (kind) {
        case 0:
            run(QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count + ? WHERE pmove_code = ?"),
                {count, first});
            run(QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count - ? WHERE pmove_code = ?"),
                {count, second});
            break;
        case 1:
            run(QStringLiteral("UPDATE product SET prod_classname = ? WHERE prod_code = ?"),
                {QString::fromUtf8(bench::reportsledger::kClasses[forward ? 2 : 1]), classGoods});
            break;
        case 2: {
            QStringList values = moveColumns;
            values.replaceInStrings(QRegularExpression(QStringLiteral("^prod_code$")), QStringLiteral("?"));
            run(QStringLiteral("INSERT OR REPLACE INTO product_move (%1) SELECT %2 FROM product_move WHERE pmove_code = ?")
                    .arg(moveColumns.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                {forward ? otherGoods : firstGoods, first});
            break;
        }
        case 3:
            run(QStringLiteral("UPDATE product_info SET pinfo_price = pinfo_price + ? WHERE pinfo_code = ?"),
                {1000 * count, cost});
            break;
        case 4:
            run(QStringLiteral("UPDATE account SET account_price = account_price + ? WHERE account_code = ?"),
                {1000 * count, account});
            break;
        default: break;
        }
        transaction.commit();
    }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1) + 0.5)];
}

std::string spread(const std::vector<double>& values)
{
    char text[160];
    std::snprintf(text, sizeof text, "p50 %7.0f  p90 %7.0f  p99 %7.0f  max %7.0f ms", percentile(values, 0.5),
                  percentile(values, 0.9), percentile(values, 0.99),
                  values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
    return text;
}

/// The steady clock in milliseconds, the same in every process of the machine.
long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// True once the parent closed this process's input: time to stop. Waits up to `ms` for it.
bool stopWithin(int ms)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

/// The waits of a writer's saves (each one clerk's save, as one press of the save key makes it).
std::vector<double> g_waits;

/// Runs one save, timing it; its outcome.
bool timed(const std::function<bool()>& save)
{
    QElapsedTimer clock;
    clock.start();
    const bool saved = save();
    g_waits.push_back(double(clock.nsecsElapsed()) / 1e6);
    return saved;
}

/// One clerk's save of a writer of the given kind (a voucher's header and its item together); the saves made
/// and refused are added up.
void saveOnce(int kind, std::minstd_rand& random, int n, int& saved, int& refused)
{
    const auto count = [&](bool ok) {
        ++(ok ? saved : refused);
        return ok;
    };
    const qint64 goods = bench::reportsledger::kFirstGoods + qint64(random() % bench::reportsledger::kGoods);
    const auto itemOf = [&](const QString& check, qint64 bill) {
        MovementRow row;
        row.pmove_check = check;
        row.billm_code = bill;
        row.pmove_in_site = 2;
        row.pmove_in_client = 2;
        row.prod_code = goods;
        row.pmove_in_count = 1;
        row.pmove_price_day = bench::reportsledger::dayPrice(goods);
        row.pmove_price_month = bench::reportsledger::monthPrice(goods);
        row.pmove_price_md = QStringLiteral("월당");
        row.pmove_date_access = kToday;
        row.pmove_date_in = kToday;
        return row;
    };
    const auto move = [&](const QString& check, qint64 bill) {
        MovementRow row = itemOf(check, bill);
        return count(timed([&] { return SaveMovement(row, UpdateModeNew).saved; }));
    };
    switch (kind) {
    case 1: {
        // A voucher: its header, then an item on it, one clerk's save of two transactions, timed as one.
        BillRow bill;
        bill.billm_out_site_code = 2;
        bill.billm_out_client_code = 7;
        bill.billm_in_site_code = 2;
        bill.billm_in_client_code = 2;
        bill.billm_out_date = kToday;
        bill.billm_in_date = kToday;
        bill.billm_serial = QStringLiteral("B%1-%2").arg(::getpid()).arg(n);
        count(timed([&] {
            const SaveWait::ClerksSave voucher;
            if (BillRules::SaveRecord(bill, UpdateModeNew) != BillRules::HeaderSave::Saved)
                return false;
            MovementRow item = itemOf(QStringLiteral("전표"), bill.billm_code);
            return SaveMovement(item, UpdateModeNew).saved;
        }));
        return;
    }
    case 2: {
        AccountRow row;
        row.account_date = kToday;
        row.account_check = QStringLiteral("제조원가");
        row.account_name = QStringLiteral("소모품비");
        row.account_price = double(1000 * (1 + random() % 500));
        count(timed([&] {
            try {
                return AccountStore::Save(row) != 0;
            } catch (const AppError&) {
                return false;
            }
        }));
        return;
    }
    default: move(QStringLiteral("입고"), 1);
    }
}

/// Tells the parent a writer's saves made and refused, and how long each waited.
void sayResult(int saved, int refused)
{
    std::printf("result %d %d", saved, refused);
    for (double w : g_waits)
        std::printf(" %.1f", w);
    std::printf("\n");
}

/// A writer process: saves every 0.3 to 2 s until its input closes, then prints its saves.
int writer(int kind, const QString& file)
{
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString()))
        return 2;
    PatientClerk clerk;
    setWaitNotice(&clerk);
    std::printf("ready\n");
    std::fflush(stdout);
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> pause(300, 2000);
    int saved = 0;
    int refused = 0;
    for (int n = 0; !stopWithin(pause(random)); ++n)
        saveOnce(kind, random, n, saved, refused);
    DBTerminate();
    sayResult(saved, refused);
    return 0;
}

/// The toggler of BENCH_TOGGLE: moves a count between two goods' stock-ins in one save and back, every 0.1 to
/// 0.5 s, until its input closes; then leaves the ledger as it found it.
int toggler(const QString& file)
{
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString()))
        return 2;
    PatientClerk clerk;
    setWaitNotice(&clerk);
    const Toggle toggle = Toggle::find();
    std::printf("ready\n");
    std::fflush(stdout);
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> pause(100, 500);
    int saved = 0;
    int refused = 0;
    bool moved = false;
    int kind = 0;
    const auto flip = [&] {
        try {
            toggle.toggle(kind, !moved);
            moved = !moved;
            if (!moved)
                kind = (kind + 1) % toggle.kinds;
            return true;
        } catch (const AppError&) {
            return false;
        }
    };
    while (!stopWithin(pause(random)))
        ++(timed(flip) ? saved : refused);
    while (moved && flip()) {
    }
    DBTerminate();
    sayResult(saved, refused);
    return moved ? 3 : 0;
}

/// A plain reader: a count of the day's cash book every 0.2 to 0.5 s until its input closes; `shown`: its
/// waits shown as the program's windows show them (it waits for another PC's save as long as it takes),
/// else refused after the busy time-out.
int reader(const QString& file, bool shown)
{
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString()))
        return 2;
    PatientClerk clerk;
    if (shown)
        setWaitNotice(&clerk);
    std::printf("ready\n");
    std::fflush(stdout);
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> pause(200, 500);
    int failed = 0;
    std::vector<double> times;
    std::vector<long long> begun;
    std::vector<bool> made;
    while (!stopWithin(pause(random))) {
        QElapsedTimer clock;
        clock.start();
        begun.push_back(steadyMs());
        made.push_back(true);
        try {
            bench::keep(DBGetValue(QStringLiteral("SELECT count(*) FROM account WHERE account_date = ?"), {kToday}));
        } catch (const AppError&) {
            ++failed;
            made.back() = false;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    DBTerminate();
    std::printf("result %d %d", int(times.size()) - failed, failed);
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\nbegun");
    for (size_t i = 0; i < begun.size(); ++i)
        std::printf(" %lld%s", begun[i], made[i] ? "" : "!");
    std::printf("\n");
    return 0;
}

/// A PC of an earlier build: saves a cash-book row every 0.3 to 2 s through the bare engine, with its busy
/// time-out of 3 s and neither marks nor a patient wait, until its input closes, then prints its saves.
int earlierWriter(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 3000);
    std::printf("ready\n");
    std::fflush(stdout);
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> pause(300, 2000);
    std::uniform_int_distribution<int> messageRead(1000, 2000);
    int saved = 0;
    int refused = 0;
    while (!stopWithin(pause(random))) {
        const bool ok = timed([&] {
            const QByteArray sql =
                "BEGIN IMMEDIATE; INSERT INTO account (account_date, account_check, account_name, account_price,"
                " account_insemp, account_insdate, account_editemp, account_editdate) VALUES ('"
                + kToday.toUtf8()
                + "', '제조원가', '소모품비', 1000, 1, datetime('now'), 1, datetime('now'));"
                  " COMMIT";
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                return true;
            // Its commit, refused, leaves the save's transaction as it was, with the lock that keeps new
            // readers out, for a second or two (as while its clerk reads the message of the refusal); the
            // save is given up then.
            if (sqlite3_get_autocommit(db) == 0)
                ::poll(nullptr, 0, messageRead(random));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        });
        ++(ok ? saved : refused);
    }
    sqlite3_close(db);
    sayResult(saved, refused);
    return 0;
}

/// The processor time this thread has spent, in milliseconds.
double threadWorkMs()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return double(spent.tv_sec) * 1e3 + double(spent.tv_nsec) / 1e6;
}

/// The PC whose report is frozen or slowed: every 2 to 5 s it reads, working all along, for 2 s of processor time (its first read
/// for BENCH_FROZEN_READ_MS, where set), so that a PC slowed down reads as much for longer, in a statement or in a run that holds
/// the read lock, by turns, and says 'r' on its output once the read has lasted BENCH_FROZEN_AFTER_MS (at once unless set); the
/// orchestrator freezes or slows it then, now and again (Freezer). Ends when its input closes.
int frozenReader(const QString& file)
{
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString()))
        return 2;
    const int firstReadMs =
        qEnvironmentVariableIsEmpty("BENCH_FROZEN_READ_MS") ? 2000 : qEnvironmentVariableIntValue("BENCH_FROZEN_READ_MS");
    const int sayAfterMs = qEnvironmentVariableIntValue("BENCH_FROZEN_AFTER_MS");
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> pause(2000, 5000);
    for (int n = 0; !stopWithin(pause(random)); ++n) {
        const double readMs = n == 0 ? firstReadMs : 2000;
        const double workedBefore = threadWorkMs();
        const auto reading = [&] { return threadWorkMs() - workedBefore < readMs; };
        QElapsedTimer clock;
        clock.start();
        bool said = false;
        const auto sayWhenDue = [&] {
            if (!said && clock.elapsed() >= sayAfterMs && ::write(STDOUT_FILENO, "r", 1) == 1)
                said = true;
        };
        try {
            if (n % 2 == 0) {
                // Statement after statement, each holding the read lock while it reads.
                while (reading()) {
                    SqliteSupport::Statement statement(DBNativeHandle(), QStringLiteral("SELECT prod_code FROM product_move"),
                                                       {});
                    while (reading() && statement.step())
                        sayWhenDue();
                }
            } else {
                SqliteSupport::ReadLock lock;
                if (lock.take(DBNativeHandle()) == SQLITE_OK) {
                    while (reading()) {
                        bench::keep(DBGetValue(QStringLiteral("SELECT count(*) FROM account WHERE account_date = ?"), {kToday}));
                        sayWhenDue();
                    }
                }
            }
        } catch (const AppError&) {
        }
    }
    DBTerminate();
    return 0;
}

/// Starts the frozen reader and freezes it (or, `slowed`, slows it: stopped 900 ms and let run 100 ms in turn)
/// for 45 s in the middle of a read, at most once in `everyS` seconds after it was let go, until stopped.
class Freezer {
public:
    Freezer(const QString& file, int everyS, bool slowed)
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            for (const int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
            const QByteArray path = file.toLocal8Bit();
            ::execl(self.constData(), self.constData(), "--frozen", path.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
        m_control = std::thread([this, everyS, slowed] {
            auto thawed = std::chrono::steady_clock::now() - std::chrono::seconds(everyS);
            char said = 0;
            while (::read(m_output, &said, 1) == 1) {
                if (m_stop || std::chrono::steady_clock::now() - thawed < std::chrono::seconds(everyS))
                    continue;
                ++freezes;
                const long long from = steadyMs();
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
                while (!m_stop && std::chrono::steady_clock::now() < until) {
                    ::kill(m_pid, SIGSTOP);
                    std::this_thread::sleep_for(std::chrono::milliseconds(slowed ? 900 : 100));
                    if (slowed) {
                        ::kill(m_pid, SIGCONT);
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                }
                ::kill(m_pid, SIGCONT);
                thawed = std::chrono::steady_clock::now();
                const std::lock_guard<std::mutex> guard(m_lock);
                m_stood.emplace_back(from, steadyMs());
            }
        });
    }
    ~Freezer() { stop(); }

    /// Thaws the PC for good and ends it.
    void stop()
    {
        if (m_stop.exchange(true))
            return;
        ::kill(m_pid, SIGCONT);
        ::close(m_input);
        ::waitpid(m_pid, nullptr, 0);
        m_control.join();
        ::close(m_output);
    }
    Freezer(const Freezer&) = delete;
    Freezer& operator=(const Freezer&) = delete;

    std::atomic<int> freezes{0};

    /// Whether the steady clock's `ms` fell within a time the PC stood frozen or slowed (until the end while
    /// it stands).
    bool stoodAt(long long ms) const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return std::any_of(m_stood.begin(), m_stood.end(),
                           [ms](const auto& span) { return ms >= span.first && ms < span.second; });
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<long long, long long>> m_stood;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_control;
};

/// What a child printed last: its two counts and its times; a reader also when each read began (the steady
/// clock's milliseconds) and whether it went through.
struct Outcome {
    int done = 0;
    int failed = 0;
    std::vector<double> times;
    std::vector<long long> begun;
    std::vector<bool> made;
};

Outcome outcomeOf(QProcess& child)
{
    child.closeWriteChannel();
    child.waitForFinished(-1);
    Outcome outcome;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("begun ")) {
            const QList<QByteArray> words = line.split(' ');
            for (qsizetype i = 1; i < words.size(); ++i) {
                outcome.made.push_back(!words[i].endsWith('!'));
                outcome.begun.push_back(words[i].chopped(words[i].endsWith('!') ? 1 : 0).toLongLong());
            }
            continue;
        }
        if (!line.startsWith("result "))
            continue;
        const QList<QByteArray> words = line.split(' ');
        outcome.done = words.value(1).toInt();
        outcome.failed = words.value(2).toInt();
        for (qsizetype i = 3; i < words.size(); ++i)
            outcome.times.push_back(words[i].toDouble());
    }
    return outcome;
}

/// BENCH_SLOW_MS: every read of this process's connections that takes the file's read lock (a statement's, a
/// read transaction's) waits that long right after it took it, holding it, as over a share slow to answer.
std::string g_slowName;
int g_slowMs = 0;

void slowReadsOf(const QString& file)
{
    g_slowMs = qEnvironmentVariableIntValue("BENCH_SLOW_MS");
    if (g_slowMs <= 0)
        return;
    g_slowName = "/" + QFileInfo(file).fileName().toStdString();
    EngineFiles::afterReadLocksForTests([](const char* name) {
        const size_t length = std::strlen(name);
        if (length >= g_slowName.size() && g_slowName.compare(0, std::string::npos, name + length - g_slowName.size()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(g_slowMs));
    });
    std::printf("   reads of this PC slowed: %d ms after each read lock taken\n", g_slowMs);
}

/// The ways the side files' locks are answered, each measured in turn (BENCH_LOCK_ANSWERS=disk, =share or
/// =share-own measures one).
struct Way {
    const char* name;
    const char* key;
    LockCalls::Answers answers;
};
const Way kWays[] = {
    {"as on a local disk (the holder's lock named)", "disk", LockCalls::Answers::System},
    {"as over a share (the range asked named, as the Linux SMB client does)", "share", LockCalls::Answers::RangeAsked},
    {"as over a share without POSIX semantics (the range asked and this process's own locks named, as the Linux SMB client "
     "does against a Windows server)",
     "share-own", LockCalls::Answers::RangeAskedOwnToo},
};

bool wanted(const Way& way)
{
    const QByteArray only = qgetenv("BENCH_LOCK_ANSWERS");
    return only.isEmpty() || only == way.key;
}

/// Read transactions begun on the program's connection (the locked runs), and when the first of the
/// report run began.
int g_lockedRuns = 0;
QElapsedTimer g_lockedSince;
/// The longest time one read transaction of the report run held the lock (from its BEGIN to its COMMIT or
/// ROLLBACK: a settling run that lets the file go rolls back), and when the one under way began.
double g_heldMs = 0;
QElapsedTimer g_holdSince;
/// The looks at the file's commits (two for each run without the lock: before its reads and after them).
int g_commitLooks = 0;

/// The longest time a statement of this process ran, outside a transaction (its hold of the read lock), in
/// the report run under way (milliseconds), on any of its connections.
std::atomic<qint64> g_longestStatementNs{0};

/// BENCH_SETTLING_STATEMENTS=n: the statements of a settling run that take n ms or more are printed (30 for 1).
const qint64 g_settlingStatementsNs = [] {
    const int ms = qEnvironmentVariableIntValue("BENCH_SETTLING_STATEMENTS");
    return ms == 1 ? qint64(30000000) : qint64(ms) * 1000000;
}();

int profileStatements(unsigned kind, void* context, void* statement, void* ns)
{
    if (kind != SQLITE_TRACE_PROFILE)
        return 0;
    sqlite3* db = static_cast<sqlite3*>(context);
    const qint64 took = qint64(*static_cast<sqlite3_int64*>(ns));
    if (g_settlingStatementsNs > 0 && DBReadRuns::current() == DBReadRuns::Run::Settling && took >= g_settlingStatementsNs)
        std::printf("      settling statement %.0f ms: %.300s\n", double(took) / 1e6,
                    sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    if (!sqlite3_get_autocommit(db) || !sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(statement)))
        return 0;
    for (qint64 longest = g_longestStatementNs.load();
         took > longest && !g_longestStatementNs.compare_exchange_weak(longest, took);) {
    }
    return 0;
}

int countBegins(unsigned kind, void* context, void* statement, void* sql)
{
    if (kind == SQLITE_TRACE_PROFILE)
        return profileStatements(kind, context, statement, sql);
    const char* text = static_cast<const char*>(sql);
    if (std::strcmp(text, "PRAGMA data_version") == 0)
        ++g_commitLooks;
    if (std::strcmp(text, "BEGIN") == 0) {
        if (g_lockedRuns++ == 0)
            g_lockedSince.start();
        g_holdSince.start();
    }
    if ((std::strcmp(text, "COMMIT") == 0 || std::strcmp(text, "ROLLBACK") == 0) && g_holdSince.isValid()) {
        g_heldMs = std::max(g_heldMs, double(g_holdSince.nsecsElapsed()) / 1e6);
        g_holdSince.invalidate();
    }
    return 0;
}

/// A line on stderr in one write call, to cut a tracer's output by.
void phase(const char* what, const char* edge)
{
    char line[128];
    const int n = std::snprintf(line, sizeof line, "[one] %s %s\n", what, edge);
    if (n > 0 && ::write(STDERR_FILENO, line, size_t(std::min(n, int(sizeof line) - 1))) < 0)
        std::perror("write");
}

/// BENCH_ONE: the operation `which` alone on the program's connection to `file`, its first run and, after a
/// pause, the one to count (see the top of the file). 0 when done.
int one(const QString& which, const QString& file)
{
    std::function<void()> operation;
    std::minstd_rand random(1);
    int n = 0;
    int saved = 0;
    int refused = 0;
    if (which == QLatin1String("read"))
        operation = [] {
            bench::keep(DBGetValue(QStringLiteral("SELECT count(*) FROM account WHERE account_date = ?"), {kToday}));
        };
    else if (which == QLatin1String("save-account"))
        operation = [&] { saveOnce(2, random, n++, saved, refused); };
    else if (which == QLatin1String("save-voucher"))
        operation = [&] { saveOnce(1, random, n++, saved, refused); };
    else if (which == QLatin1String("save-move"))
        operation = [&] { saveOnce(3, random, n++, saved, refused); };
    else {
        for (const Report& r : reports()) {
            if (which == QLatin1String("report") + QLatin1String(r.number))
                operation = r.run;
        }
    }
    if (!operation) {
        std::fprintf(stderr,
                     "BENCH_ONE: %s is none of read, save-account, save-voucher, save-move, report3, report8, "
                     "report9, report10\n",
                     qUtf8Printable(which));
        return 1;
    }
    const QByteArray name = which.toUtf8();
    phase("connect", "begins");
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString()))
        return 2;
    PatientClerk clerk;
    setWaitNotice(&clerk);
    phase("connect", "ends");
    phase("first", "begins");
    operation();
    phase("first", "ends");
    const int pauseMs =
        qEnvironmentVariableIsEmpty("BENCH_ONE_PAUSE_MS") ? 1000 : qEnvironmentVariableIntValue("BENCH_ONE_PAUSE_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    phase(name.constData(), "begins");
    operation();
    phase(name.constData(), "ends");
    phase("close", "begins");
    setWaitNotice(nullptr);
    DBTerminate();
    phase("close", "ends");
    std::printf("%s: twice on %s (%d saved, %d refused)\n", name.constData(), qUtf8Printable(file), saved, refused);
    return 0;
}

/// Empties the system's cache of files (BENCH_COLD), so that a report reads the file from the disk as after
/// a start of the machine; says so once where the system refuses (it takes root).
void dropFileCache()
{
    ::sync();
    if (FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        std::fputs("1\n", f);
        if (std::fclose(f) == 0)
            return;
    }
    static bool said = false;
    if (!std::exchange(said, true))
        std::printf("   the file cache could not be emptied (BENCH_COLD takes root): the runs are warm\n");
}

int orchestrate(int argc, char** argv)
{
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    if (const int threads = qEnvironmentVariableIntValue("BENCH_THREADS"); threads > 0)
        SharedFeeSpans::setThreads(threads);
    std::printf("several PCs on one file: reports 3, 8, 9, 10 in a loop here, %s writers saving every 0.3-2 s, two "
                "plain readers every 0.2-0.5 s (one with a window); the writers wait patiently (wait notice)\n",
                qEnvironmentVariableIsEmpty("BENCH_CLERKS") ? "3" : qPrintable(qEnvironmentVariable("BENCH_CLERKS")));
    for (const int size : bench::sizesFrom(argc, argv, {1000000})) {
        if (!bench::openReportsLedger(size))
            return 1;
        if (qEnvironmentVariable("BENCH_MAKE_ONLY") == QLatin1String("1")) {
            DBTerminate();
            continue;
        }
        if (const QString which = qEnvironmentVariable("BENCH_ONE"); !which.isEmpty()) {
            DBTerminate();
            if (const int failed = one(which, bench::reportsLedgerPath(size)))
                return failed;
            continue;
        }
        SetDBBusyTimeout(3000);
        const QString file = bench::reportsLedgerPath(size);
        slowReadsOf(file);
        std::printf("\n== %d movements (%s)\n   load %s\n", size, qUtf8Printable(file), bench::loadAverage().c_str());
        std::fflush(stdout);
        // The read connections of the reports' threads are traced too: the longest statement any held the file.
        SqliteSupport::onOpenForTests([](sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, profileStatements, db); });
        const std::vector<Report> list = reports();
        // Another PC's save makes every connection read the file's pages again.
        sqlite3* other = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(other, 3000);
        const auto anotherPcSaves = [other] {
            sqlite3_exec(other, "CREATE TABLE IF NOT EXISTS bench_touch (n); INSERT INTO bench_touch VALUES (1)", nullptr,
                         nullptr, nullptr);
        };
        std::minstd_rand random(2);
        int quietSaves = 0;
        int quietRefused = 0;
        // On the wall's clock, as the runs under the load: a report's threads work beside the program's.
        const auto wallMs = [](const std::function<void()>& run) {
            QElapsedTimer clock;
            clock.start();
            run();
            return double(clock.nsecsElapsed()) / 1e6;
        };
        // BENCH_TOGGLE: a toggler saves beside the loop, and every run's figures are those of a quiet run before
        // one of its saves or after it.
        const bool toggling = !qEnvironmentVariableIsEmpty("BENCH_TOGGLE");
        const Toggle toggle = toggling ? Toggle::find() : Toggle();
        std::vector<QByteArray> quietFigures;
        // Of each report, the figures of each kind of toggle made.
        std::vector<std::vector<QByteArray>> toggledFigures;
        for (const Report& r : list) {
            r.run();
            const double warm = wallMs(r.run);
            anotherPcSaves();
            const double afterASave = wallMs(r.run);
            // A clerk's movement: the goods' ledger changed, as it has for a report under the clerks' load.
            saveOnce(3, random, quietSaves + quietRefused, quietSaves, quietRefused);
            QByteArray figures;
            const double afterAMove = wallMs([&] { figures = r.run(); });
            std::printf("   report %-2s on the quiet file: warm run %6.0f ms, run after another PC's save %6.0f ms, after a "
                        "movement saved %6.0f ms\n",
                        r.number, warm, afterASave, afterAMove);
            if (toggling) {
                // The figures before each of the toggler's saves and after it (the clerks save under a later day).
                quietFigures.push_back(figures);
                toggledFigures.emplace_back();
                for (int kind = 0; kind < toggle.kinds; ++kind) {
                    toggle.toggle(kind, true);
                    toggledFigures.back().push_back(r.run());
                    toggle.toggle(kind, false);
                    if (quietFigures.back() == toggledFigures.back().back())
                        std::printf("   report %-2s shows no change of the toggler's save of kind %d\n", r.number, kind);
                }
            }
            std::fflush(stdout);
        }
        sqlite3_close(other);
        for (const Way& way : kWays) {
            if (!wanted(way))
                continue;
            // Every process answers so, the children started below too.
            LockCalls::answerAs(way.answers);
            std::printf("\n   -- the side files' locks answered %s\n", way.name);
            std::vector<std::unique_ptr<QProcess>> children;
            const auto start = [&](const QStringList& args, const QString& program = QString()) {
                auto child = std::make_unique<QProcess>();
                child->setProcessChannelMode(QProcess::SeparateChannels);
                child->setStandardErrorFile(QProcess::nullDevice());
                child->start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, args);
                child->waitForReadyRead(60000);
                children.push_back(std::move(child));
            };
            const int clerks = qEnvironmentVariableIsEmpty("BENCH_CLERKS") ? 3 : qEnvironmentVariableIntValue("BENCH_CLERKS");
            for (int clerk = 0; clerk < clerks; ++clerk)
                start({QStringLiteral("--writer"), QString::number(1 + clerk % 3), file});
            start({QStringLiteral("--reader"), file});
            start({QStringLiteral("--plain-reader"), file});
            const QString beside = qEnvironmentVariable("BENCH_BESIDE");
            if (beside == QLatin1String("earlier"))
                start({QStringLiteral("--earlier"), file});
            // A clerk of another build of this benchmark saving cash-book rows: a PC of that build beside.
            const QString besideBuild = qEnvironmentVariable("BENCH_BESIDE_BUILD");
            if (!besideBuild.isEmpty())
                start({QStringLiteral("--writer"), QStringLiteral("2"), file}, besideBuild);
            if (toggling)
                start({QStringLiteral("--toggler"), file});
            // BENCH_COLD=1: every report run under the load starts with the system's file cache emptied.
            const bool cold = qEnvironmentVariable("BENCH_COLD") == QLatin1String("1");
            int figuresBefore = 0;
            int figuresAfter = 0;
            int figuresWrong = 0;
            std::unique_ptr<Freezer> freezer;
            if (beside == QLatin1String("frozen") || beside == QLatin1String("slowed")) {
                const int every =
                    qEnvironmentVariableIsEmpty("BENCH_FROZEN_EVERY") ? 15 : qEnvironmentVariableIntValue("BENCH_FROZEN_EVERY");
                freezer = std::make_unique<Freezer>(file, every, beside == QLatin1String("slowed"));
            }
            // The reports wait for other PCs' saves as the program's windows make them wait, where the build can.
            PatientClerk clerk;
            WaitNotice* const before = setWaitNotice(&clerk);

            const int loops = qEnvironmentVariableIsEmpty("BENCH_LOOPS") ? (size >= 10000000 ? 2 : 4)
                                                                         : qEnvironmentVariableIntValue("BENCH_LOOPS");
            sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, countBegins, DBNativeHandle());
            std::vector<double> longestStatements;
            int runs = 0;
            int lockedRuns = 0;
            int lockStarts = 0;
            int failedRuns = 0;
            int runsAgain = 0;
            int mostAgain = 0;
            std::vector<std::vector<double>> times(list.size());
            std::vector<double> locked;
            std::vector<double> held;
            QElapsedTimer all;
            all.start();
            for (int loop = 0; loop < loops; ++loop) {
                for (size_t r = 0; r < list.size(); ++r) {
                    g_lockedRuns = 0;
                    g_heldMs = 0;
                    g_commitLooks = 0;
                    g_longestStatementNs = 0;
                    if (cold)
                        dropFileCache();
                    QElapsedTimer clock;
                    clock.start();
                    try {
                        const QByteArray figures = list[r].run();
                        if (toggling) {
                            if (figures == quietFigures[r])
                                ++figuresBefore;
                            else if (std::find(toggledFigures[r].begin(), toggledFigures[r].end(), figures)
                                     != toggledFigures[r].end())
                                ++figuresAfter;
                            else {
                                ++figuresWrong;
                                std::printf("   report %s showed figures of no quiet run\n", list[r].number);
                            }
                        }
                    } catch (const AppError& error) {
                        ++failedRuns;
                        std::printf("   report %s failed: %s\n", list[r].number, qUtf8Printable(error.description()));
                    }
                    times[r].push_back(double(clock.nsecsElapsed()) / 1e6);
                    const DBReadRuns::Stats stats = DBReadRuns::lastStats();
                    longestStatements.push_back(double(g_longestStatementNs.load()) / 1e6);
                    std::printf("   report %-2s %6.0f ms: %d runs without the lock (%lld ms), %d settling (%lld ms), longest "
                                "hold %lld ms, longest statement without a transaction %.0f ms\n",
                                list[r].number, times[r].back(), stats.freeRuns, static_cast<long long>(stats.freeRunsMs),
                                stats.settlingRuns, static_cast<long long>(stats.settlingRunsMs),
                                static_cast<long long>(stats.longestHoldMs), longestStatements.back());
                    if (g_lockedRuns > 0) {
                        locked.push_back(double(g_lockedSince.nsecsElapsed()) / 1e6);
                        held.push_back(g_heldMs);
                    }
                    ++runs;
                    const int again = std::max(0, g_commitLooks / 2 + g_lockedRuns - 1);
                    runsAgain += again;
                    mostAgain = std::max(mostAgain, again);
                    lockStarts += g_lockedRuns;
                    lockedRuns += g_lockedRuns > 0 ? 1 : 0;
                }
            }
            const double seconds = double(all.elapsed()) / 1000.0;
            setWaitNotice(before);
            int freezes = 0;
            // Kept until the readers told their reads: the times the PC stood frozen or slowed.
            std::unique_ptr<Freezer> stood;
            if (freezer) {
                freezes = freezer->freezes;
                freezer->stop();
                stood = std::move(freezer);
            }
            sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr);
            Outcome saves;
            for (size_t c = 0; c < size_t(clerks); ++c) {
                const Outcome o = outcomeOf(*children[c]);
                saves.done += o.done;
                saves.failed += o.failed;
                saves.times.insert(saves.times.end(), o.times.begin(), o.times.end());
                std::printf("   writer %zu: %d saved, %d refused, longest save %.0f ms\n", c + 1, o.done, o.failed,
                            o.times.empty() ? 0.0 : *std::max_element(o.times.begin(), o.times.end()));
            }
            const Outcome reads = outcomeOf(*children[size_t(clerks)]);
            const Outcome plainReads = outcomeOf(*children[size_t(clerks) + 1]);
            size_t next = size_t(clerks) + 2;
            if (beside == QLatin1String("earlier")) {
                const Outcome earlier = outcomeOf(*children[next++]);
                std::printf("   the PC of an earlier build: %d saved, %d refused; wait %s\n", earlier.done, earlier.failed,
                            spread(earlier.times).c_str());
            }
            if (!besideBuild.isEmpty()) {
                const Outcome other = outcomeOf(*children[next++]);
                std::printf("   the clerk of %s: %d saved, %d refused; wait %s\n", qUtf8Printable(besideBuild), other.done,
                            other.failed, spread(other.times).c_str());
            }
            if (toggling) {
                const Outcome toggles = outcomeOf(*children[next++]);
                std::printf("   the toggler: %d saved, %d refused; wait %s\n   figures of the report runs: %d as before a "
                            "toggle, %d as after one, %d as of no quiet run\n",
                            toggles.done, toggles.failed, spread(toggles.times).c_str(), figuresBefore, figuresAfter,
                            figuresWrong);
            }
            if (freezer || beside == QLatin1String("frozen") || beside == QLatin1String("slowed"))
                std::printf("   the %s PC was %s %d times for 45 s in the middle of a read\n", qUtf8Printable(beside),
                            qUtf8Printable(beside), freezes);
            std::printf("   %.0f s: %d report runs (%d failed), %d of them needed the locked run (%d read transactions begun)\n",
                        seconds, runs, failedRuns, lockedRuns, lockStarts);
            std::printf("   runs made again (spoilt by a save): %d in all, at most %d in one report\n", runsAgain, mostAgain);
            std::printf("   longest statement without a transaction in a report run: %s\n", spread(longestStatements).c_str());
            for (size_t r = 0; r < list.size(); ++r)
                std::printf("   report %-2s runs under the load: %s\n", list[r].number, spread(times[r]).c_str());
            std::printf(
                "   the longest read transaction of a run held the lock: %s\n   from the locked run's start to the report's end: %s\n",
                spread(held).c_str(), spread(locked).c_str());
            std::printf("   saves: %d made, %d refused; wait %s\n", saves.done, saves.failed, spread(saves.times).c_str());
            const auto stalls = std::count_if(reads.times.begin(), reads.times.end(), [](double t) { return t >= 1000; });
            const auto pastTimeOut = std::count_if(reads.times.begin(), reads.times.end(), [](double t) { return t >= 3000; });
            std::printf("   plain reads with a window: %d made, %d failed, %ld of 1 s or more, %ld of 3 s or more; time %s\n",
                        reads.done, reads.failed, long(stalls), long(pastTimeOut), spread(reads.times).c_str());
            std::printf("   plain reads without a window: %d made, %d refused; time %s\n", plainReads.done, plainReads.failed,
                        spread(plainReads.times).c_str());
            if (stood) {
                // The reads that began while the PC stood frozen or slowed: what a save behind it cost the others.
                const auto whileStood = [&stood](const Outcome& o, int* count, int* refused) {
                    std::vector<double> times;
                    for (size_t i = 0; i < o.begun.size() && i < o.times.size(); ++i) {
                        if (!stood->stoodAt(o.begun[i]))
                            continue;
                        times.push_back(o.times[i]);
                        *refused += o.made[i] ? 0 : 1;
                    }
                    *count = int(times.size());
                    return times;
                };
                int shownCount = 0, shownFailed = 0, plainCount = 0, plainRefused = 0;
                const std::vector<double> shown = whileStood(reads, &shownCount, &shownFailed);
                const std::vector<double> plain = whileStood(plainReads, &plainCount, &plainRefused);
                std::printf("   reads begun while the PC stood %s: with a window %d (%d failed), longest %.0f ms; without a "
                            "window %d, %d refused, longest %.0f ms\n",
                            qUtf8Printable(beside), shownCount, shownFailed,
                            shown.empty() ? 0.0 : *std::max_element(shown.begin(), shown.end()), plainCount, plainRefused,
                            plain.empty() ? 0.0 : *std::max_element(plain.begin(), plain.end()));
                stood.reset();
            }
            std::printf("   load %s\n", bench::loadAverage().c_str());
            std::fflush(stdout);
        }
        LockCalls::answerAs(LockCalls::Answers::System);
        DBTerminate();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::registerEveryTable();
    if (argc >= 4 && std::strcmp(argv[1], "--writer") == 0)
        return writer(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 3 && std::strcmp(argv[1], "--reader") == 0)
        return reader(QString::fromLocal8Bit(argv[2]), true);
    if (argc >= 3 && std::strcmp(argv[1], "--plain-reader") == 0)
        return reader(QString::fromLocal8Bit(argv[2]), false);
    if (argc >= 3 && std::strcmp(argv[1], "--toggler") == 0)
        return toggler(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--earlier") == 0)
        return earlierWriter(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--frozen") == 0)
        return frozenReader(QString::fromLocal8Bit(argv[2]));
    return orchestrate(argc, argv);
}
