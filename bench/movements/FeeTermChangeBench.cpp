// The batch change of fee terms over a generated ledger of 1,000,000 movements and 1,000 locations, one
// goods group in stock at every location:
//  - the worker's matrix (stock of the goods at every location as of the date: Refresh_Sheet) against
//    the ledger's grouped stock statement for the same goods and date run once by a bare sqlite3 loop
//    (goal: within 3x);
//  - ExecuteChange writing its 1,000 out/in pairs against the same 2,000 INSERTs by a bare sqlite3 loop,
//    prepared once, in one transaction (goal: within 2x).
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run build-bench/bench/movements/fee_term_change_bench.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "support/PairedRuns.h"
#include "support/RandomLedger.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/FrmCalculation_4.h"

namespace {

// These sizes also fix how keys are spread: locations are numbered 0 to 999 and turned into site
// and client codes by location(), so changing either factor changes the masters, the stock-ins and
// the bare inserts together.
constexpr int kProducts = 1000;
constexpr int kSites = 200;
constexpr int kClientsPerSite = 5;  // 1,000 locations
constexpr int kLocations = kSites * kClientsPerSite;
constexpr int kMovements = 1000000;
// The same text names the changed product in makeMasters and filters the stock in both measured
// sides. The other products are named "물품" with a number, so a search for this name finds one
// product only.
const QString kGoods = QStringLiteral("변경물품");
const QString kDate = QStringLiteral("2024-06-30");

// Keys read back from the inserts of makeMasters, which must run before makeLedger and the bare
// loops use them.
qint64 g_firstProduct = 0;
qint64 g_target = 0;

bool exec(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Five clients share each site: index 7 gives site 3 + 7 / 5 = 4 and client 3 + 7 % 5 = 5, and
// index 999 gives site 202 and client 7. The codes are computed, not read back, so they fit the
// inserted masters only while a new database gives its next site and its next client the key 3.
StockLocation location(int index)
{
    return StockLocation(SiteCode(3 + index / kClientsPerSite), ClientCode(3 + index % kClientsPerSite));
}

// Fills sites, clients, their links and the products in one transaction. The first failed
// statement ends every later loop through ok and makes the result false, on which main gives up.
bool makeMasters(sqlite3* db)
{
    bool ok = exec(db, "BEGIN IMMEDIATE");
    for (int s = 0; ok && s < kSites; ++s)
        ok = exec(db, "INSERT INTO site (site_name, office_code) VALUES ('현장 " + std::to_string(s) + "', 1)");
    for (int c = 0; ok && c < kClientsPerSite; ++c)
        ok = exec(db, "INSERT INTO client (client_name, office_code) VALUES ('업체 " + std::to_string(c) + "', 1)");
    for (int i = 0; ok && i < kLocations; ++i)
        ok = exec(db, "INSERT INTO client_site (client_code, site_code) VALUES (" + std::to_string(location(i).client()) + ", "
                          + std::to_string(location(i).site()) + ")");
    for (int p = 0; ok && p < kProducts; ++p) {
        // Two standards share each name: p = 5 becomes "물품 2" with "규격 1", so 1,000 products carry
        // 500 names.
        ok = exec(db, "INSERT INTO product (office_code, prod_name, prod_stand, prod_classname) VALUES (1, '물품 "
                          + std::to_string(p / 2) + "', '규격 " + std::to_string(p % 2) + "', '자 재')");
        // The key must be taken right after the first product's insert, since the next insert
        // replaces it. The random ledger gets this key and the number of goods as its product
        // range.
        if (p == 0)
            g_firstProduct = sqlite3_last_insert_rowid(db);
    }
    // Inserted after the others, so its key lies outside the range handed to the random ledger and
    // its stock comes from the stock-ins of makeLedger alone.
    ok = ok
         && exec(db,
                 "INSERT INTO product (office_code, prod_name, prod_stand, prod_classname) VALUES (1, '변경물품', 'A', '자 재')");
    g_target = sqlite3_last_insert_rowid(db);
    return ok && exec(db, "COMMIT");
}

/// 1,000,000 random movements of the other goods, and a stock-in of the changed goods at every location.
bool makeLedger(sqlite3* db)
{
    bench::RandomLedger shape;
    shape.firstProduct = g_firstProduct;
    shape.goods = kProducts;
    shape.locations = kLocations;
    shape.location = location;
    // A fixed seed, so that runs of the bench are compared over the same ledger settings.
    shape.seed = 20240630u;
    if (!bench::fillRandomLedger(db, shape, kMovements))
        return false;
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES ('입고', 1, 1, 1, ?, ?, ?, 0, 0, ?, ?, 1000, 30000, '월당', '2024-01-01', '2024-01-01', 2,"
        " '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (!exec(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // Count and quality vary with the index but the count is at least 1: location 5 gets 2 and 1,
    // location 8 gets 1 and 0. The stock-ins are dated before kDate, so every location has stock
    // for the change to move.
    for (int i = 0; i < kLocations; ++i) {
        sqlite3_bind_int64(stmt, 1, location(i).site());
        sqlite3_bind_int64(stmt, 2, location(i).client());
        sqlite3_bind_int64(stmt, 3, g_target);
        sqlite3_bind_double(stmt, 4, 1 + i % 4);
        sqlite3_bind_double(stmt, 5, i % 2);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // ANALYZE comes after the commit so that the planner's statistics cover the full ledger before
    // anything is timed.
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

/// The ledger's grouped stock statement of the goods as of the date, stepped bare, every value read.
void bareGroupedStock(sqlite3* db)
{
    StockMatrixFilter filter;
    filter.nameContains = kGoods;
    filter.referenceDate = kDate;
    // The SQL and its values come from the repository, so this loop cannot drift from the
    // program's own stock statement when that changes.
    const BoundStatement statement = StockMatrixRepo::stockSumsStatement(filter, kVoucherDepot);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    std::vector<QByteArray> texts;
    for (int i = 0; i < statement.values.size(); ++i) {
        // Text is bound as UTF-8 and any other value as an integer; a fractional value added to
        // the statement would need a branch of its own. SQLite numbers parameters from 1, hence i
        // + 1.
        const QVariant& v = statement.values[i];
        if (v.typeId() == QMetaType::QString) {
            texts.push_back(v.toString().toUtf8());
            sqlite3_bind_text(stmt, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        sum += double(sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2)) + sqlite3_column_double(stmt, 4);
    sqlite3_finalize(stmt);
    // Handing the sum on keeps the column reads from being optimized away as unused.
    bench::keep(sum);
}

/// The 2,000 rows of the change written by a bare loop, prepared once, in one transaction.
void bareInserts(sqlite3* db)
{
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_in, pmove_price_out,"
        " pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_bigo,"
        " pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 1200, 36000, '월당', ?, ?, '', '일당, 월당, 사용료 변경', 2,"
        " '2024-07-01 09:00:00', 2, '2024-07-01 09:00:00')";
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // Both byte arrays live outside the loop because SQLITE_STATIC makes SQLite keep the pointer
    // instead of copying the text.
    const QByteArray out = MovementKind::kOut.toUtf8();
    const QByteArray in = MovementKind::kIn.toUtf8();
    for (int i = 0; i < kLocations; ++i) {
        const StockLocation at = location(i);
        // Each location gives two rows, the out-move first. Location 0 yields 3 and 1 leaving site
        // 3, client 3 on 2024-06-30, then the same amounts entering it on 2024-07-01, so 1,000
        // locations make 2,000 rows.
        for (const bool leaving : {true, false}) {
            const QByteArray& kind = leaving ? out : in;
            const StockLocation from = leaving ? at : StockLocation::none();
            const StockLocation to = leaving ? StockLocation::none() : at;
            sqlite3_bind_text(stmt, 1, kind.constData(), int(kind.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 2, from.site());
            sqlite3_bind_int64(stmt, 3, from.client());
            sqlite3_bind_int64(stmt, 4, to.site());
            sqlite3_bind_int64(stmt, 5, to.client());
            sqlite3_bind_int64(stmt, 6, g_target);
            sqlite3_bind_double(stmt, 7, leaving ? 3 : 0);
            sqlite3_bind_double(stmt, 8, leaving ? 1 : 0);
            sqlite3_bind_double(stmt, 9, leaving ? 0 : 3);
            sqlite3_bind_double(stmt, 10, leaving ? 0 : 1);
            sqlite3_bind_text(stmt, 11, leaving ? "2024-06-30" : "2024-07-01", 10, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 12, leaving ? "2024-06-30" : "2024-07-01", 10, SQLITE_STATIC);
            sqlite3_step(stmt);
            // A stepped statement must be reset before it can be bound again. All twelve
            // parameters are bound anew each time, so no value carries over from the previous row.
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    exec(db, "COMMIT");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    // The same user and office that the bare statements write as constants: 2 in pmove_insemp and
    // 1 in office_code.
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    sqlite3* db = DBNativeHandle();
    if (!makeMasters(db) || !makeLedger(db)) {
        std::fprintf(stderr, "could not fill the benchmark database\n");
        return 1;
    }

    bench::printHeader("the worker's matrix of one goods group at 1,000 locations, 1,000,000 movements",
                       "FrmCalculation_4 SetFormMode + Refresh_Sheet", "the grouped stock statement of the goods, bare");
    const bench::Pair matrix = bench::runPaired(
        9,
        [] {
            // A new worker per repetition, so each run builds the matrix from nothing. SetFormMode
            // gives it the date and goods that Refresh_Sheet then reads by.
            FrmCalculation_4 worker;
            worker.SetFormMode(kDate, kGoods);
            worker.Refresh_Sheet();
            bench::keep(worker.rows().size());
        },
        [db] { bareGroupedStock(db); });
    bench::printRow(kMovements, matrix);

    bench::printHeader("the change written at 1,000 locations (2,000 rows)", "FrmCalculation_4::ExecuteChange",
                       "2,000 INSERTs prepared once, one transaction, bare");
    // Declared outside the lambdas because the preparation step fills it and the timed step only
    // calls ExecuteChange, which keeps the cost of building the matrix out of this figure.
    FrmCalculation_4 worker;
    int pairs = 0;
    const bench::Pair change = bench::runPaired(
        9, [&] { pairs = worker.ExecuteChange(kDate, QStringLiteral("2024-07-01"), 1200, 36000, QStringLiteral("월당")).pairs; },
        [db] { bareInserts(db); },
        [&, db] {
            // The rows of the last runs go first: their out-moves, dated on the expiry, would empty the stock.
            exec(db, "DELETE FROM product_move WHERE pmove_bigo = '일당, 월당, 사용료 변경'");
            // A fresh worker reads the stock after the delete, so it starts from the ledger's
            // original stock and not from the rows a former run left.
            worker = FrmCalculation_4();
            worker.SetFormMode(kDate, kGoods);
            worker.Refresh_Sheet();
        });
    bench::printRow(kMovements, change);
    // The pair count is that of the last ExecuteChange; 1,000 shows that every location was
    // changed, and a lower figure would mean that the two sides wrote different amounts of rows.
    // The goals are printed for the reader only and do not affect the exit code.
    std::printf("\npairs written per run: %d\nratios of the repetitions (%s): matrix median %.2f (min %.2f, max %.2f; goal <= 3),"
                " change median %.2f (min %.2f, max %.2f; goal <= 2)\n",
                pairs, bench::clockName(), matrix.medianRatio, matrix.minRatio, matrix.maxRatio, change.medianRatio,
                change.minRatio, change.maxRatio);
    return 0;
}
