// The ledger's two hot paths against the engine's bare interface, on a generated ledger over 5,000 goods
// and 500 locations:
//  - the stock of one product at one location (GetStockQty) at 10,000 and at 1,000,000 movements, beside
//    the same statement prepared, bound and stepped bare (goal: within 1.5x, and flat from 10,000 to
//    1,000,000: an index seek); the query plan is printed first;
//  - a stock-in saved with its log row (SaveMovement) beside the bare statements in one transaction
//    (goal: within 1.5x).
// Each figure is paired against its floor in the same process, in alternating order per repetition
// (median, min and max of the per-repetition ratios); each ledger is built once per size.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/movements/movements_bench [movements ...]   (default 10000 1000000; BENCH_REPS=9)
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/PairedRuns.h"
#include "support/RandomLedger.h"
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

std::vector<Probe> g_probes;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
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

/// The stock rule for every probe.
void stockRuleOverProbes()
{
    double grade = 0;
    double sum = 0;
    for (const Probe& p : g_probes)
        sum += GetStockQty(p.at, p.prod, grade) + grade;
    bench::keep(sum);
}

/// Binds the stock statement's values of one probe (texts kept alive in `texts` until the step).
void bindProbe(sqlite3_stmt* stmt, const Probe& p, std::vector<QByteArray>& texts)
{
    const QVariantList values = MovementRepo::stockAtStatement(p.at, p.prod).values;
    texts.clear();
    texts.reserve(size_t(values.size()));
    for (int v = 0; v < values.size(); ++v) {
        if (values[v].typeId() == QMetaType::QString) {
            texts.push_back(values[v].toString().toUtf8());
            sqlite3_bind_text(stmt, v + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(stmt, v + 1, values[v].toLongLong());
        }
    }
}

/// The same statement with the same values for every probe, prepared, bound, stepped and finalized bare.
void bareStockStatements()
{
    sqlite3* db = DBNativeHandle();
    const QByteArray sql = MovementRepo::stockAtStatement(StockLocation::none(), 1).sql.toUtf8();
    std::vector<QByteArray> texts;
    double sum = 0;
    for (const Probe& p : g_probes) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            std::abort();
        bindProbe(stmt, p, texts);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            sum += sqlite3_column_double(stmt, 0) + sqlite3_column_double(stmt, 1);
        sqlite3_finalize(stmt);
    }
    bench::keep(sum);
}

/// The same statement prepared once, reset and bound again for each probe (the engine's floor).
void bareStockStatementPreparedOnce()
{
    sqlite3* db = DBNativeHandle();
    const QByteArray sql = MovementRepo::stockAtStatement(StockLocation::none(), 1).sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        std::abort();
    std::vector<QByteArray> texts;
    double sum = 0;
    for (const Probe& p : g_probes) {
        bindProbe(stmt, p, texts);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            sum += sqlite3_column_double(stmt, 0) + sqlite3_column_double(stmt, 1);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    bench::keep(sum);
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

constexpr int kSaves = 200;
int g_saved = 0;

/// kSaves stock-ins, each saved with its log row.
void saveMovements()
{
    for (int n = 0; n < kSaves; ++n) {
        MovementRow row = stockIn(g_saved++);
        if (!SaveMovement(row, UpdateModeNew).saved) {
            std::fprintf(stderr, "save failed\n");
            std::abort();
        }
    }
}

/// The statements of the same kSaves saves run bare, each in one transaction: the movement insert, the
/// count of its log rows, the log row copied from it, the commit.
void bareSaves()
{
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
    for (int n = 0; n < kSaves; ++n) {
        const int i = g_saved++;
        const StockLocation to = location(i % kLocations);
        const qint64 prod = 2 + i % kGoods;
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
            std::fprintf(stderr, "bare save failed\n");
            std::abort();
        }
    }
}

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
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {10000, 1000000});
    const int repetitions = bench::repetitionsFrom(9);

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    QTemporaryDir dir;
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    makeProbes();
    bench::RandomLedger shape;
    shape.goods = kGoods;
    shape.locations = kLocations;
    shape.location = location;

    std::printf("times: %s; %d repetitions; ratios are work / floor per repetition\n", bench::clockName(), repetitions);
    double firstStock = 0;
    double lastStock = 0;
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int size = sizes[s];
        const QString path = dir.filePath(QStringLiteral("ledger-%1.mdb").arg(size));
        CreateNewDatabase(path, QString());
        if (!DBConnect(path, QString()) || !bench::fillRandomLedger(DBNativeHandle(), shape, size)) {
            std::fprintf(stderr, "could not make the ledger of %d movements\n", size);
            return 1;
        }
        if (s == 0)
            printPlan();
        bench::printLoad("before");
        const bench::Pair bare = bench::runPaired(repetitions, stockRuleOverProbes, bareStockStatements);
        bench::printPairLine("stock/bare", size, bare);
        const bench::Pair once = bench::runPaired(repetitions, stockRuleOverProbes, bareStockStatementPreparedOnce);
        bench::printPairLine("stock/once", size, once);
        std::printf("   %-12s %10d  GetStockQty %.2f us per call over %d probes (goal: within 1.5x of the bare statement)\n", "",
                    size, bare.work.median * 1000 / kProbes, kProbes);
        const bench::Pair save = bench::runPaired(repetitions, saveMovements, bareSaves);
        bench::printPairLine("save/bare", size, save);
        std::printf("   %-12s %10d  SaveMovement with its log row %.1f us per save (goal: within 1.5x)\n", "", size,
                    save.work.median * 1000 / kSaves);
        bench::printLoad("after");
        if (s == 0)
            firstStock = bare.work.median;
        lastStock = bare.work.median;
        DBTerminate();
        QFile::remove(path);
    }
    if (sizes.size() > 1)
        std::printf("GetStockQty at %d against %d movements: %.2f (flat: about 1)\n", sizes.back(), sizes.front(),
                    firstStock > 0 ? lastStock / firstStock : 0.0);
    return 0;
}
