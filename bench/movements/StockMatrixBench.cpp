// The stock matrix over a generated ledger of 1,000,000 movements, 500 goods groups (1,000 products) and
// 300 locations, against one full scan of `product_move` by a bare sqlite3 loop that reads every column
// the matrix needs (goal: within 3x). Memory: the heap's peak while the matrix is made, at 100,000 and at
// 1,000,000 movements (goal: flat, bounded by goods x locations). The matrix into a grid is timed apart.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run build/bench/movements/stock_matrix_bench
// under QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/StockMatrixSheet.h"

namespace {

constexpr int kGroups = 500;
constexpr int kProducts = 2 * kGroups;  // two products per group: the register holds units of each
constexpr int kSites = 60;
constexpr int kClientsPerSite = 5;  // 300 locations

int g_movements = 0;
qint64 g_firstProduct = 0;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Sites 3.., clients 3.., every client at every site of its block: 300 client_site pairs.
bool makeMasters()
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    for (int s = 0; s < kSites; ++s) {
        const std::string site = "INSERT INTO site (site_name, office_code) VALUES ('현장 " + std::to_string(s) + "', 1)";
        if (!exec(db, site.c_str()))
            return false;
    }
    for (int c = 0; c < kClientsPerSite; ++c) {
        const std::string client = "INSERT INTO client (client_name, office_code) VALUES ('업체 " + std::to_string(c) + "', 1)";
        if (!exec(db, client.c_str()))
            return false;
    }
    for (int s = 0; s < kSites; ++s) {
        for (int c = 0; c < kClientsPerSite; ++c) {
            const std::string pair = "INSERT INTO client_site (client_code, site_code) VALUES (" + std::to_string(3 + c) + ", "
                                     + std::to_string(3 + s) + ")";
            if (!exec(db, pair.c_str()))
                return false;
        }
    }
    // Two names share each name's run of standards, so the header has merged cells.
    for (int p = 0; p < kProducts; ++p) {
        const int group = p % kGroups;
        const std::string product = "INSERT INTO product (office_code, prod_name, prod_stand, prod_classname) VALUES (1, '물품 "
                                    + std::to_string(group / 2) + "', '규격 " + std::to_string(group % 2) + "', '자 재')";
        if (!exec(db, product.c_str()))
            return false;
        if (p == 0)
            g_firstProduct = sqlite3_last_insert_rowid(db);
    }
    return exec(db, "COMMIT");
}

StockLocation location(int index)
{
    return StockLocation(SiteCode(3 + index / kClientsPerSite), ClientCode(3 + index % kClientsPerSite));
}

/// Grows the ledger to `count` movements with bare statements, as LedgerBench does.
bool growLedger(int count)
{
    sqlite3* db = DBNativeHandle();
    std::mt19937 random(20240301u + unsigned(g_movements));
    std::uniform_int_distribution<int> goods(0, kProducts - 1);
    std::uniform_int_distribution<int> places(0, kSites * kClientsPerSite - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    std::uniform_int_distribution<int> days(0, 4 * 365);
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1000, 30000, '월당', ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (!exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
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
        sqlite3_bind_int64(stmt, 6, g_firstProduct + goods(random));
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
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

void ensureLedger(benchmark::State& state)
{
    if (g_movements < state.range(0) && !growLedger(int(state.range(0))))
        state.SkipWithError("could not grow the ledger");
}

/// The heap's peak above its level at the start, in bytes, while a matrix is made (sampled by a
/// progress sink every 1,024 steps, and at the end): the fill's steps come after every query has
/// been read, when the heap holds the most.
struct HeapWatch : StockMatrixProgressSink {
    double base = double(mallinfo2().uordblks);
    double peak = 0;
    int steps = 0;
    void sample() { peak = std::max(peak, double(mallinfo2().uordblks) - base); }
    void progressStep() override
    {
        if (++steps % 1024 == 1)
            sample();
    }
    void progressEnd() override { sample(); }
};

std::map<long, double> g_peakMb;

void BM_StockMatrix(benchmark::State& state)
{
    ensureLedger(state);
    double peak = 0;
    for (auto _ : state) {
        HeapWatch watch;
        StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &watch);
        watch.sample();
        peak = std::max(peak, watch.peak);
        benchmark::DoNotOptimize(matrix.grandTotal(0));
    }
    g_peakMb[long(state.range(0))] = peak / 1e6;
    state.counters["heap_peak_MB"] = peak / 1e6;
}

/// The same with a reference date and a name filter (the stock report's usual query).
void BM_StockMatrixDatedAndFiltered(benchmark::State& state)
{
    ensureLedger(state);
    StockMatrixFilter filter;
    filter.nameContains = QStringLiteral("물품 1");
    filter.referenceDate = QStringLiteral("2023-06-30");
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildStockMatrix(StockMatrixOptions::stockReport(), filter).rowCount());
}

/// One full scan of the ledger: every column the matrix reads, stepped and read bare.
void BM_BareLedgerScan(benchmark::State& state)
{
    ensureLedger(state);
    sqlite3* db = DBNativeHandle();
    const char* sql =
        "SELECT pmove_code, pmove_check, prod_code, pmove_in_site, pmove_in_client, pmove_out_site, pmove_out_client,"
        " pmove_in_count, pmove_in_quality, pmove_out_count, pmove_out_quality, pmove_date_in FROM product_move";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        double sum = 0;
        qint64 keys = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            keys += sqlite3_column_int64(stmt, 0) + sqlite3_column_bytes(stmt, 1) + sqlite3_column_int64(stmt, 2)
                    + sqlite3_column_int64(stmt, 3) + sqlite3_column_int64(stmt, 4) + sqlite3_column_int64(stmt, 5)
                    + sqlite3_column_int64(stmt, 6) + sqlite3_column_bytes(stmt, 11);
            sum += sqlite3_column_double(stmt, 7) + sqlite3_column_double(stmt, 8) + sqlite3_column_double(stmt, 9)
                   + sqlite3_column_double(stmt, 10);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keys);
    }
}

/// The matrix written into a grid (500 columns, 303 rows), apart from its computation.
void BM_ShowMatrixInGrid(benchmark::State& state)
{
    ensureLedger(state);
    const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
    SpreadGrid grid;
    StockMatrixSheet::DesignSheet(grid);
    for (auto _ : state) {
        grid.setReDraw(false);
        StockMatrixSheet::ShowMatrix(grid, matrix);
        grid.setReDraw(true);
    }
}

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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    if (!DBConnect(path, QString()) || !makeMasters()) {
        std::fprintf(stderr, "could not make the benchmark database\n");
        return 1;
    }
    g_nUserCode = 2;
    g_nOfficeCode = 1;

    const long sizes[] = {100000, 1000000};
    for (const long size : sizes) {
        benchmark::RegisterBenchmark("BM_StockMatrix", BM_StockMatrix)->Arg(size)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_StockMatrixDatedAndFiltered", BM_StockMatrixDatedAndFiltered)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BareLedgerScan", BM_BareLedgerScan)->Arg(size)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ShowMatrixInGrid", BM_ShowMatrixInGrid)->Arg(1000000)->Unit(benchmark::kMillisecond);

    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nbest of the repetitions (milliseconds):\n");
    for (const long size : sizes) {
        const double matrix = reporter.at("BM_StockMatrix", size);
        const double scan = reporter.at("BM_BareLedgerScan", size);
        std::printf("%8ld movements: matrix %.1f, bare full scan %.1f (ratio %.2f, goal <= 3.00), heap peak %.1f MB\n", size,
                    matrix, scan, scan > 0 ? matrix / scan : 0.0, g_peakMb[size]);
    }
    const double small = g_peakMb[sizes[0]];
    const double large = g_peakMb[sizes[1]];
    std::printf("heap peak at 1,000,000 against 100,000 movements: %.2f (flat: about 1)\n", small > 0 ? large / small : 0.0);
    DBTerminate();
    benchmark::Shutdown();
    return 0;
}
