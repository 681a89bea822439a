// The ledger at the size of a large centre, each figure paired against its floor in the same run
// (interleaved repetitions; median, min and max of the per-repetition ratios):
//  - the stock of the busiest pair, depot (2, 7) of a much-moved item (GetStockQty, read from the kept
//    balance), against the bare SUM over the covering indexes that counts it from the ledger; also the
//    absolute time per call (goal: under 10 ms at 10,000,000 movements);
//  - a stock-in saved with its log row and the balance (SaveMovement) against the bare INSERT pair in one
//    transaction on the same tables without the triggers of the state kept beside the ledger (the balance
//    and the fee states; goal: within 1.3x, flat in size), and the same save with those triggers against
//    it without them (what the kept state alone adds);
//  - the stock report's matrix (BuildStockMatrix) over 20,000 goods and 1,502 places against a bare read
//    of all it reads: one walk of the two covering indexes, the goods register and the locations (goal:
//    within 3x), and the heap the matrix keeps. The matrix reads the ledger with or without a reference
//    date (the kept balance does not give its cells: see BuildStockMatrix), so that is its floor;
//  - the stock report as its window asks for it (every class, no name, the date box at today and at a date
//    in the middle of the ledger) into its grid, against the same floor (goal: within 2x; at 10,000,000
//    movements under 10 s and 300 MB);
//  - that matrix written into its grid against the same values written bare into a grid, and the heap the
//    grid keeps for it;
//  - the goods list's fill with a style edit per row, with the grid's notifications on, against the same
//    fill with them off (goal: within 1.5x).
// Ledgers: 20,000 goods, 300 sites, 200 firms, 1,500 client-site pairs and the depot pairs, movements of
// all five kinds over ten years, 1% of them vouchers of one item into (2, 7).
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/movements/ledger_scale_bench [movements ...]   (default 10000 100000 1000000)
// under QT_QPA_PLATFORM=offscreen. Files are made in BENCH_DIR (default: a temporary folder). With
// BENCH_KEEP=1 (and BENCH_DIR set) the ledger files stay in BENCH_DIR and a later run reuses them;
// BENCH_ONLY=stock,matrix,sheet,report,save,grid runs only the figures named. BENCH_DUMP=path writes every
// figure of the stock report over each ledger to path-<movements>, so that two builds can be compared.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/GridDump.h"
#include "support/MatrixSheetFloor.h"
#include "support/MemoryPeak.h"
#include "support/PairedRuns.h"
#include "support/RandomLedger.h"
#include "calc/repo/FeeStateRepo.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "db/SchemaRegistry.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "movements/repo/StockBalanceRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockMatrix.h"
#include "movements/rules/StockRule.h"
#include "movements/windows/StockMatrixSheet.h"

namespace {

constexpr int kGoods = 20000;
constexpr int kSites = 300;
constexpr int kFirms = 200;
constexpr int kPairs = 1500;
constexpr qint64 kFirstProduct = 2;
constexpr qint64 kBusyProduct = kFirstProduct + 73;

using bench::exec;
using bench::pragmaValue;

std::vector<StockLocation> g_places;

/// Bytes of the heap in use, blocks of their own (large arrays) included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Sites 3..302, firms 3..202, 1,500 random pairs and the depot pairs (2, 2) and (2, 7); 20,000 goods in
/// groups of one to three products of one name and standard.
bool makeMasters()
{
    std::mt19937 random(11u);
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    for (int s = 0; s < kSites; ++s) {
        if (!exec("INSERT INTO site (site_name, office_code) VALUES ('현장 " + std::to_string(s) + "', 1)"))
            return false;
    }
    if (!exec("INSERT INTO client (client_code, client_name, office_code) VALUES (7, '창고', 1)"))
        return false;
    for (int c = 0; c < kFirms; ++c) {
        if (!exec("INSERT INTO client (client_name, office_code) VALUES ('업체 " + std::to_string(c) + "', 1)"))
            return false;
    }
    g_places = {StockLocation(SiteCode(2), ClientCode(2)), StockLocation(SiteCode(2), ClientCode(7))};
    std::uniform_int_distribution<int> site(3, 2 + kSites);
    std::uniform_int_distribution<int> firm(8, 7 + kFirms);
    while (int(g_places.size()) < kPairs + 2) {
        const StockLocation at(SiteCode(site(random)), ClientCode(firm(random)));
        if (std::find(g_places.begin(), g_places.end(), at) == g_places.end())
            g_places.push_back(at);
    }
    // A new database holds the depot pair (2, 2) already.
    for (const StockLocation& at : g_places) {
        if (!exec(QStringLiteral("INSERT OR IGNORE INTO client_site (client_code, site_code) VALUES (%1, %2)")
                      .arg(at.client())
                      .arg(at.site())))
            return false;
    }
    for (int p = 0; p < kGoods; ++p) {
        const int group = p - p % (1 + p % 3);
        if (!exec(QStringLiteral("INSERT INTO product (prod_code, office_code, prod_name, prod_stand, prod_classname)"
                                 " VALUES (%1, 1, '물품 %2', '규격 %3', '자 재')")
                      .arg(kFirstProduct + p)
                      .arg(group / 4)
                      .arg(group % 4)))
            return false;
    }
    return exec("COMMIT");
}

/// The triggers that keep state beside the ledger: the balance's and the fee states'.
std::vector<const TriggerDef*> keptStateTriggers()
{
    std::vector<const TriggerDef*> list;
    for (const TableDef& table : SchemaRegistry::tables())
        for (const TriggerDef& trigger : table.triggers)
            list.push_back(&trigger);
    return list;
}

bool dropTriggers()
{
    for (const TriggerDef* trigger : keptStateTriggers()) {
        if (!exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger->name))
            return false;
    }
    return true;
}

bool makeTriggers()
{
    if (!dropTriggers())
        return false;
    for (const TriggerDef* trigger : keptStateTriggers()) {
        if (!exec(trigger->sql))
            return false;
    }
    return true;
}

/// The ledger of `count` movements, written bare without the kept state's triggers, then the balance filled
/// from it as the upgrade fills it, and the triggers made.
/// The bulk write runs without journal or sync and with a large page cache, and the ledger's secondary
/// indexes are dropped before it and made again after it from the schema registry's definitions (one
/// sort each instead of a random B-tree insert per row and index); the connection's settings are put
/// back before the figures run. The rows, their order and their codes do not depend on any of this.
bool makeLedger(int count)
{
    const TableDef* ledger = SchemaRegistry::find(QStringLiteral("product_move"));
    if (!ledger)
        return false;
    const std::string journal = pragmaValue("journal_mode");
    const std::string synchronous = pragmaValue("synchronous");
    const std::string cache = pragmaValue("cache_size");
    if (!exec("PRAGMA journal_mode = OFF") || !exec("PRAGMA synchronous = OFF") || !exec("PRAGMA cache_size = -1000000")
        || !exec("PRAGMA threads = 2"))
        return false;
    for (const IndexDef& index : ledger->indexes) {
        if (!exec(QStringLiteral("DROP INDEX IF EXISTS ") + index.name))
            return false;
    }

    std::mt19937 random(20240301u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> places(0, int(g_places.size()) - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    std::uniform_int_distribution<int> days(0, 10 * 365);
    const QDate start(2015, 1, 1);
    std::vector<QByteArray> dates(10 * 365 + 1);
    for (size_t d = 0; d < dates.size(); ++d)
        dates[d] = start.addDays(qint64(d)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1000, 30000, '월당', ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (!dropTriggers() || !exec("BEGIN IMMEDIATE") || sqlite3_prepare_v2(DBNativeHandle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < count; ++i) {
        const int k = kinds(random);
        // Roll 0 (1%) is a voucher of the busiest item into the depot (2, 7).
        const bool busy = k == 0;
        const QString& kind = busy ? MovementKind::kVoucher : bench::kindOfRoll(k);
        const bool arrives = bench::arrivesSomewhere(kind);
        const bool leaves = bench::leavesSomewhere(kind);
        const StockLocation from = leaves ? g_places[size_t(places(random))] : StockLocation::none();
        const StockLocation to = busy ? kVoucherDepot : arrives ? g_places[size_t(places(random))] : StockLocation::none();
        const QByteArray kindText = kind.toUtf8();
        const QByteArray& date = dates[size_t(days(random))];
        sqlite3_bind_text(stmt, 1, kindText.constData(), int(kindText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, from.site());
        sqlite3_bind_int64(stmt, 3, from.client());
        sqlite3_bind_int64(stmt, 4, to.site());
        sqlite3_bind_int64(stmt, 5, to.client());
        sqlite3_bind_int64(stmt, 6, busy ? kBusyProduct : kFirstProduct + goods(random));
        sqlite3_bind_double(stmt, 7, leaves ? 1 + i % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + i % 4 : 0);
        sqlite3_bind_double(stmt, 9, arrives ? i % 2 : 0);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    for (const IndexDef& index : ledger->indexes) {
        if (!exec(ledger->createIndexSql(index)))
            return false;
    }
    if (!exec("COMMIT"))
        return false;
    StockBalanceRepo::rebuild();
    return makeTriggers() && exec("ANALYZE") && exec("PRAGMA journal_mode = " + journal)
           && exec("PRAGMA synchronous = " + synchronous) && exec("PRAGMA cache_size = " + cache) && exec("PRAGMA threads = 0");
}

void printRatios(const char* label, double size, const bench::Pair& p)
{
    std::printf("   %-10s %10.0f  work %10.4f ms  floor %10.4f ms  ratio median %7.3g  min %7.3g  max %7.3g\n", label, size,
                p.work.median, p.baseline.median, p.medianRatio, p.minRatio, p.maxRatio);
    std::fflush(stdout);
}

/// The bare count from the ledger: the recount statement prepared, bound and stepped on the engine.
double bareRecount(StockLocation at, qint64 prod)
{
    const BoundStatement statement = StockBalanceRepo::recountStatement(at, prod);
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBNativeHandle(), sql.constData(), int(sql.size()), &stmt, nullptr);
    for (int i = 0; i < statement.values.size(); ++i) {
        const QVariant& v = statement.values[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    double total = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        total = sqlite3_column_double(stmt, 0) + sqlite3_column_double(stmt, 1);
    sqlite3_finalize(stmt);
    return total;
}

void benchStock(int size)
{
    constexpr int kCalls = 50;
    const bench::Pair p = bench::runPaired(
        15,
        [] {
            double grade = 0;
            for (int i = 0; i < kCalls; ++i)
                bench::keep(GetStockQty(kVoucherDepot, kBusyProduct, grade));
        },
        [] {
            for (int i = 0; i < kCalls; ++i)
                bench::keep(bareRecount(kVoucherDepot, kBusyProduct));
        });
    const qint32 history =
        DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ? AND pmove_in_site = 2 AND pmove_in_client = 7"),
                   {kBusyProduct});
    printRatios("stock", size, p);
    std::printf("   %-10s %10d  busiest pair (2, 7): %d arrivals; per call %.4f ms kept, %.4f ms counted from the ledger\n", "",
                size, history, p.work.median / kCalls, p.baseline.median / kCalls);
}

void benchSave(int size)
{
    constexpr int kSaves = 20;
    constexpr int kRepetitions = 15;
    std::mt19937 random(5u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> places(0, int(g_places.size()) - 1);
    const auto row = [&] {
        MovementRow r;
        r.pmove_check = MovementKind::kIn;
        r.prod_code = kFirstProduct + goods(random);
        const StockLocation at = g_places[size_t(places(random))];
        r.pmove_in_site = at.site();
        r.pmove_in_client = at.client();
        r.pmove_in_count = 3;
        r.pmove_date_access = QStringLiteral("2025-01-01");
        r.pmove_date_in = QStringLiteral("2025-01-01");
        return r;
    };
    const auto saves = [&] {
        for (int i = 0; i < kSaves; ++i) {
            MovementRow r = row();
            SaveMovement(r, UpdateModeNew);
        }
    };
    const bench::Pair p = bench::runPaired(
        kRepetitions, saves,
        [&] {
            for (int i = 0; i < kSaves; ++i) {
                const MovementRow r = row();
                exec("BEGIN IMMEDIATE");
                exec(QStringLiteral(
                         "INSERT INTO product_move (pmove_check, prod_code, pmove_in_site, pmove_in_client, pmove_in_count,"
                         " pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
                         " VALUES ('입고', %1, %2, %3, 3, '2025-01-01', '2025-01-01', 2, '2025-01-01 09:00:00', 2,"
                         " '2025-01-01 09:00:00')")
                         .arg(r.prod_code)
                         .arg(r.pmove_in_site)
                         .arg(r.pmove_in_client));
                exec(QStringLiteral(
                         "INSERT INTO product_move_log (pmove_log_date, pmove_code, pmove_check, prod_code, pmove_in_site,"
                         " pmove_in_client, pmove_in_count, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
                         " VALUES ('2025-01-01', last_insert_rowid(), '입고', %1, %2, %3, 3, 2, '2025-01-01 09:00:00', 2,"
                         " '2025-01-01 09:00:00')")
                         .arg(r.prod_code)
                         .arg(r.pmove_in_site)
                         .arg(r.pmove_in_client));
                exec("COMMIT");
            }
        },
        [] { makeTriggers(); }, [] { dropTriggers(); });
    printRatios("save", size, p);
    // What the kept state alone adds: the same save with its triggers against it without them.
    const bench::Pair balance = bench::runPaired(
        kRepetitions, saves, saves, [] { makeTriggers(); }, [] { dropTriggers(); });
    printRatios("save/bal", size, balance);
    // The saves without the triggers left the balance behind the ledger: the kept file gets it rebuilt.
    makeTriggers();
    StockBalanceRepo::rebuild();
}

/// Steps a statement to its end, reading every column as the engine gives it (numbers as numbers, texts
/// as their bytes).
void bareRead(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBNativeHandle(), sql, -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: sum += double(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: sum += sqlite3_column_double(stmt, c); break;
            default: sum += sqlite3_column_bytes(stmt, c); break;
            }
        }
    }
    sqlite3_finalize(stmt);
    bench::keep(sum);
}

/// One walk of both covering indexes, reading every column the matrix reads.
void bareIndexWalk()
{
    bareRead("SELECT prod_code, pmove_in_site, pmove_in_client, pmove_check, pmove_date_in, pmove_in_count,"
             " pmove_in_quality, pmove_out_count, pmove_out_quality FROM product_move INDEXED BY product_move_in_stock");
    bareRead("SELECT prod_code, pmove_out_site, pmove_out_client, pmove_check, pmove_date_in, pmove_out_count,"
             " pmove_out_quality FROM product_move INDEXED BY product_move_out_stock");
}

/// Everything the matrix reads, read bare: both covering indexes, the goods register's codes, business
/// places, names and standards, and the locations with their names.
void bareMatrixReads()
{
    bareIndexWalk();
    bareRead("SELECT prod_code, office_code, prod_name, prod_stand FROM product");
    bareRead("SELECT cs.site_code, s.site_name, cs.client_code, c.client_name FROM client_site AS cs"
             " INNER JOIN client AS c ON cs.client_code = c.client_code INNER JOIN site AS s ON cs.site_code = s.site_code");
}

void benchMatrix(int size)
{
    size_t cells = 0;
    const bench::Pair p = bench::runPaired(
        size >= 1000000 ? 5 : 9,
        [&] {
            const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
            cells = matrix.filledCount();
        },
        [] { bareMatrixReads(); });
    printRatios("matrix", size, p);
    // Against the ledger's walk alone: the goods register (20,000 goods) is read whatever the ledger's size.
    const bench::Pair ledgerOnly = bench::runPaired(
        size >= 1000000 ? 5 : 9,
        [&] { bench::keep(BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}).filledCount()); },
        [] { bareIndexWalk(); });
    printRatios("matrix/led", size, ledgerOnly);
    const size_t before = heapInUse();
    const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
    const size_t kept = heapInUse() - before;
    std::printf("   %-10s %10d  %d goods groups x %d places; %zu cells hold stock; the matrix keeps %.2f MB\n", "", size,
                matrix.columnCount(), matrix.rowCount(), cells, double(kept) / 1e6);
    // Where the matrix's time goes: each of its reads alone, once.
    const StockMatrixOptions options = StockMatrixOptions::stockReport();
    const double groups = bench::timeOnce([] { bench::keep(StockMatrixRepo::filteredProducts(StockMatrixFilter{}).size()); });
    const double places =
        bench::timeOnce([&] { bench::keep(StockMatrixRepo::locations(options.includeHiddenSites, options.rowOrder).size()); });
    const double rows = bench::timeOnce([&] {
        bench::keep(StockMatrixRepo::readStockParts(StockMatrixFilter{}, options.voucherArrivalDepot,
                                                    [](const StockMatrixRepo::StockPart&) {}));
    });
    const double walk = bench::timeOnce([] { bareIndexWalk(); });
    std::printf("   %-10s %10d  once each: goods read %.1f ms, places %.1f ms, stock sums %.1f ms; bare walk of the two"
                " indexes alone %.1f ms\n",
                "", size, groups, places, rows, walk);
}

/// The places of a kept ledger, as makeMasters drew them.
bool readPlaces()
{
    g_places.clear();
    DBQueryRows(QStringLiteral("SELECT site_code, client_code FROM client_site ORDER BY rowid"), {}, [](const QueryRow& row) {
        g_places.emplace_back(SiteCode(row.fieldInteger(0)), ClientCode(row.fieldInteger(1)));
    });
    return int(g_places.size()) == kPairs + 2;
}

bool wanted(const char* figure)
{
    const QString only = qEnvironmentVariable("BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(figure));
}

/// The stock report's matrix written into its grid against the same values written bare into a grid, and
/// the heap the grid keeps for it.
void benchSheet(int size)
{
    const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{});
    size_t kept = 0;
    {
        SpreadGrid grid;
        StockMatrixSheet::DesignSheet(grid);
        const size_t before = heapInUse();
        StockMatrixSheet::ShowMatrix(grid, matrix);
        kept = heapInUse() - before;
    }
    SpreadGrid grid;
    StockMatrixSheet::DesignSheet(grid);
    SpreadGrid bare;
    StockMatrixSheet::DesignSheet(bare);
    const bench::Pair p = bench::runPaired(
        5, [&] { StockMatrixSheet::ShowMatrix(grid, matrix); }, [&] { bench::writeMatrixBare(bare, matrix); });
    printRatios("sheet", size, p);
    std::printf("   %-10s %10d  matrix into its grid (%d x %d), the grid keeps %.1f MB\n", "", size, grid.MaxCols(),
                grid.MaxRows(), double(kept) / 1e6);
    std::fflush(stdout);
}

/// The filters of the stock report's window as it asks on opening, with the date box at `date`: every
/// class ("모두보기"), no name, the user's business place.
StockMatrixFilter windowFilter(const QString& date)
{
    StockMatrixFilter filter;
    filter.className = kAllGoodsClasses;
    filter.officeCode = g_nOfficeCode;
    filter.referenceDate = date;
    return filter;
}

/// The two dates the window is measured with: today, as the date box holds it when the window opens (later
/// than every movement), and a date in the middle of the ledger.
std::vector<std::pair<const char*, QString>> windowDates()
{
    return {{"today", Clock::today().toString(QStringLiteral("yyyy-MM-dd"))}, {"mid-ledger", QStringLiteral("2019-12-31")}};
}

/// The stock report as its window makes it, with the window's filters and each of the two dates: the matrix
/// written into its grid, against the floor of everything the matrix reads read bare (a dated matrix reads
/// the whole of both indexes too); the wall-clock time of each run, and the resident peak of one run into a
/// new grid above the process before it, and the process's own peak.
void benchStockReport(int size)
{
    for (const auto& [label, date] : windowDates()) {
        const StockMatrixFilter filter = windowFilter(date);
        SpreadGrid grid;
        StockMatrixSheet::DesignSheet(grid);
        std::vector<double> walls;
        const auto report = [&] {
            const auto start = std::chrono::steady_clock::now();
            const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), filter);
            StockMatrixSheet::ShowMatrix(grid, matrix);
            walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        std::printf("   report 3 as the window asks, date %s (%s)\n", qUtf8Printable(date), label);
        bench::printLoad("before");
        const bench::Pair p = bench::runPaired(size >= 1000000 ? 5 : 9, report, [] { bareMatrixReads(); });
        printRatios("report 3", size, p);
        std::printf("   %-10s %10d  wall-clock per run: median %.0f ms, min %.0f, max %.0f\n", "", size, bench::median(walls),
                    *std::min_element(walls.begin(), walls.end()), *std::max_element(walls.begin(), walls.end()));
        // The peak of a run into a grid of its own, as the window's first query makes it.
        StockMatrixSheet::ClearSheet(grid);
        const bench::PeakRun peak = bench::measurePeak([&filter] {
            SpreadGrid fresh;
            StockMatrixSheet::DesignSheet(fresh);
            const StockMatrix matrix = BuildStockMatrix(StockMatrixOptions::stockReport(), filter);
            StockMatrixSheet::ShowMatrix(fresh, matrix);
        });
        std::printf("   %-10s %10d  one run into a new grid: %.0f ms wall, resident peak %.0f MB above the %.0f MB before it"
                    " (%.0f MB in all)\n",
                    "", size, peak.wallMs, peak.peakMb, peak.baseMb, peak.peakMb + peak.baseMb);
        bench::printLoad("after");
    }
}

/// Writes every figure of the stock report at full precision: the undated matrix of every goods, a dated one
/// of a name part, and the two the window asks for (its filters with today and with a date in the middle of
/// the ledger), each as the matrix holds it and as its grid shows it (texts and shown texts of every cell that
/// has one, header texts, spans and hidden rows).
void dumpStockReport(const QString& path)
{
    FILE* out = std::fopen(path.toUtf8().constData(), "w");
    if (!out)
        return;
    StockMatrixFilter dated;
    dated.nameContains = QStringLiteral("물품 1");
    dated.referenceDate = QStringLiteral("2019-06-30");
    std::vector<StockMatrixFilter> filters{StockMatrixFilter{}, dated};
    for (const auto& [label, date] : windowDates())
        filters.push_back(windowFilter(date));
    for (const StockMatrixFilter& filter : filters) {
        const StockMatrix m = BuildStockMatrix(StockMatrixOptions::stockReport(), filter);
        std::fprintf(out, "matrix %d x %d, %zu cells, hidden %d\n", m.columnCount(), m.rowCount(), m.filledCount(),
                     m.hiddenRow().value_or(-1));
        for (const GoodsGroup& g : m.columns())
            std::fprintf(out, "c %s|%s\n", g.name.toUtf8().constData(), g.stand.toUtf8().constData());
        for (const HeaderSpan& s : m.nameSpans())
            std::fprintf(out, "s %d %d\n", s.first, s.count);
        for (const auto& r : m.rows())
            std::fprintf(out, "r %lld %lld %s|%s\n", static_cast<long long>(r.at.site()), static_cast<long long>(r.at.client()),
                         r.siteName.toUtf8().constData(), r.clientName.toUtf8().constData());
        struct Cell {
            int row;
            int column;
            double value;
        };
        std::vector<Cell> cells;
        cells.reserve(m.filledCount());
        for (int c = 0; c < m.columnCount(); ++c) {
            for (size_t i = 0; i < m.cellRows(c).size(); ++i)
                cells.push_back({m.cellRows(c)[i], c, m.cellValues(c)[i]});
        }
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return std::pair{a.row, a.column} < std::pair{b.row, b.column};
        });
        for (const Cell& c : cells)
            std::fprintf(out, "x %d %d %.17g\n", c.row, c.column, c.value);
        for (int c = 0; c < m.columnCount(); ++c)
            std::fprintf(out, "t %d %.17g %.17g %.17g\n", c, m.siteTotal(c), m.depotTotal(c), m.grandTotal(c));
        SpreadGrid grid;
        StockMatrixSheet::DesignSheet(grid);
        StockMatrixSheet::ShowMatrix(grid, m);
        bench::dumpGrid(out, grid);
    }
    std::fclose(out);
}

void benchGridStyles()
{
    constexpr int kRows = 100000;
    SpreadGrid grid;
    grid.resize(800, 600);
    const auto fill = [&grid](bool redraw) {
        grid.setReDraw(redraw);
        grid.setMaxRows(0);
        grid.setMaxCols(6);
        grid.setMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r) {
            grid.SetText(1, r, QString::number(r));
            grid.setCol(6);
            grid.setRow(r);
            grid.setBackColor(r % 2 ? 0xC0E0FF : 0xFFFFFF);
        }
        grid.setReDraw(true);
    };
    const bench::Pair p = bench::runPaired(
        5, [&] { fill(true); }, [&] { fill(false); });
    printRatios("grid fill", kRows, p);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterCalcTables();
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    const QString folder = qEnvironmentVariable("BENCH_DIR");
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/ledger-XXXXXX")
                                       : folder + QStringLiteral("/ledger-XXXXXX"));
    std::printf("times: %s; ratios are work / floor per repetition\n", bench::clockName());
    if (wanted("grid")) {
        std::printf("\n== goods list fill with a style edit per row: notifications on against off\n");
        benchGridStyles();
    }
    const bool keepFiles = !folder.isEmpty() && qEnvironmentVariable("BENCH_KEEP") == QLatin1String("1");
    for (const int size : sizes) {
        const QString path = keepFiles ? folder + QStringLiteral("/ledger-%1.mdb").arg(size)
                                       : dir.filePath(QStringLiteral("ledger-%1.mdb").arg(size));
        const bool reuse = keepFiles && QFileInfo::exists(path);
        if (!reuse)
            CreateNewDatabase(path, QString());
        if (!DBConnect(path, QString()) || !(reuse ? readPlaces() : makeMasters() && makeLedger(size))) {
            std::fprintf(stderr, "could not make the ledger of %d movements\n", size);
            return 1;
        }
        std::printf("\n== %d movements (%.0f MB%s)\n", size, double(QFileInfo(path).size()) / 1e6,
                    reuse ? ", kept from an earlier run" : "");
        if (wanted("stock"))
            benchStock(size);
        if (wanted("matrix"))
            benchMatrix(size);
        if (wanted("sheet"))
            benchSheet(size);
        if (wanted("report"))
            benchStockReport(size);
        if (!qEnvironmentVariableIsEmpty("BENCH_DUMP"))
            dumpStockReport(qEnvironmentVariable("BENCH_DUMP") + QStringLiteral("-%1").arg(size));
        if (wanted("save"))
            benchSave(size);
        DBTerminate();
        if (!keepFiles)
            QFile::remove(path);
    }
    return 0;
}
