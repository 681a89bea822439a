// The stock matrix over a generated ledger of 1,000,000 movements, 500 goods groups (1,000 products) and
// 300 locations, against one full scan of `product_move` by a bare sqlite3 loop that reads every column
// the matrix needs (goal: within 3x). Memory: the heap's peak while the matrix is made, at 100,000 and at
// 1,000,000 movements (goal: flat, bounded by goods x locations). The matrix into its grid is timed apart,
// against the same values written bare into a grid. Each figure is paired against its floor in the same process, in
// alternating order per repetition (median, min and max of the per-repetition ratios); each ledger is
// built once per size.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/movements/stock_matrix_bench [movements ...]   (default 100000 1000000; BENCH_REPS=9)
// under QT_QPA_PLATFORM=offscreen.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <random>
#include <string>

#include "support/MatrixSheetFloor.h"
#include "support/PairedRuns.h"
#include "support/RandomLedger.h"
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

double g_peak = 0;

/// The stock report's matrix over the whole ledger, the heap's peak kept.
void stockMatrix()
{
    HeapWatch watch;
    StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}, &watch);
    watch.sample();
    g_peak = std::max(g_peak, watch.peak);
    bench::keep(matrix.grandTotal(0));
}

/// The same with a reference date and a name filter (the stock report's usual query).
void stockMatrixDatedAndFiltered()
{
    StockMatrixFilter filter;
    filter.nameContains = QStringLiteral("물품 1");
    filter.referenceDate = QStringLiteral("2023-06-30");
    bench::keep(BuildStockMatrix(StockMatrixOptions::stockReport(), filter).rowCount());
}

/// One full scan of the ledger: every column the matrix reads, stepped and read bare.
void bareLedgerScan()
{
    sqlite3* db = DBNativeHandle();
    const char* sql =
        "SELECT pmove_code, pmove_check, prod_code, pmove_in_site, pmove_in_client, pmove_out_site, pmove_out_client,"
        " pmove_in_count, pmove_in_quality, pmove_out_count, pmove_out_quality, pmove_date_in FROM product_move";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        std::abort();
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
    bench::keep(sum);
    bench::keep(keys);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {100000, 1000000});
    const int repetitions = bench::repetitionsFrom(9);

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    QTemporaryDir dir;

    std::printf("times: %s; %d repetitions; ratios are work / floor per repetition\n", bench::clockName(), repetitions);
    std::vector<double> peaks;
    for (const int size : sizes) {
        const QString path = dir.filePath(QStringLiteral("ledger-%1.mdb").arg(size));
        CreateNewDatabase(path, QString());
        bench::RandomLedger shape;
        shape.goods = kProducts;
        shape.locations = kSites * kClientsPerSite;
        shape.location = location;
        if (!DBConnect(path, QString()) || !makeMasters()) {
            std::fprintf(stderr, "could not make the benchmark database\n");
            return 1;
        }
        shape.firstProduct = g_firstProduct;
        if (!bench::fillRandomLedger(DBNativeHandle(), shape, size)) {
            std::fprintf(stderr, "could not make the ledger of %d movements\n", size);
            return 1;
        }
        bench::printLoad("before");
        g_peak = 0;
        const bench::Pair whole = bench::runPaired(repetitions, stockMatrix, bareLedgerScan);
        bench::printPairLine("matrix/scan", size, whole);
        peaks.push_back(g_peak / 1e6);
        std::printf("   %-12s %10d  the matrix's heap peak %.1f MB\n", "", size, g_peak / 1e6);
        const bench::Pair dated = bench::runPaired(repetitions, stockMatrixDatedAndFiltered, bareLedgerScan);
        bench::printPairLine("dated/scan", size, dated);

        // The matrix written into its grid, apart from its computation, against the same values written
        // bare into the same grid.
        const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
        SpreadGrid grid;
        StockMatrixSheet::DesignSheet(grid);
        SpreadGrid bare;
        StockMatrixSheet::DesignSheet(bare);
        const bench::Pair sheet = bench::runPaired(
            repetitions, [&] { StockMatrixSheet::ShowMatrix(grid, matrix); }, [&] { bench::writeMatrixBare(bare, matrix); });
        bench::printPairLine("grid/bare", size, sheet);
        bench::printLoad("after");
        DBTerminate();
        QFile::remove(path);
    }
    if (peaks.size() > 1)
        std::printf("heap peak at %d against %d movements: %.2f (flat: about 1)\n", sizes.back(), sizes.front(),
                    peaks.front() > 0 ? peaks.back() / peaks.front() : 0.0);
    return 0;
}
