// The light-vehicle status ("경차량 현황") and the usage-fee collection statement ("사용료 징구내역서") over a
// generated ledger of 1,000,000 movements with 300 vehicles and 200 site-partner pairs, each against a
// bare sqlite3 read of the rows it needs (goal: within 3x): for the vehicle status the vehicles and all
// their arrivals; for the statement the deliveries and moves out of the listed locations in the month and
// in the year to date. Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release in build-bench/; run
// build-bench/bench/reports/fee_reports_bench.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "../support/PairedRuns.h"
#include "calc/rules/FrmCalculation_1.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/repo/VehicleRepo.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/UsageFeeCollection.h"
#include "reports/rules/VehicleStatus.h"

namespace {

// Builds a temporary database through the one connection DBNativeHandle returns, then times two
// report runs, each paired with hand-written SQL over the same tables. Control starts in main,
// which fills the masters before the ledger because the movements draw goods, site and client
// codes from the ranges inserted there. The report side goes through the repositories and rules,
// while the bare side goes through stepAll and passes its folded value to bench::keep. Changing a
// code range, date span or kind in the generators changes what both sides read.
constexpr int kGoods = 3000;
// The first 300 goods are the vehicles, product codes 2 to 301. Goods are drawn evenly from 3,000,
// so about a tenth of the movements concern a vehicle.
constexpr int kVehicles = 300;
constexpr int kSites = 100;
constexpr int kClients = 2;  // partners per site: 200 pairs

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool makeMasters()
{
    sqlite3* db = DBNativeHandle();
    // One transaction around all the inserts avoids a commit per row.
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO product (prod_code, prod_name, prod_classname, prod_check_print, prod_check_car,"
                       " prod_car_number, prod_buy_date, prod_price_in, office_code) VALUES (?, ?, ?, '표시', ?, ?, ?, 1000, 1)",
                       -1, &stmt, nullptr);
    for (int g = 0; g < kGoods; ++g) {
        // Being a vehicle depends only on position, and the flag below sets both the class and the
        // check column that the bare query filters on.
        const bool car = g < kVehicles;
        const QByteArray name = QStringLiteral("물품 %1").arg(g).toUtf8();
        // The unpadded part runs from 10 to 99 and repeats every 90 goods, but the four-digit part
        // is the index itself, so numbers stay distinct: good 95 gets 15가0095.
        const QByteArray number = QStringLiteral("%1가%2").arg(g % 90 + 10).arg(g, 4, 10, QLatin1Char('0')).toUtf8();
        // Each good is bought one day after the previous one, so ordering by purchase date has no
        // ties: index 0 gives 2015-01-01 and index 31 gives 2015-02-01.
        const QByteArray bought = QDate(2015, 1, 1).addDays(g).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_int64(stmt, 1, 2 + g);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // Past the vehicles, multiples of three become "자 재" and the rest "소형장비": 300 is the
        // former, 301 the latter. Literals outlive the statement, so SQLITE_STATIC is enough; the
        // byte arrays die each round and are bound with SQLITE_TRANSIENT, which copies them.
        sqlite3_bind_text(stmt, 3, car ? "경차량" : g % 3 ? "소형장비" : "자 재", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, car ? "차량" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 5, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, bought.constData(), int(bought.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // Site codes start at 3, so index 0 is site 3 named "현장 000" and the last is site 102.
    for (int s = 0; s < kSites; ++s) {
        const QByteArray sql = QStringLiteral("INSERT INTO site (site_code, site_name) VALUES (%1, '현장 %2')")
                                   .arg(3 + s)
                                   .arg(s, 3, 10, QLatin1Char('0'))
                                   .toUtf8();
        if (!exec(db, sql.constData()))
            return false;
    }
    for (int c = 0; c < kClients; ++c) {
        const QByteArray sql =
            QStringLiteral("INSERT INTO client (client_code, client_name) VALUES (%1, '업체 %2')").arg(3 + c).arg(c).toUtf8();
        if (!exec(db, sql.constData()))
            return false;
    }
    // Links every site to both clients, giving the 100 × 2 pairs that the statement's bare read
    // loops over.
    for (int s = 0; s < kSites; ++s)
        for (int c = 0; c < kClients; ++c) {
            const QByteArray sql =
                QStringLiteral("INSERT INTO client_site (client_code, site_code) VALUES (%1, %2)").arg(3 + c).arg(3 + s).toUtf8();
            if (!exec(db, sql.constData()))
                return false;
        }
    return exec(db, "COMMIT");
}

bool makeLedger(int movements)
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_insemp, pmove_insdate, pmove_editemp,"
        " pmove_editdate) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, 0, 1000, 30000, ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2,"
        " '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // The fixed seed makes runs comparable. All distributions share this generator, so adding,
    // removing or reordering a draw in the loop changes every later movement.
    std::mt19937 random(20110301u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    // Both bounds are inclusive: 3 to 102 here and 3 to 4 for clients, the codes makeMasters
    // inserts.
    std::uniform_int_distribution<int> sites(3, 2 + kSites);
    std::uniform_int_distribution<int> clients(3, 2 + kClients);
    // The latest offset, 729, lands on 2024-06-29, so the 2024-06-30 upper limit in the bare
    // queries cuts off no generated row.
    std::uniform_int_distribution<int> days(0, 729);
    std::uniform_int_distribution<int> kinds(0, 99);
    const QDate start(2022, 7, 1);
    for (int i = 0; i < movements; ++i) {
        // Splits 0 to 99 into 45% "입고", 35% "출고" and 20% "전표". The last kind both arrives and
        // leaves, so 65% of rows have a destination and 55% a source.
        const int k = kinds(random);
        const char* kind = k < 45 ? "입고" : k < 80 ? "출고" : "전표";
        const bool arrives = k < 45 || k >= 80;
        const bool leaves = k >= 45;
        // A side the movement doesn't use gets site 1, client 1 and a zero count. Drawn sites
        // start at 3, so the later tests against 1 can't mistake a drawn site for an unused side.
        const qint64 inSite = arrives ? sites(random) : 1;
        const qint64 outSite = leaves ? sites(random) : 1;
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, outSite);
        sqlite3_bind_int64(stmt, 3, outSite == 1 ? 1 : clients(random));
        sqlite3_bind_int64(stmt, 4, inSite);
        sqlite3_bind_int64(stmt, 5, inSite == 1 ? 1 : clients(random));
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
        // Counts cycle with the row index instead of using the generator: row 5 gives 3 out and,
        // if it also arrives, 2 in.
        sqlite3_bind_double(stmt, 7, leaves ? 1 + i % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + i % 4 : 0);
        sqlite3_bind_text(stmt, 9, i % 2 ? "월당" : "일당", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // ANALYZE runs once the rows are in, so SQLite's planner has statistics on the filled tables
    // when the timed queries are prepared.
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

/// Steps one statement with its text parameters, counting the rows and folding a column.
double stepAll(const char* sql, const std::vector<QByteArray>& texts, const std::vector<qint64>& numbers = {})
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBNativeHandle(), sql, -1, &stmt, nullptr);
    int index = 1;
    // Integers are bound before texts, so a query passed here must place its integer markers
    // first.
    for (qint64 n : numbers)
        sqlite3_bind_int64(stmt, index++, n);
    for (const QByteArray& t : texts)
        sqlite3_bind_text(stmt, index++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    double folded = 0;
    // Reading a number from column 0 and a byte length from column 1 makes SQLite fetch both
    // values, so every query needs at least two columns. NULL adds zero.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        folded += sqlite3_column_double(stmt, 0) + sqlite3_column_bytes(stmt, 1);
    sqlite3_finalize(stmt);
    return folded;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since Qt chooses its platform plugin there; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    // Removes the directory and the database when main returns, which is after DBTerminate on the
    // successful path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    constexpr int kMovements = 1000000;
    // The order matters: both generators need the open connection, and short-circuiting stops at
    // the first failure.
    if (!DBConnect(path, QString()) || !makeMasters() || !makeLedger(kMovements)) {
        std::fprintf(stderr, "could not make the benchmark database\n");
        return 1;
    }
    // These match the generated rows: employee 2 on the movements and office 1 on the goods.
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    std::printf("clock: %s\n", bench::clockName());

    NoReportProgress none;
    size_t rows = 0;
    bench::printHeader("light-vehicle status of 300 vehicles at 2024-06-30", "report (vehicles, site per vehicle, rows)",
                       "bare sqlite3 read of the vehicles and all their arrivals");
    const bench::Pair vehicles = bench::runPaired(
        7,
        [&] {
            // A new repository per repetition keeps anything held in the object from carrying over
            // to the next.
            VehicleRepo repo;
            rows = VehicleStatus::run(QString(), QStringLiteral("2024-06-30"), repo, none, QStringLiteral("FrmReport_4"))
                       .rows.size();
        },
        [&] {
            bench::keep(stepAll("SELECT prod_price_in, prod_car_number FROM product WHERE prod_check_car = '차량'"
                                " ORDER BY prod_buy_date",
                                {}));
            bench::keep(
                stepAll("SELECT m.pmove_in_count, s.site_name FROM product_move m JOIN product p ON p.prod_code = m.prod_code"
                        " JOIN site s ON s.site_code = m.pmove_in_site WHERE p.prod_check_car = '차량'"
                        " AND m.pmove_date_in <= ?",
                        {QByteArray("2024-06-30")}));
        });
    bench::printRow(kMovements, vehicles);
    std::printf("   rows %zu; ratio report / bare: %.2f (goal <= 3.00)\n", rows, vehicles.medianRatio);

    bench::printHeader("usage-fee collection statement of 200 pairs for June 2024, all classes",
                       "report (classes, pairs, two calculator runs per pair, rows)",
                       "bare sqlite3 read of each pair's deliveries and moves out of the month and the year to date");
    const bench::Pair statement = bench::runPaired(
        3,
        [&] {
            FeeStatementRepo source;
            const UsageFeeCollection::Statement s = UsageFeeCollection::run(
                {QStringLiteral("모두보기"), 2024, 6}, source, &MakeUsageFeeStatement, none, QStringLiteral("FrmReport_5"));
            // Building the table is inside the timed part, and rows keeps the count of the last
            // repetition.
            rows = UsageFeeCollection::tableOf(s).rows.size();
        },
        [&] {
            // One repetition runs 200 pairs × 2 start dates × 2 queries, or 800 statements, each
            // prepared afresh by stepAll.
            for (int s = 0; s < kSites; ++s)
                for (int c = 0; c < kClients; ++c)
                    for (const char* from : {"2024-06-01", "2024-01-01"}) {
                        bench::keep(stepAll("SELECT m.pmove_in_count, p.prod_name FROM product_move m JOIN product p"
                                            " ON p.prod_code = m.prod_code WHERE m.pmove_in_site = ? AND m.pmove_in_client = ?"
                                            " AND m.pmove_check IN ('입고', '매입', '전표') AND m.pmove_date_in >= ?"
                                            " AND m.pmove_date_in <= '2024-06-30'",
                                            {QByteArray(from)}, {3 + s, 3 + c}));
                        // There is no lower date here, so both rounds read all of the pair's moves
                        // out up to the month's end.
                        bench::keep(stepAll("SELECT m.pmove_out_count, m.pmove_date_in FROM product_move m"
                                            " WHERE m.pmove_out_site = ? AND m.pmove_out_client = ?"
                                            " AND m.pmove_check IN ('출고', '전표') AND m.pmove_date_in <= '2024-06-30'",
                                            {}, {3 + s, 3 + c}));
                    }
        });
    bench::printRow(kMovements, statement);
    // The goal is only printed; a ratio above it doesn't change the exit code.
    std::printf("   rows %zu; ratio report / bare: %.2f (goal <= 3.00)\n", rows, statement.medianRatio);
    DBTerminate();
    return 0;
}
