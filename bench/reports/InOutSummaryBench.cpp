// The in/out summary ("입,출고 집계표", view "환수" with the remaining quantity) of one location over a
// generated ledger of 100,000 and 1,000,000 movements: the report's two grouped reads, its pivot and a
// grid fill, against a bare sqlite3 read of the location's movements filling a grid (goal: within 3x),
// with the report's heap peak at both sizes (goal: flat). The location holds the same 3,000 deliveries
// and 2,000 moves out at both sizes. Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release in
// build-bench/; run build-bench/bench/reports/inout_summary_bench.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "../support/PairedRuns.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "reports/rules/ReportProgress.h"
#include "reports/repo/InOutSummaryRepo.h"
#include "reports/rules/InOutSummary.h"

namespace {

constexpr int kGoods = 3000;
constexpr int kLocationDeliveries = 3000;
constexpr int kLocationDepartures = 2000;
constexpr qint64 kSite = 3;
constexpr qint64 kClient = 3;
const char* const kLastDay = "2024-06-30";

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// A fresh ledger of `movements` rows: the settled location's fixed share and the rest spread over 100
/// other sites, two years of dates, in the kinds' usual shares.
bool makeLedger(int movements)
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "DELETE FROM product_move WHERE pmove_code > 1") || !exec(db, "BEGIN IMMEDIATE"))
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
    std::mt19937 random(20110301u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> sites(4, 103);
    std::uniform_int_distribution<int> days(0, 729);
    std::uniform_int_distribution<int> kinds(0, 99);
    const QDate start(2022, 7, 1);
    for (int i = 0; i < movements; ++i) {
        const bool delivery = i < kLocationDeliveries;
        const bool departure = !delivery && i < kLocationDeliveries + kLocationDepartures;
        const int k = kinds(random);
        const char* kind = delivery ? "입고" : departure ? "출고" : k < 45 ? "입고" : k < 80 ? "출고" : "전표";
        const bool arrives = std::strcmp(kind, "출고") != 0;
        const bool leaves = std::strcmp(kind, "입고") != 0;
        const qint64 inSite = delivery ? kSite : arrives ? sites(random) : 1;
        const qint64 outSite = departure ? kSite : leaves ? sites(random) : 1;
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, outSite);
        sqlite3_bind_int64(stmt, 3, outSite == 1 ? 1 : kClient);
        sqlite3_bind_int64(stmt, 4, inSite);
        sqlite3_bind_int64(stmt, 5, inSite == 1 ? 1 : kClient);
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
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
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

bool makeMasters()
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO product (prod_code, prod_name, prod_prodcode, prod_classname, prod_check_print, office_code)"
                       " VALUES (?, ?, ?, ?, '표시', 1)",
                       -1, &stmt, nullptr);
    for (int g = 0; g < kGoods; ++g) {
        const QByteArray name = QStringLiteral("물품 %1").arg(g).toUtf8();
        const QByteArray code = QStringLiteral("P%1").arg(g, 5, 10, QLatin1Char('0')).toUtf8();
        sqlite3_bind_int64(stmt, 1, 2 + g);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, g % 3 ? "소형장비" : "자 재", -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return exec(db, "COMMIT");
}

/// The heap's peak above its level at the start, sampled after the reads and after the pivot.
double heapNow()
{
    return double(mallinfo2().uordblks);
}

double g_peak = 0;
int g_rows = 0;

/// The report's own path ("환수" view, the location's departures and the remaining quantity) into a grid.
void reportIntoGrid(SpreadGrid& grid)
{
    const double base = heapNow();
    InOutSummaryRepo ledger;
    const InOutSummary::Result result =
        InOutSummary::run({StockLocation(SiteCode(kSite), ClientCode(kClient)), InOutSummary::View::Out, QString()}, ledger);
    g_peak = std::max(g_peak, heapNow() - base);
    const int width = 2 + 2 * int(result.dates.size()) + 2;
    grid.setMaxRows(0);
    grid.setMaxCols(width);
    grid.setMaxRows(int(result.rows.size()));
    for (int r = 0; r < int(result.rows.size()); ++r) {
        const InOutSummary::Row& row = result.rows[size_t(r)];
        grid.SetText(1, r + 1, row.name);
        grid.SetText(2, r + 1, row.stand);
        for (size_t i = 0; i < row.cells.size(); ++i)
            if (row.cells[i])
                grid.SetText(3 + int(i), r + 1, QString::number(*row.cells[i]));
        if (row.remain)
            grid.SetText(width, r + 1, QString::number(*row.remain));
    }
    g_rows = grid.MaxRows();
}

QString text(sqlite3_stmt* stmt, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)), sqlite3_column_bytes(stmt, col));
}

/// The rows the report needs read bare: every movement into or out of the location with its goods name
/// and standard, one grid row per movement out, no grouping.
void bareIntoGrid(SpreadGrid& grid)
{
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT p.prod_name, p.prod_stand, m.pmove_date_in, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count"
        " FROM product_move m JOIN product p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_code > 1 AND ((m.pmove_in_site = ?1 AND m.pmove_in_client = ?2)"
        " OR (m.pmove_out_site = ?1 AND m.pmove_out_client = ?2))",
        -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, kSite);
    sqlite3_bind_int64(stmt, 2, kClient);
    std::vector<std::pair<QString, double>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.emplace_back(text(stmt, 0) + text(stmt, 1) + text(stmt, 2), sqlite3_column_double(stmt, 3));
    sqlite3_finalize(stmt);
    grid.setMaxRows(0);
    grid.setMaxCols(3);
    const int n = int(std::min<size_t>(rows.size(), size_t(kGoods)));
    grid.setMaxRows(n);
    for (int r = 0; r < n; ++r) {
        grid.SetText(1, r + 1, rows[size_t(r)].first);
        grid.SetText(3, r + 1, QString::number(rows[size_t(r)].second));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    SpreadGrid reportGrid;
    SpreadGrid bareGrid;

    std::printf("clock: %s\n", bench::clockName());
    bench::printHeader("in/out summary (환수 with remaining quantity) of one location, into a grid",
                       "report (two grouped reads, pivot, grid)", "bare sqlite3 read of the location's movements, grid filled");
    const int sizes[] = {100000, 1000000};
    double peaks[2] = {};
    bench::Pair pairs[2];
    for (int i = 0; i < 2; ++i) {
        if (!makeLedger(sizes[i])) {
            std::fprintf(stderr, "could not make the ledger\n");
            return 1;
        }
        g_peak = 0;
        pairs[i] = bench::runPaired(
            7, [&] { reportIntoGrid(reportGrid); }, [&] { bareIntoGrid(bareGrid); });
        peaks[i] = g_peak;
        bench::printRow(sizes[i], pairs[i]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
    std::printf("   report rows %d; heap peak of the report %.2f MB at 100,000 and %.2f MB at 1,000,000 movements"
                " (ratio %.2f, flat: about 1)\n",
                g_rows, peaks[0] / 1e6, peaks[1] / 1e6, peaks[0] > 0 ? peaks[1] / peaks[0] : 0.0);
    std::printf("   ratio report / bare at 1,000,000: %.2f (goal <= 3.00)\n", pairs[1].medianRatio);
    DBTerminate();
    return 0;
}
