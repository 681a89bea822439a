// The calculations over a generated ledger (5,000 goods in six classes, 500 locations, four years):
//  - the usage-fee settlement of one location for one month (RunSettlement) against one bare read of all
//    that location's movements into and out of it (goal: within 3x), at 10,000, 100,000 and 1,000,000
//    movements, with the heap's peak during the run (goal: flat in the ledger's size);
//  - the performance table of a year (FrmCalculation_5, year flag on, December) against one bare scan of
//    that year's movements (goal: under 5x), at 100,000 and 1,000,000 movements.
// Each pair runs in the same process in alternating order per repetition (median, min and max of the
// per-repetition ratios); each ledger is built once per size, in a file of its own. The query plans are
// printed first. Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/calc/calc_bench [movements ...]   (default 10000 100000 1000000; BENCH_REPS=9;
//   the table at the largest size with 3 repetitions)
#include <malloc.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <thread>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "bills/repo/BillsTables.h"
#include "calc/repo/SettlementRepo.h"
#include "calc/repo/FeeMoveRepo.h"
#include "calc/rules/EquipmentFees.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SettlementEngine.h"
#include "core/AppState.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "movements/rows/MovementKind.h"
#include "support/PairedRuns.h"
#include "support/RandomLedger.h"

namespace {

constexpr int kGoods = 5000;
// Has to stay in step with location(), which maps the indexes 0 to 499 to sites 3 to 102 with
// clients 3 to 7.
constexpr int kLocations = 500;
// Size of the open ledger. growLedger() continues from it and openLedger() sets it to 0 with each
// new file.
int g_movements = 0;

// Five clients per site: index 123 gives site 3 + 24 = 27 and client 3 + 3 = 6. The mapping is one
// to one, so different indexes are different locations.
StockLocation location(int index)
{
    return StockLocation(SiteCode(3 + index / 5), ClientCode(3 + index % 5));
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool makeGoods()
{
    sqlite3* db = DBNativeHandle();
    const char* classes[] = {"경차량", "중장비", "소형장비", "자 재", "시험기구", "측량기"};
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "INSERT INTO product (office_code, prod_classname, prod_name, prod_buy_date, prod_price_in, prod_check_print)"
        " VALUES (1, ?, ?, '2022-05-01', 6001000, '표시')";
    if (!exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // The classes take turns, so the first two get 834 goods and the other four 833.
    for (int i = 0; i < kGoods; ++i) {
        const std::string name = "물품 " + std::to_string(i);
        // The class names are literals that outlive the statement, so SQLite may use them in
        // place. The name below is local to the pass and has to be copied.
        sqlite3_bind_text(stmt, 1, classes[i % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return exec(db, "COMMIT");
}

/// Grows the ledger with bare statements: stock-ins, stock-outs, vouchers, purchases and sales of random
/// goods at random locations, dated over 2021 to 2024, half monthly and half daily fees.
bool growLedger(int count)
{
    sqlite3* db = DBNativeHandle();
    // The seed depends on the starting size, so a ledger grown further doesn't repeat its first
    // draws. Ledgers started empty share one seed, which makes the smaller one's rows the
    // beginning of the larger one's.
    std::mt19937 random(20240301u + unsigned(g_movements));
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> places(0, kLocations - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    // Offsets 0 to 1,459 from 2021-01-01, so the last possible date is 2024-12-30.
    std::uniform_int_distribution<int> days(0, 4 * 365 - 1);
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_insemp, pmove_insdate, pmove_editemp,"
        " pmove_editdate) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, 0, 1000, 30000, ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2,"
        " '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (!exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const QDate start(2021, 1, 1);
    for (; g_movements < count; ++g_movements) {
        // One roll of 0 to 99 decides the kind, and the kind decides which sides the movement has.
        const QString& kind = bench::kindOfRoll(kinds(random));
        const bool arrives = bench::arrivesSomewhere(kind);
        const bool leaves = bench::leavesSomewhere(kind);
        // A side that the kind lacks gets StockLocation::none() and uses up no random number.
        // Source and destination are drawn independently, so they can be the same place.
        const StockLocation from = leaves ? location(places(random)) : StockLocation::none();
        const StockLocation to = arrives ? location(places(random)) : StockLocation::none();
        const QByteArray kindText = kind.toUtf8();
        // Odd movements are charged by the month and even ones by the day. Both prices are stored
        // in each row; this text tells which applies.
        const QByteArray basis = (g_movements % 2 ? QStringLiteral("월당") : QStringLiteral("일당")).toUtf8();
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        // Runs through 1, 2 and 3. It hides the parameter of the same name inside the body only;
        // the loop condition still compares with the target size.
        const double count = 1 + g_movements % 3;
        sqlite3_bind_text(stmt, 1, kindText.constData(), int(kindText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, from.site());
        sqlite3_bind_int64(stmt, 3, from.client());
        sqlite3_bind_int64(stmt, 4, to.site());
        sqlite3_bind_int64(stmt, 5, to.client());
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
        // Stock-ins and purchases carry their quantity in the in-count and 0 in the out-count, the
        // other kinds the reverse. For movement 4 the quantity is 2, so a stock-in stores 0 and 2.
        sqlite3_bind_double(stmt, 7, kind == MovementKind::kIn || kind == MovementKind::kPurchase ? 0 : count);
        sqlite3_bind_double(stmt, 8, kind == MovementKind::kIn || kind == MovementKind::kPurchase ? count : 0);
        sqlite3_bind_text(stmt, 9, basis.constData(), int(basis.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // The statistics are refreshed after the growth, so that the planner chooses its indexes for
    // the ledger's real size.
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

/// Steps a statement to its end reading every column, as a bare loop over the engine.
long long stepAll(const char* sql, const std::vector<long long>& ints, const std::vector<std::string>& texts)
{
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    // Returns -1 if the statement can't be prepared, which differs from 0 for a statement without
    // rows.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    int n = 1;
    // The integers take the first parameters and the texts those after them, so a statement that
    // mixes the two must number its placeholders that way.
    for (long long v : ints)
        sqlite3_bind_int64(stmt, n++, v);
    // Bound without a copy: the caller's strings live until this call returns, and the statement
    // is finalized before that.
    for (const std::string& t : texts)
        sqlite3_bind_text(stmt, n++, t.c_str(), -1, SQLITE_STATIC);
    long long rows = 0;
    double sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Text counts with its length and other values as a number, so each column is really
            // fetched. The sum itself has no meaning.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(stmt, c);
            else
                sink += sqlite3_column_double(stmt, c);
        }
    }
    bench::keep(sink);
    sqlite3_finalize(stmt);
    return rows;
}

// ?1 and ?2 appear in both halves, so two bound values serve four places. UNION ALL keeps
// duplicates: a movement from the location to itself is read twice. There is no date limit, so the
// read covers the location's whole history.
const char* kLocationRead =
    "SELECT pmove_code, pmove_check, prod_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
    " pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_md, pmove_price_month,"
    " pmove_price_day, pmove_date_in, pmove_date_end FROM product_move WHERE pmove_in_site = ?1 AND pmove_in_client = ?2"
    " UNION ALL SELECT pmove_code, pmove_check, prod_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
    " pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_md, pmove_price_month,"
    " pmove_price_day, pmove_date_in, pmove_date_end FROM product_move WHERE pmove_out_site = ?1 AND pmove_out_client = ?2";

// Both bounds are included. The same 16 columns as in kLocationRead are read, so the two floors do
// equal work per row.
const char* kYearScan =
    "SELECT pmove_code, pmove_check, prod_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
    " pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_md, pmove_price_month,"
    " pmove_price_day, pmove_date_in, pmove_date_end FROM product_move WHERE pmove_date_in >= ? AND pmove_date_in <= ?";

void printPlan(const char* title, const BoundStatement& statement)
{
    std::printf("plan of %s:\n", title);
    Recordset rs;
    QVariantList values = statement.values;
    if (DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, values) > 0) {
        // Column 3 of SQLite's plan output, counted from 0, holds the readable description of the
        // step; the ones before it are numbers.
        for (; !rs.eof(); rs.moveNext())
            std::printf("   %s\n", rs.field(3).toString().toUtf8().constData());
    }
    CloseRecordset(rs);
}

/// The heap's peak above its level at the start while work runs (sampled by a watcher thread).
double heapPeakMb(const std::function<void()>& work)
{
    // The level before the work is subtracted from each sample, so the ledger's connection and
    // other data already on the heap don't count.
    const double base = double(mallinfo2().uordblks);
    std::atomic<bool> done{false};
    std::atomic<double> peak{0};
    std::thread watcher([&] {
        while (!done) {
            // A sample only sees the heap at that moment, so a short peak between two samples is
            // missed and the result is a lower bound.
            const double now = double(mallinfo2().uordblks) - base;
            // The watcher is the only writer of peak, so a separate compare and store can't lose
            // an update.
            if (now > peak)
                peak = now;
            // Yielding instead of sleeping keeps the samples close together, but occupies a core
            // during the work. That is why main() takes the peak in a run of its own, outside the
            // timed pairs.
            std::this_thread::yield();
        }
    });
    work();
    done = true;
    // The join comes before peak is read, so the last sample is included. One more reading below
    // covers memory still held when the work ended. The result is in units of 1,000,000 bytes.
    watcher.join();
    return std::max(peak.load(), double(mallinfo2().uordblks) - base) / 1e6;
}

/// A fresh database file with the goods, connected.
bool openLedger(const QString& path)
{
    CreateNewDatabase(path, QString());
    // growLedger() would otherwise count from the previous ledger's size and add too few rows to
    // the new file.
    g_movements = 0;
    return DBConnect(path, QString()) && makeGoods();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    QTemporaryDir dir;
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {10000, 100000, 1000000});
    const int repetitions = bench::repetitionsFrom(9);
    // Used as it is by the CALC_BENCH_TABLE_ONLY branch. The normal run closes it at its first
    // size and works on one file per size.
    if (!openLedger(dir.filePath(QStringLiteral("ledger.mdb")))) {
        std::fprintf(stderr, "could not make the benchmark database\n");
        return 1;
    }
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    const StockLocation at = location(123);
    // The two settlements differ only in the last argument: false settles June alone, true January
    // to June.
    const SettlementParams params = SettlementParams::statement(at, 2023, 6, QStringLiteral("모두보기"), false);
    const SettlementParams cumulative = SettlementParams::statement(at, 2023, 6, QStringLiteral("모두보기"), true);

    // Any value of the variable selects this branch, even an empty one. It prints single timings
    // without repetitions and returns before the paired runs.
    if (std::getenv("CALC_BENCH_TABLE_ONLY")) {
        // Where the performance table's time goes: its ledger read alone, bare, by the goods index and by a scan.
        if (!growLedger(1000000))
            return 1;
        const BoundStatement moves = FeeMoveRepo::movesStatement({}, QStringLiteral("2023-12-31"));
        // Holds the statement as the repo writes it, with NOT INDEXED, so this is the one that
        // scans. The second copy drops those words and leaves the planner free to use an index.
        const std::string indexed = moves.sql.toStdString();
        std::string scanned = indexed;
        // 22 is the length of the searched phrase. The phrase must occur in the repo's statement
        // exactly like this: if find() fails, replace() throws std::out_of_range.
        scanned.replace(scanned.find("AS m NOT INDEXED INNER"), 22, "AS m INNER");
        for (const std::string& sql : {indexed, scanned}) {
            QString text = QString::fromStdString(sql);
            std::vector<std::string> texts;
            std::string bound = sql;
            // Values: the three kinds, the end date, then the two kinds of the order.
            const double start = bench::nowMs();
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(DBNativeHandle(), sql.c_str(), -1, &stmt, nullptr);
            const std::string in = "입고", out = "출고", voucher = "전표", end = "2023-12-31";
            // Six values bound by hand in the order the statement expects them, so a changed
            // parameter list in movesStatement() has to be followed here. The strings outlive the
            // statement, which is finalized within the same pass.
            sqlite3_bind_text(stmt, 1, in.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, out.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, voucher.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, end.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 5, in.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 6, voucher.c_str(), -1, SQLITE_STATIC);
            long rows = 0;
            // Steps without reading a column, so the time is that of finding, joining and ordering
            // the rows alone.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                ++rows;
            sqlite3_finalize(stmt);
            std::printf("fee moves %s: %ld rows, %.1f ms\n", sql == indexed ? "by a scan (as read)" : "by the goods index", rows,
                        bench::nowMs() - start);
        }
        const double start = bench::nowMs();
        bench::keep(BuildFeeSpans({}, QStringLiteral("2023-01-01"), QStringLiteral("2023-12-31")).size());
        std::printf("BuildFeeSpans: %.1f ms\n", bench::nowMs() - start);
        const double tableStart = bench::nowMs();
        {
            FrmCalculation_5 calc;
            // The year, the month and the year flag have to be set before Refresh_Sheet() builds
            // the table. The inner block ends before the clock is read, so destroying the object
            // is timed as well.
            calc.SetFormMode(2023, 12, true);
            bench::keep(calc.Refresh_Sheet());
        }
        std::printf("FrmCalculation_5 (December 2023, year): %.1f ms\n", bench::nowMs() - tableStart);
        const double scanStart = bench::nowMs();
        bench::keep(stepAll(kYearScan, {}, {"2023-01-01", "2023-12-31"}));
        std::printf("bare year scan: %.1f ms\n", bench::nowMs() - scanStart);
        return 0;
    }
    std::printf("times: %s; %d repetitions; ratios are work / floor per repetition\n", bench::clockName(), repetitions);
    std::vector<bench::Pair> settlement;
    for (size_t s = 0; s < sizes.size(); ++s) {
        const long size = sizes[s];
        const QString path = dir.filePath(QStringLiteral("ledger-%1.mdb").arg(size));
        // Closes the ledger of the previous size, or ledger.mdb on the first pass, before the next
        // file is opened.
        DBTerminate();
        if (!openLedger(path) || !growLedger(int(size))) {
            std::fprintf(stderr, "could not make the ledger of %ld movements\n", size);
            return 1;
        }
        // The plans are printed for the first ledger alone; on a larger one the planner has other
        // statistics and may choose differently.
        if (s == 0) {
            printPlan("the deliveries", SettlementRepo::deliveriesStatement(params));
            printPlan("the moves out", SettlementRepo::departuresStatement(params));
            printPlan("the fee moves", FeeMoveRepo::movesStatement({}, QStringLiteral("2023-12-31")));
        }
        size_t rows = 0;
        const bench::Pair month = bench::runPaired(
            repetitions, [&] { rows = RunSettlement(params).rows.size(); },
            [&] {
                bench::keep(stepAll(kLocationRead, {at.site(), at.client()}, {}));
            });
        // The floor is the same read as for the single month, since that read isn't limited by
        // date. The two ratios can therefore be compared directly.
        const bench::Pair sum = bench::runPaired(
            repetitions, [&] { rows += RunSettlement(cumulative).rows.size(); },
            [&] {
                bench::keep(stepAll(kLocationRead, {at.site(), at.client()}, {}));
            });
        const double peak = heapPeakMb([&] { bench::keep(RunSettlement(cumulative).rows.size()); });
        // An extra untimed read that supplies the number of movements for the line below.
        const long long locationMoves = stepAll(kLocationRead, {at.site(), at.client()}, {});
        if (s == 0)
            bench::printHeader("settlement of one location, June 2023 (goal <= 3x)", "RunSettlement (month)",
                               "bare read of the location's movements");
        bench::printRow(double(size), month);
        std::printf("   cumulative (January to June): work %.3f ms, ratio %.2f (min %.2f, max %.2f); heap peak %.3f MB;"
                    " %lld movements at the location; load %s\n",
                    sum.work.median, sum.medianRatio, sum.minRatio, sum.maxRatio, peak, locationMoves,
                    bench::loadAverage().c_str());
        settlement.push_back(month);
        // Frees the disk space of a finished ledger while it is still connected; the next pass
        // closes it. The last one stays, because the performance table below runs on it.
        if (s + 1 < sizes.size())
            QFile::remove(path);
    }
    // With a single size there is nothing to compare. settlement holds one pair per size in the
    // order of sizes, so front and back belong together.
    if (sizes.size() > 1)
        bench::printGrowth(double(sizes.front()), settlement.front(), double(sizes.back()), settlement.back());

    // The performance table of 2023 (December, year flag on) against one bare scan of 2023's movements, on the
    // largest ledger.
    bench::printHeader("performance table, December 2023 with the year (goal < 5x)", "FrmCalculation_5::Refresh_Sheet",
                       "bare scan of the year's movements");
    // Three repetitions whatever BENCH_REPS says. A new FrmCalculation_5 is made in each, so no
    // state inside the object carries over and its construction is part of the measured time.
    const bench::Pair table = bench::runPaired(
        3,
        [] {
            FrmCalculation_5 calc;
            calc.SetFormMode(2023, 12, true);
            bench::keep(calc.Refresh_Sheet());
        },
        [] {
            bench::keep(stepAll(kYearScan, {}, {"2023-01-01", "2023-12-31"}));
        });
    bench::printRow(double(sizes.back()), table);
    DBTerminate();
    return 0;
}
