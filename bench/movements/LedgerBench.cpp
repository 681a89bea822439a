// The ledger's two hot paths against the engine's bare interface, on a generated ledger over 5,000 goods
// and 500 locations:
//  - the stock of one product at one location (GetStockQty) at 10,000 and at 1,000,000 movements, beside
//    the same statement prepared, bound and stepped bare (goal: within 1.5x, and flat from 10,000 to
//    1,000,000: an index seek); the query plan is printed first;
//  - a stock-in saved with its log row (SaveMovement) beside the bare statements in one transaction
//    (goal: within 1.5x).
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run build/bench/movements/movements_bench.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementRepo.h"
#include "movements/repo/MovementsTables.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockRule.h"

namespace {

constexpr int kGoods = 5000;
constexpr int kLocations = 500;
constexpr int kProbes = 1000;

/// The (site, client) pairs of the generated locations: sites 3 to 102, five clients each.
StockLocation location(int index)
{
    return StockLocation(SiteCode(3 + index / 5), ClientCode(3 + index % 5));
}

struct Probe {
    StockLocation at;
    qint64 prod;
};

int g_movements = 0;
std::vector<Probe> g_probes;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Grows the ledger to `count` movements with bare statements: stock-ins, stock-outs, vouchers,
/// purchases and sales of random goods at random locations, dated over four years.
bool growLedger(int count)
{
    sqlite3* db = DBNativeHandle();
    std::mt19937 random(20240301u + unsigned(g_movements));
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> places(0, kLocations - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    std::uniform_int_distribution<int> days(0, 4 * 365);
    const QByteArray sql = QByteArrayLiteral(
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1000, 30000, '월당', ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')");
    sqlite3_stmt* stmt = nullptr;
    if (!exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return false;
    const QDate start(2021, 1, 1);
    for (; g_movements < count; ++g_movements) {
        const int k = kinds(random);
        const QString& kind = k < 40   ? MovementKind::kIn
                              : k < 70 ? MovementKind::kOut
                              : k < 90 ? MovementKind::kVoucher
                              : k < 95 ? MovementKind::kPurchase
                                       : MovementKind::kSale;
        const bool arrives = kind != MovementKind::kOut && kind != MovementKind::kSale;
        const bool leaves = kind != MovementKind::kIn && kind != MovementKind::kPurchase;
        const StockLocation from = leaves ? location(places(random)) : StockLocation::none();
        const StockLocation to = arrives ? location(places(random)) : StockLocation::none();
        const QByteArray kindText = kind.toUtf8();
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kindText.constData(), int(kindText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, from.site());
        sqlite3_bind_int64(stmt, 3, from.client());
        sqlite3_bind_int64(stmt, 4, to.site());
        sqlite3_bind_int64(stmt, 5, to.client());
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
        sqlite3_bind_double(stmt, 7, leaves ? 1 + g_movements % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + g_movements % 4 : 0);
        sqlite3_bind_double(stmt, 9, arrives ? g_movements % 2 : 0);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (!exec(db, "COMMIT") || !exec(db, "ANALYZE"))
        return false;
    return true;
}

/// The probes: random products at random locations (most of them with a few movements, some with none).
void makeProbes()
{
    std::mt19937 random(7u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> places(0, kLocations - 1);
    g_probes.clear();
    for (int i = 0; i < kProbes; ++i)
        g_probes.push_back({location(places(random)), 2 + goods(random)});
}

void ensureLedger(benchmark::State& state)
{
    if (g_movements < state.range(0) && !growLedger(int(state.range(0))))
        state.SkipWithError("could not grow the ledger");
}

void BM_GetStockQty(benchmark::State& state)
{
    ensureLedger(state);
    size_t i = 0;
    double grade = 0;
    for (auto _ : state) {
        const Probe& p = g_probes[i++ % g_probes.size()];
        benchmark::DoNotOptimize(GetStockQty(p.at, p.prod, grade));
    }
}

/// The same statement with the same values, prepared, bound, stepped and finalized on the engine.
void BM_BareStockStatement(benchmark::State& state)
{
    ensureLedger(state);
    sqlite3* db = DBNativeHandle();
    const QByteArray sql = MovementRepo::stockAtStatement(StockLocation::none(), 1).sql.toUtf8();
    std::vector<QByteArray> kinds;
    size_t i = 0;
    for (auto _ : state) {
        const Probe& p = g_probes[i++ % g_probes.size()];
        const QVariantList values = MovementRepo::stockAtStatement(p.at, p.prod).values;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        kinds.clear();
        kinds.reserve(size_t(values.size()));
        for (int v = 0; v < values.size(); ++v) {
            if (values[v].typeId() == QMetaType::QString) {
                kinds.push_back(values[v].toString().toUtf8());
                sqlite3_bind_text(stmt, v + 1, kinds.back().constData(), int(kinds.back().size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(stmt, v + 1, values[v].toLongLong());
            }
        }
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, 1));
        }
        sqlite3_finalize(stmt);
    }
}

/// The same statement prepared once, reset and bound again for each probe (the engine's floor).
void BM_BareStockStatementPreparedOnce(benchmark::State& state)
{
    ensureLedger(state);
    sqlite3* db = DBNativeHandle();
    const QByteArray sql = MovementRepo::stockAtStatement(StockLocation::none(), 1).sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError("prepare failed");
        return;
    }
    std::vector<QByteArray> kinds;
    size_t i = 0;
    for (auto _ : state) {
        const Probe& p = g_probes[i++ % g_probes.size()];
        const QVariantList values = MovementRepo::stockAtStatement(p.at, p.prod).values;
        kinds.clear();
        kinds.reserve(size_t(values.size()));
        for (int v = 0; v < values.size(); ++v) {
            if (values[v].typeId() == QMetaType::QString) {
                kinds.push_back(values[v].toString().toUtf8());
                sqlite3_bind_text(stmt, v + 1, kinds.back().constData(), int(kinds.back().size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_int64(stmt, v + 1, values[v].toLongLong());
            }
        }
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, 1));
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

MovementRow stockIn(int i)
{
    MovementRow row;
    row.pmove_check = MovementKind::kIn;
    row.prod_code = 2 + i % kGoods;
    row.setDestination(location(i % kLocations));
    row.pmove_in_count = 1;
    row.pmove_price_md = QStringLiteral("월당");
    row.pmove_price_month = 30000;
    row.pmove_date_access = QStringLiteral("2024-03-01");
    row.pmove_date_in = QStringLiteral("2024-03-01");
    return row;
}

void BM_SaveMovementWithLog(benchmark::State& state)
{
    ensureLedger(state);
    int i = 0;
    for (auto _ : state) {
        MovementRow row = stockIn(i++);
        if (!SaveMovement(row, UpdateModeNew).saved) {
            state.SkipWithError("save failed");
            return;
        }
    }
}

/// The statements of the same save run bare in one transaction: the movement insert, the count of its
/// log rows, the log row copied from it, the commit.
void BM_BareSaveStatements(benchmark::State& state)
{
    ensureLedger(state);
    sqlite3* db = DBNativeHandle();
    const char* insertMove =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_in, pmove_price_out,"
        " pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_bigo,"
        " pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES ('입고', 1, 1, 1, ?, ?, ?, 0, 0, 1, 0, 0, 0, 0, 30000, '월당', '2024-03-01', '2024-03-01', '', '', 2, now(), 2, now())";
    const char* countLog = "SELECT COUNT(*) FROM product_move_log WHERE pmove_code = ? AND pmove_log_date = '2024-03-01'";
    const char* insertLog =
        "INSERT INTO product_move_log (pmove_log_date, pmove_code, pmove_check, billm_code, pmove_out_site, pmove_out_client,"
        " pmove_in_site, pmove_in_client, prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality,"
        " pmove_price_in, pmove_price_out, pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in,"
        " pmove_date_end, pmove_bigo, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " SELECT '2024-03-01', pmove_code, pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site,"
        " pmove_in_client, prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_in,"
        " pmove_price_out, pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end,"
        " pmove_bigo, 2, now(), 2, now() FROM product_move WHERE pmove_code = ?";
    int i = 0;
    for (auto _ : state) {
        const StockLocation to = location(i % kLocations);
        const qint64 prod = 2 + i % kGoods;
        ++i;
        sqlite3_stmt* stmt = nullptr;
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_prepare_v2(db, insertMove, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, to.site());
        sqlite3_bind_int64(stmt, 2, to.client());
        sqlite3_bind_int64(stmt, 3, prod);
        const bool moved = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        const qint64 key = sqlite3_last_insert_rowid(db);
        sqlite3_prepare_v2(db, countLog, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, key);
        const bool counted = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 0;
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, insertLog, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, key);
        const bool logged = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        if (!moved || !counted || !logged || !exec(db, "COMMIT")) {
            exec(db, "ROLLBACK");
            state.SkipWithError("bare save failed");
            return;
        }
    }
}

/// Keeps each benchmark's best time per iteration over the repetitions, by name and ledger size.
class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            const double time = run.GetAdjustedRealTime();
            auto it = best.find(name);
            if (it == best.end() || time < it->second)
                best[name] = time;
        }
    }
    double at(const char* function, long size) const
    {
        auto it = best.find(std::string(function) + "/" + std::to_string(size));
        return it == best.end() ? 0 : it->second;
    }
    std::map<std::string, double> best;
};

void printPlan()
{
    const BoundStatement statement = MovementRepo::stockAtStatement(location(0), 2);
    Recordset rs;
    DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
    std::printf("query plan of the stock rule:\n");
    for (; !rs.eof(); rs.moveNext())
        std::printf("  %s\n", rs.field("detail").toString().toUtf8().constData());
    CloseRecordset(rs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    if (argc == 1)
        arguments.push_back(repetitions);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    if (!DBConnect(path, QString())) {
        std::fprintf(stderr, "could not open the benchmark database\n");
        return 1;
    }
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    makeProbes();

    // The smaller ledger first: the fixture only grows it.
    const long sizes[] = {10000, 1000000};
    for (const long size : sizes) {
        benchmark::RegisterBenchmark("BM_GetStockQty", BM_GetStockQty)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_BareStockStatement", BM_BareStockStatement)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_BareStockStatementPreparedOnce", BM_BareStockStatementPreparedOnce)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_SaveMovementWithLog", BM_SaveMovementWithLog)->Arg(1000000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BareSaveStatements", BM_BareSaveStatements)->Arg(1000000)->Unit(benchmark::kMicrosecond);

    printPlan();
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nbest of the repetitions (microseconds per call):\n");
    for (const long size : sizes) {
        const double rule = reporter.at("BM_GetStockQty", size);
        const double bare = reporter.at("BM_BareStockStatement", size);
        const double once = reporter.at("BM_BareStockStatementPreparedOnce", size);
        std::printf(
            "%8ld movements: GetStockQty %.2f, bare statement %.2f (ratio %.2f, goal <= 1.50), prepared once %.2f (ratio %.2f)\n",
            size, rule, bare, bare > 0 ? rule / bare : 0.0, once, once > 0 ? rule / once : 0.0);
    }
    const double small = reporter.at("BM_GetStockQty", sizes[0]);
    const double large = reporter.at("BM_GetStockQty", sizes[1]);
    std::printf("GetStockQty at 1,000,000 against 10,000 movements: %.2f (flat: about 1)\n", small > 0 ? large / small : 0.0);
    const double save = reporter.at("BM_SaveMovementWithLog", 1000000);
    const double bareSave = reporter.at("BM_BareSaveStatements", 1000000);
    std::printf("SaveMovement with its log row %.1f, bare statements in one transaction %.1f (ratio %.2f, goal <= 1.50)\n", save,
                bareSave, bareSave > 0 ? save / bareSave : 0.0);
    DBTerminate();
    benchmark::Shutdown();
    return 0;
}
