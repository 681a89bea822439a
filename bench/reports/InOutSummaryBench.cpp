// The in/out summary ("입,출고 집계표") of one location in both views ("투입" and "환수" with the remaining
// quantity): the report's reads and pivot, and the report into the window's grid, each against the floor
// of one bare sqlite3 pass over the movements the view reads (paired, interleaved), with the wall-clock
// time of each run and the resident peak of one run.
//
// Ledgers: by default generated ones of 100,000 and 1,000,000 movements (or the sizes given), over 3,000
// goods, in which the location (3, 3) holds the same 3,000 deliveries and 2,000 moves out at every size;
// or, with BENCH_LEDGER=file[,file...], ledgers made by other benchmarks (the large centre's:
// /work/bench10m/reports-1000000.mdb, ...), brought to this build's schema first as the program does. BENCH_AT=site,client
// chooses the location (default (3, 3) on generated ledgers, the depot (2, 2) on kept ones); BENCH_ONLY=run,grid the figures;
// BENCH_DUMP=path writes every figure of both views to path-<size or ledger number> (BENCH_DUMP_GRID=1:
// every text of the window's grid too), so that two builds can be compared.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release in build-bench/; run
// build-bench/bench/reports/inout_summary_bench under QT_QPA_PLATFORM=offscreen.
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../support/GridDump.h"
#include "../support/MemoryPeak.h"
#include "../support/PairedRuns.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "reports/repo/InOutSummaryRepo.h"
#include "reports/rules/InOutSummary.h"
#include "reports/windows/FrmReport_2.h"

namespace {

constexpr int kGoods = 3000;
constexpr int kLocationDeliveries = 3000;
constexpr int kLocationDepartures = 2000;
constexpr qint64 kSite = 3;
constexpr qint64 kClient = 3;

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

/// The floor of a view: one bare pass over the movements it reads, every column it needs read (goods name
/// and standard, kind, date, both locations, the four counts), nothing grouped or kept. "투입" reads the
/// movements into the location, "환수" also those out of it and not into it (the remaining quantity needs
/// both), each side by its own index.
void bareRead(StockLocation at, InOutSummary::View view)
{
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    const char* columns =
        "SELECT p.prod_name, p.prod_stand, m.pmove_check, m.pmove_date_in, m.pmove_in_site, m.pmove_in_client,"
        " m.pmove_out_site, m.pmove_out_client, m.pmove_in_count, m.pmove_in_quality, m.pmove_out_count,"
        " m.pmove_out_quality FROM product_move m JOIN product p ON p.prod_code = m.prod_code WHERE m.pmove_code > 1 AND ";
    std::string sql = std::string(columns) + "m.pmove_in_site = ?1 AND m.pmove_in_client = ?2";
    if (view == InOutSummary::View::Out)
        sql += std::string(" UNION ALL ") + columns
               + "m.pmove_out_site = ?1 AND m.pmove_out_client = ?2 AND NOT (m.pmove_in_site = ?1 AND m.pmove_in_client = ?2)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, at.site());
    sqlite3_bind_int64(stmt, 2, at.client());
    qint64 bytes = 0;
    double sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c)
            bytes += sqlite3_column_bytes(stmt, c);
        for (int c = 4; c < 8; ++c)
            bytes += sqlite3_column_int64(stmt, c);
        for (int c = 8; c < 12; ++c)
            sum += sqlite3_column_double(stmt, c);
    }
    sqlite3_finalize(stmt);
    bench::keep(bytes);
    bench::keep(sum);
}

const char* viewName(InOutSummary::View view)
{
    return view == InOutSummary::View::In ? "투입" : "환수";
}

/// The report of a view into the window's grid, as a query of the window makes it.
void reportIntoGrid(SpreadGrid& grid, StockLocation at, InOutSummary::View view)
{
    grid.setReDraw(false);
    FrmReport_2::PrepareSheet(grid, view);
    InOutSummaryRepo ledger;
    const InOutSummary::Result result = InOutSummary::run({at, view, QString()}, ledger);
    if (!result.dates.isEmpty())
        FrmReport_2::ShowResult(grid, result, view);
    grid.setReDraw(true);
}

bool wanted(const char* figure)
{
    const QString only = qEnvironmentVariable("BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(figure));
}

/// The figures of both views at one location: the report's reads and pivot against the floor, paired,
/// with the wall-clock time of each run; the report into the window's grid, its wall-clock time and
/// resident peak; the result's size.
void benchLocation(const char* label, StockLocation at, int repetitions)
{
    for (const InOutSummary::View view : {InOutSummary::View::In, InOutSummary::View::Out}) {
        InOutSummaryRepo ledger;
        const InOutSummary::Result shape = InOutSummary::run({at, view, QString()}, ledger);
        size_t filled = 0;
        for (const InOutSummary::Row& row : shape.rows) {
            for (size_t i = 0; i < row.cells.size(); ++i)
                filled += row.cells[i].has_value();
        }
        std::printf("   %s, view %s at (%lld, %lld): %lld dates, %zu goods rows, %zu cells filled\n", label, viewName(view),
                    static_cast<long long>(at.site()), static_cast<long long>(at.client()),
                    static_cast<long long>(shape.dates.size()), shape.rows.size(), filled);
        if (wanted("run")) {
            std::vector<double> walls;
            const bench::Pair p = bench::runPaired(
                repetitions,
                [&] {
                    const auto start = std::chrono::steady_clock::now();
                    InOutSummaryRepo source;
                    bench::keep(InOutSummary::run({at, view, QString()}, source).rows.size());
                    walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                },
                [&] { bareRead(at, view); });
            bench::printPairLine("report", 0, p);
            const bench::PeakRun peak = bench::measurePeak([&] {
                InOutSummaryRepo source;
                bench::keep(InOutSummary::run({at, view, QString()}, source).rows.size());
            });
            std::printf("   %-12s wall-clock median %.0f ms; one run: %.0f ms wall, resident peak %.0f MB above %.0f MB\n", "",
                        bench::median(walls), peak.wallMs, peak.peakMb, peak.baseMb);
        }
        if (wanted("grid")) {
            SpreadGrid grid;
            FrmReport_2::DesignSheet(grid);
            std::vector<double> walls;
            const bench::Pair p = bench::runPaired(
                repetitions,
                [&] {
                    const auto start = std::chrono::steady_clock::now();
                    reportIntoGrid(grid, at, view);
                    walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                },
                [&] { bareRead(at, view); });
            bench::printPairLine("into grid", 0, p);
            FrmReport_2::PrepareSheet(grid, view);
            const bench::PeakRun peak = bench::measurePeak([&] {
                SpreadGrid fresh;
                FrmReport_2::DesignSheet(fresh);
                reportIntoGrid(fresh, at, view);
            });
            std::printf("   %-12s wall-clock median %.0f ms; one run into a new grid: %.0f ms wall, resident peak %.0f MB above"
                        " %.0f MB\n",
                        "", bench::median(walls), peak.wallMs, peak.peakMb, peak.baseMb);
        }
        std::fflush(stdout);
    }
}

/// Every figure of both views at full precision: the dates, each row's name, standard, filled cells and
/// remaining quantity; with BENCH_DUMP_GRID=1 also every text the window's grid shows.
void dumpLocation(const QString& path, StockLocation at)
{
    FILE* out = std::fopen(path.toUtf8().constData(), "w");
    if (!out)
        return;
    for (const InOutSummary::View view : {InOutSummary::View::In, InOutSummary::View::Out}) {
        InOutSummaryRepo ledger;
        const InOutSummary::Result result = InOutSummary::run({at, view, QString()}, ledger);
        std::fprintf(out, "view %s: %lld dates, %zu rows\n", viewName(view), static_cast<long long>(result.dates.size()),
                     result.rows.size());
        for (const QString& date : result.dates)
            std::fprintf(out, "d %s\n", date.toUtf8().constData());
        for (const InOutSummary::Row& row : result.rows) {
            std::fprintf(out, "r %s|%s", row.name.toUtf8().constData(), row.stand.toUtf8().constData());
            for (size_t i = 0; i < row.cells.size(); ++i) {
                if (row.cells[i])
                    std::fprintf(out, " %zu:%.17g", i, *row.cells[i]);
            }
            if (row.remain)
                std::fprintf(out, " remain %.17g", *row.remain);
            std::fprintf(out, "\n");
        }
        if (qEnvironmentVariable("BENCH_DUMP_GRID") != QLatin1String("1"))
            continue;
        SpreadGrid grid;
        FrmReport_2::DesignSheet(grid);
        reportIntoGrid(grid, at, view);
        bench::dumpGrid(out, grid);
    }
    std::fclose(out);
}

/// A location written "site,client".
StockLocation locationFrom(const QString& text, StockLocation fallback)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return fallback;
    return StockLocation(SiteCode(parts[0].toLongLong()), ClientCode(parts[1].toLongLong()));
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
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    const int repetitions = bench::repetitionsFrom(7);
    const QString dump = qEnvironmentVariable("BENCH_DUMP");
    std::printf("clock: %s; %d repetitions; ratios are report / floor per repetition\n", bench::clockName(), repetitions);

    // Ledgers made by other benchmarks.
    const QString kept = qEnvironmentVariable("BENCH_LEDGER");
    if (!kept.isEmpty()) {
        const StockLocation at = locationFrom(qEnvironmentVariable("BENCH_AT"), StockLocation(SiteCode(2), ClientCode(2)));
        int n = 0;
        for (const QString& path : kept.split(QLatin1Char(','))) {
            if (!DBConnect(path, QString())) {
                std::fprintf(stderr, "could not open %s\n", path.toUtf8().constData());
                return 1;
            }
            // The file is brought to this build's schema, as the program does when it opens one.
            const double patch = bench::timeOnce([] { DBPatch(); });
            if (patch > 100)
                std::printf("   brought to this build's schema in %.0f ms\n", patch);
            const QByteArray label = QFileInfo(path).fileName().toUtf8();
            std::printf("\n== %s (%lld movements)\n", label.constData(),
                        static_cast<long long>(DBGetCount(QStringLiteral("product_move"), QString())));
            bench::printLoad("before");
            benchLocation(label.constData(), at, repetitions);
            bench::printLoad("after");
            if (!dump.isEmpty())
                dumpLocation(dump + QStringLiteral("-%1").arg(++n), at);
            DBTerminate();
        }
        return 0;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    if (!DBConnect(path, QString()) || !makeMasters()) {
        std::fprintf(stderr, "could not make the benchmark database\n");
        return 1;
    }
    const StockLocation at = locationFrom(qEnvironmentVariable("BENCH_AT"), StockLocation(SiteCode(kSite), ClientCode(kClient)));
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {100000, 1000000});
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!makeLedger(sizes[i])) {
            std::fprintf(stderr, "could not make the ledger\n");
            return 1;
        }
        std::printf("\n== %d movements\n", sizes[i]);
        bench::printLoad("before");
        benchLocation(QByteArray::number(sizes[i]).constData(), at, repetitions);
        bench::printLoad("after");
        if (!dump.isEmpty())
            dumpLocation(dump + QStringLiteral("-%1").arg(sizes[i]), at);
    }
    DBTerminate();
    return 0;
}
