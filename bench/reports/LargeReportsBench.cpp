// Reports 1, 3 and 5 to 10 on the database of a large centre (support/ReportsLedger.h): 1,000,000 movements by
// default, any sizes on the command line (the generated database of each size is made once, or reused
// from BENCH_DIR with BENCH_KEEP=1). Each report is run as its window asks for it with the window's filters
// as it opens ("전체" or "모두보기" for the classes, the progress reported), for June 2024 (the period boxes
// hold the month of the day, here a day of the ledger's last year), and measured against its floor, a bare
// sqlite3 pass that reads once what the report's figures are made from:
//  1  settlement summary of one pair: the pair's deliveries and moves out up to the month's end, with the
//     goods' columns of the deliveries and the fee columns of both;
//  3  stock of every goods group at every place ("모두보기", no name, the user's business place, the date box
//     at the ledger's last day, as today in a ledger kept up to today), made and shown by the window's own
//     query work (FrmReport_3::ShowStock) in a grid that stays from run to run, as an open window's does:
//     both covering indexes of the ledger, the goods register and the places (BENCH_WINDOW=1: through the
//     window itself, shown in an MDI area, a query made as its button makes it, with its progress window);
//  5  usage-fee collection statement of every pair, all classes: the classes, the pairs, and the moves of
//     the year to the month's end with their goods' columns (a move out before January 1 closes no
//     batch of the year, so no figure depends on the moves before it);
//  6  the statement per company: the pairs and the moves of the month with their goods' columns;
//  7  cost and sales: the cash-book and cost rows from January 1 of the year before to the month's end;
//  8  equipment-fee comparison, all classes: every movement up to December 31 with the fee columns, the
//     goods, the year's cost rows;
//  9, 10  profit and loss, work performance: every movement up to the month's end with the fee columns,
//     the goods of the office, the marked cost records, the year's cash-book and cost rows.
// Per report: the ratio of CPU time (every thread of the process, BENCH_CLOCK to change it) to the floor's
// over paired, interleaved runs (median, min, max), the wall-clock time of one more run after them and the
// peak resident memory of the process during that run (VmHWM, reset before it through
// /proc/self/clear_refs), and the same of the first run, before the paired ones. BENCH_THREADS sets the
// threads of the fee runs (calc/rules/SharedFeeSpans.h: four at most).
// BENCH_COLD=1 drops the kept fee states before every run of a report and before each report's dump.
// BENCH_KEY=password compares each report on an encrypted copy of the database (made once beside it,
// reports-<size>-keyed.mdb) with the same report on the plain file instead of with its floor: paired,
// interleaved runs, each after a connect and one untimed run (as in a program that ran a report before),
// and the first run after each connect on its own.
// BENCH_TOGGLE=1 compares each report's figures, made while another connection toggles the ledger between
// two states (an amount moved between two goods and a cash-book line changed in one save, every BENCH_SAVER
// ms; BENCH_TOGGLE=costs changes a cost record in it too), with its figures of either state on the quiet file.
// BENCH_DUMP=prefix writes every figure of every report at full precision to prefix-<size>.txt, so that two
// builds can be compared byte for byte (BENCH_MEASURE=0: the dump alone); BENCH_ONLY=1,5,... measures only
// those reports; BENCH_SHAPE=even or uneven runs on that shape of the ledger only (support/ReportsLedger.h:
// movements spread alike over goods and pairs, or unevenly as in a real centre; both by default, even
// first, each size in turn); BENCH_REPS sets the repetitions (default 5, 3 from 10,000,000 movements); BENCH_FIRST=1 runs
// each report once, its first run alone, with the CPU time of every thread of the process during it, and
// prints the process's resident peak since it started too (BENCH_RUNS=n: n runs one after the other, each
// with its own peak, the process's since it started included): with BENCH_ONLY naming one report, the peak of
// a fresh process that opens the database and runs that report; naming several, the peak of the reports
// opened one after the other in one process, in the order named, a report named twice run twice (3,8,9,10,3:
// the loop of reports of a PC that keeps them open) (the fee reports are to stay under 300 MB at 10,000,000
// movements, cold and warm, alone and in a row; so is report 3 through its window, its first and second run
// in one process, on either shape: BENCH_WINDOW=1 BENCH_FIRST=1 BENCH_ONLY=3 BENCH_RUNS=2, with
// BENCH_SHAPE=even or uneven). Build with
// -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release in build-bench/; run
// build-bench/bench/reports/large_reports_bench [sizes].
#include <malloc.h>
#include <sqlite3.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <atomic>
#include <random>
#include <mutex>
#include <string>

#include "calc/repo/FeeStateRepo.h"
#include "calc/repo/SettlementRepo.h"
#include "calc/rules/FrmCalculation_1.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SettlementEngine.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppState.h"
#include "core/WaitNotice.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "movements/rows/StockMatrixOptions.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/StockMatrixSheet.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rules/CompanyFeeStatement.h"
#include "reports/rules/CostSalesReport.h"
#include "reports/rules/FeeComparison.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/SettlementSummary.h"
#include "reports/rules/UsageFeeCollection.h"
#include "reports/rules/WorkPerformance.h"
#include "reports/windows/FrmReport_3.h"
#include "support/BareRead.h"
#include "support/PairedRuns.h"
#include "support/ReportsLedger.h"

namespace {

using bench::stepAll;

constexpr int kYear = 2024;
constexpr int kMonth = 6;

// The columns a settlement reads of a move and of its goods.
#define SETTLEMENT_COLUMNS                                                                                                       \
    "m.pmove_code, m.prod_code, m.pmove_check, m.pmove_out_site, m.pmove_out_client, m.pmove_in_site, m.pmove_in_client,"        \
    " m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count, m.pmove_in_quality, m.pmove_price_day,"                          \
    " m.pmove_price_month, m.pmove_price_md, m.pmove_date_in, m.pmove_date_end, p.prod_check_one, p.prod_prodcode,"              \
    " p.prod_classname, p.prod_name, p.prod_stand, p.prod_car_number"

// The columns a fee run reads of a move and its goods.
#define FEE_COLUMNS                                                                                                              \
    "m.pmove_code, m.prod_code, p.prod_classname, m.pmove_check, m.pmove_out_site, m.pmove_out_client,"                          \
    " m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count, m.pmove_in_quality,"         \
    " m.pmove_price_md, m.pmove_price_month, m.pmove_price_day, m.pmove_date_in, m.pmove_date_end"

/// Every movement up to the date with the fee columns, in the ledger's stored order.
void feeMovesTo(const char* to)
{
    bench::keep(stepAll("SELECT " FEE_COLUMNS " FROM product_move m NOT INDEXED JOIN product p ON p.prod_code = m.prod_code"
                        " WHERE m.pmove_date_in <= ?",
                        {QString::fromLatin1(to)}));
}

/// The moves dated from `from` to before `before` (texts), with the settlement's columns, in date order.
void settlementMoves(const char* from, const char* before)
{
    bench::keep(stepAll("SELECT " SETTLEMENT_COLUMNS " FROM product_move m JOIN product p ON p.prod_code = m.prod_code"
                        " WHERE m.pmove_date_in >= ? AND m.pmove_date_in < ?",
                        {QString::fromLatin1(from), QString::fromLatin1(before)}));
}

void locations()
{
    bench::keep(stepAll("SELECT cs.client_code, cs.site_code, c.client_name, s.site_name FROM client_site cs"
                        " JOIN client c ON c.client_code = cs.client_code JOIN site s ON s.site_code = cs.site_code"));
}

void booksOfYear(const char* from, const char* to)
{
    bench::keep(stepAll("SELECT account_date, account_check, account_name, account_price FROM account"
                        " WHERE account_date >= ? AND account_date <= ?",
                        {QString::fromLatin1(from), QString::fromLatin1(to)}));
    bench::keep(stepAll("SELECT pinfo_date, pinfo_check, pinfo_price FROM product_info WHERE pinfo_date >= ? AND pinfo_date <= ?",
                        {QString::fromLatin1(from), QString::fromLatin1(to)}));
}

/// Reports 9 and 10's floor: the movements to the month's end, the office's goods, the marked cost records
/// with their goods, and the year's books.
void profitFloor()
{
    feeMovesTo("2024-06-30");
    bench::keep(stepAll("SELECT prod_code, prod_classname, prod_name, prod_stand, prod_buy_date, prod_price_in FROM product"
                        " WHERE office_code = 1"));
    bench::keep(stepAll("SELECT p.prod_code, p.prod_classname, p.prod_name, p.prod_stand, i.pinfo_date, i.pinfo_price"
                        " FROM product_info i JOIN product p ON p.prod_code = i.prod_code WHERE i.pinfo_repay_check = ?",
                        {QStringLiteral("적용")}));
    booksOfYear("2024-01-01", "2024-06-30");
}

struct Pair {
    qint64 site = 0;
    qint64 client = 0;
};
Pair g_summaryPair;
/// The shape of the ledger in work.
bench::LedgerShape g_shape = bench::LedgerShape::Even;

NoReportProgress g_none;

/// One report: its number, what it runs, its floor, and the figures it dumps.
struct Report {
    const char* number;
    const char* title;
    std::function<void()> run;
    std::function<void()> floor;
    std::function<void(FILE*)> dump;
    /// The figures of one run of the report alone, where the dump writes more (BENCH_TOGGLE compares them).
    std::function<void(FILE*)> shown = nullptr;
};

QString g(double v)
{
    return QString::asprintf("%.17g", v);
}

SettlementSummary::Query summaryQuery()
{
    return {g_summaryPair.site, g_summaryPair.client, kYear, kMonth, QStringLiteral("전체")};
}

/// Report 7 as its window asks for it: with the progress of its steps.
std::vector<CostSalesReport::Line> costSales()
{
    return CostSalesReport::build(kYear, kMonth, &g_none, QStringLiteral("원가내역 및 매출액"));
}

/// The stock report window's filters as it opens, the date box at the ledger's last day (today, as the box
/// holds it, in a ledger kept up to today: every movement counts).
StockMatrixFilter stockFilter()
{
    StockMatrixFilter filter;
    filter.className = kAllGoodsClasses;
    filter.officeCode = g_nOfficeCode;
    filter.referenceDate = QStringLiteral("2024-12-31");
    return filter;
}

/// The stock report window's grid, made once and kept as an open window keeps it.
SpreadGrid& stockGrid()
{
    static SpreadGrid* grid = [] {
        auto* made = new SpreadGrid;
        StockMatrixSheet::DesignSheet(*made);
        return made;
    }();
    return *grid;
}

/// The stock report's window as the main window opens it (an MDI child, shown), made once and kept open;
/// its filters as it opens (the date box at today: every movement counts).
FrmReport_3& stockWindow()
{
    static FrmReport_3* window = [] {
        auto* area = new QMdiArea;
        area->resize(1280, 900);
        area->show();
        auto* made = new FrmReport_3;
        area->addSubWindow(made)->show();
        QCoreApplication::processEvents();
        return made;
    }();
    return *window;
}

/// Every figure of one run of the work performance report.
void workPerformanceShown(FILE* out)
{
    const WorkPerformance::Result r =
        WorkPerformance::run(kYear, kMonth, &MakePerformanceFigures, g_none, QStringLiteral("FrmReport_10"));
    for (const auto& row : r.cells)
        for (qint64 v : row)
            std::fprintf(out, "10 %lld\n", static_cast<long long>(v));
    for (const QString& ratio : r.ratios)
        std::fprintf(out, "10 %s\n", ratio.toUtf8().constData());
}

std::vector<Report> reports()
{
    std::vector<Report> list;
    list.push_back(
        {"1", "settlement summary of one pair",
         [] {
             SettlementRepo repo;
             bench::keep(SettlementSummary::run(summaryQuery(), repo, g_none, QStringLiteral("FrmReport_1")).rows.size());
         },
         [] {
             const std::vector<QVariant> at{g_summaryPair.site, g_summaryPair.client, QStringLiteral("2024-06-30")};
             bench::keep(stepAll("SELECT " SETTLEMENT_COLUMNS " FROM product_move m JOIN product p ON p.prod_code = m.prod_code"
                                 " WHERE m.pmove_in_site = ? AND m.pmove_in_client = ? AND m.pmove_date_in <= ?",
                                 at));
             // The moves out are grouped by their fees and fee end too, and only those of goods in the
             // register count.
             bench::keep(stepAll("SELECT m.prod_code, m.pmove_check, m.pmove_out_count, m.pmove_out_quality, m.pmove_date_in,"
                                 " m.pmove_price_day, m.pmove_price_month, m.pmove_price_md, m.pmove_date_end"
                                 " FROM product_move m JOIN product p ON p.prod_code = m.prod_code"
                                 " WHERE m.pmove_out_site = ? AND m.pmove_out_client = ? AND m.pmove_date_in <= ?",
                                 at));
         },
         [](FILE* out) {
             SettlementRepo repo;
             for (const ReportRow& row : SettlementSummary::run(summaryQuery(), repo, g_none, QStringLiteral("FrmReport_1")).rows)
                 std::fprintf(out, "1 %s\n", row.cells.join(QLatin1Char('|')).toUtf8().constData());
             const SettlementRun run = RunSettlement(SettlementParams::summary(
                 StockLocation(SiteCode(g_summaryPair.site), ClientCode(g_summaryPair.client)), kYear, kMonth, {}));
             for (const SettlementRow& r : run.rows)
                 std::fprintf(out, "1 %lld %s %s %s %s %s %d %s\n", static_cast<long long>(r.prod_code),
                              qUtf8Printable(g(r.quantity)), qUtf8Printable(g(r.pmove_price_month)),
                              qUtf8Printable(g(r.pmove_price_day)), qUtf8Printable(r.pmove_date_in),
                              qUtf8Printable(r.return_date), r.used_days, qUtf8Printable(g(r.fee())));
         }});
    list.push_back(
        {"3", "stock of every goods group at every place, into the window's grid",
         [] {
             if (qEnvironmentVariable("BENCH_WINDOW") == QLatin1String("1")) {
                 stockWindow().RefreshReport();
                 QCoreApplication::processEvents();
                 return;
             }
             bench::keep(FrmReport_3::ShowStock(stockGrid(), stockFilter(), nullptr));
         },
         [] {
             bench::keep(stepAll("SELECT prod_code, pmove_in_site, pmove_in_client, pmove_check, pmove_date_in,"
                                 " pmove_in_count, pmove_in_quality, pmove_out_count, pmove_out_quality"
                                 " FROM product_move INDEXED BY product_move_in_stock"));
             bench::keep(stepAll("SELECT prod_code, pmove_out_site, pmove_out_client, pmove_check, pmove_date_in,"
                                 " pmove_out_count, pmove_out_quality FROM product_move INDEXED BY product_move_out_stock"));
             bench::keep(stepAll("SELECT prod_code, office_code, prod_name, prod_stand FROM product"));
             locations();
         },
         [](FILE* out) {
             const StockMatrix m = BuildStockMatrixOrThrow(StockMatrixOptions::stockReport(), stockFilter());
             for (const GoodsGroup& g : m.columns())
                 std::fprintf(out, "3 c %s|%s\n", g.name.toUtf8().constData(), g.stand.toUtf8().constData());
             for (const auto& r : m.rows())
                 std::fprintf(out, "3 r %lld %lld\n", static_cast<long long>(r.at.site()), static_cast<long long>(r.at.client()));
             for (int c = 0; c < m.columnCount(); ++c) {
                 const std::span<const int> rows = m.cellRows(c);
                 const std::span<const double> values = m.cellValues(c);
                 for (size_t i = 0; i < rows.size(); ++i)
                     std::fprintf(out, "3 %d %d %s\n", c, rows[i], qUtf8Printable(g(values[i])));
                 std::fprintf(out, "3 t %d %s %s\n", c, qUtf8Printable(g(m.siteTotal(c))), qUtf8Printable(g(m.depotTotal(c))));
             }
         }});
    list.push_back({"5", "usage-fee collection statement, every pair, all classes",
                    [] {
                        FeeStatementRepo source;
                        bench::keep(UsageFeeCollection::run({QStringLiteral("모두보기"), kYear, kMonth}, source,
                                                            &MakeUsageFeeStatement, g_none, QStringLiteral("FrmReport_5"))
                                        .rows.size());
                    },
                    [] {
                        bench::keep(stepAll("SELECT prod_classname FROM product WHERE prod_code > 1 GROUP BY prod_classname"));
                        locations();
                        settlementMoves("2024", "2024-06-32");
                    },
                    [](FILE* out) {
                        FeeStatementRepo source;
                        const UsageFeeCollection::Statement s =
                            UsageFeeCollection::run({QStringLiteral("모두보기"), kYear, kMonth}, source, &MakeUsageFeeStatement,
                                                    g_none, QStringLiteral("FrmReport_5"));
                        std::fprintf(out, "5 classes %s\n", s.classes.join(QLatin1Char('|')).toUtf8().constData());
                        for (const UsageFeeCollection::LocationFees& r : s.rows) {
                            std::fprintf(out, "5 %lld %lld", static_cast<long long>(r.location.site_code),
                                         static_cast<long long>(r.location.client_code));
                            for (size_t k = 0; k < r.month.size(); ++k)
                                std::fprintf(out, " %s %s", qUtf8Printable(g(r.month[k])), qUtf8Printable(g(r.cumulative[k])));
                            std::fprintf(out, "\n");
                        }
                        for (const ReportRow& row : UsageFeeCollection::tableOf(s).rows)
                            std::fprintf(out, "5 %s\n", row.cells.join(QLatin1Char('|')).toUtf8().constData());
                    }});
    list.push_back({"6", "usage-fee statement per company",
                    [] {
                        FeeStatementRepo source;
                        bench::keep(CompanyFeeStatement::run(kYear, kMonth, source, &MakeUsageFeeStatement, g_none,
                                                             QStringLiteral("FrmReport_6"))
                                        .table.rows.size());
                    },
                    [] {
                        locations();
                        settlementMoves("2024-06", "2024-06-32");
                    },
                    [](FILE* out) {
                        FeeStatementRepo source;
                        for (const ReportRow& row : CompanyFeeStatement::run(kYear, kMonth, source, &MakeUsageFeeStatement,
                                                                             g_none, QStringLiteral("FrmReport_6"))
                                                        .table.rows)
                            std::fprintf(out, "6 %s\n", row.cells.join(QLatin1Char('|')).toUtf8().constData());
                    }});
    list.push_back({"7", "cost and sales", [] { bench::keep(CostSalesReport::tableOf(costSales()).rows.size()); },
                    [] {
                        bench::keep(stepAll("SELECT account_date, account_check, account_name, account_price FROM account"
                                            " WHERE account_date >= ? AND account_date <= ?",
                                            {QStringLiteral("2023-01-01"), QStringLiteral("2024-06-30")}));
                        bench::keep(stepAll("SELECT pinfo_date, pinfo_check, pinfo_price FROM product_info WHERE pinfo_date >= ?"
                                            " AND pinfo_date <= ?",
                                            {QStringLiteral("2023-01-01"), QStringLiteral("2024-06-30")}));
                    },
                    [](FILE* out) {
                        for (const ReportRow& row : CostSalesReport::tableOf(costSales()).rows)
                            std::fprintf(out, "7 %s\n", row.cells.join(QLatin1Char('|')).toUtf8().constData());
                    }});
    list.push_back(
        {"8", "equipment-fee comparison, all classes",
         [] {
             bench::keep(FeeComparison::run(kYear, kMonth, QStringLiteral("모두보기"), QString(), &MakeEquipmentFees, g_none,
                                            QStringLiteral("FrmReport_8"))
                             .lines.size());
         },
         [] {
             feeMovesTo("2024-12-31");
             bench::keep(stepAll("SELECT prod_code, prod_classname, prod_name, prod_stand, prod_buy_date, prod_car_number,"
                                 " prod_price_in, prod_car_repay_remainder FROM product"));
             bench::keep(stepAll("SELECT prod_code, pinfo_date, pinfo_check, pinfo_price FROM product_info"
                                 " WHERE pinfo_date >= ? AND pinfo_date <= ?",
                                 {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}));
         },
         [](FILE* out) {
             const FeeComparison::Result c = FeeComparison::run(kYear, kMonth, QStringLiteral("모두보기"), QString(),
                                                                &MakeEquipmentFees, g_none, QStringLiteral("FrmReport_8"));
             std::fprintf(out, "8 kinds %s\n", c.kinds.join(QLatin1Char('|')).toUtf8().constData());
             for (const FeeComparison::Line& l : c.lines) {
                 std::fprintf(out, "8 %lld %s %s %s %s %s %s %s", static_cast<long long>(l.code), l.name.toUtf8().constData(),
                              qUtf8Printable(g(l.price)), qUtf8Printable(g(l.bookValue)), qUtf8Printable(g(l.monthly)),
                              qUtf8Printable(g(l.balance)), qUtf8Printable(g(l.fee)), qUtf8Printable(g(l.depreciation)));
                 for (const std::optional<double>& cost : l.costs)
                     std::fprintf(out, " %s", cost ? qUtf8Printable(g(*cost)) : "-");
                 std::fprintf(out, "\n");
             }
         }});
    list.push_back({"9", "profit and loss analysis",
                    [] {
                        bench::keep(ProfitLossAnalysis::run(kYear, kMonth, &MakeEquipmentFees, &MakeDepreciation, g_none,
                                                            QStringLiteral("FrmReport_9"))[9][7]);
                    },
                    [] { profitFloor(); },
                    [](FILE* out) {
                        const ProfitLossAnalysis::Matrix x = ProfitLossAnalysis::run(
                            kYear, kMonth, &MakeEquipmentFees, &MakeDepreciation, g_none, QStringLiteral("FrmReport_9"));
                        for (const auto& row : x)
                            for (double v : row)
                                std::fprintf(out, "9 %s\n", qUtf8Printable(g(v)));
                    }});
    list.push_back(
        {"10", "work performance",
         [] {
             bench::keep(WorkPerformance::run(kYear, kMonth, &MakePerformanceFigures, g_none, QStringLiteral("FrmReport_10"))
                             .cells[0][15]);
         },
         [] { profitFloor(); },
         [](FILE* out) {
             workPerformanceShown(out);
             for (int m = kMonth - 2; m <= kMonth; ++m) {
                 FrmCalculation_5 figures;
                 figures.SetFormMode(kYear, m, m == kMonth);
                 figures.Refresh_Sheet();
                 for (int row = 1; row <= 10; ++row)
                     for (int col = 1; col <= 8; ++col)
                         std::fprintf(out, "10 %d-%d %s\n", m, row * 10 + col, qUtf8Printable(g(figures.cell(row, col))));
             }
         },
         workPerformanceShown});
    return list;
}

/// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    }
    return 0;
}

/// Runs once on the wall clock with the resident high-water mark reset before: wall ms, the resident
/// memory at the start and the peak during the run, in MB.
struct Once {
    double wallMs = 0;
    /// CPU time of every thread of the process (user and system) during the run.
    double cpuMs = 0;
    double startMb = 0;
    double peakMb = 0;
    /// The process's resident high-water mark since it started, before the reset.
    double processPeakMb = 0;
};
Once runOnce(const std::function<void()>& work)
{
    const double before = statusMb("VmHWM");
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    Once once;
    once.startMb = statusMb("VmRSS");
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double cpuStart = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    once.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    once.cpuMs = cpuMs() - cpuStart;
    once.peakMb = statusMb("VmHWM");
    once.processPeakMb = std::max(before, once.peakMb);
    return once;
}

bool wanted(const char* number)
{
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return only.isEmpty() || only.contains(QLatin1String(number));
}

/// The reports to measure: those BENCH_ONLY names (all without it), in the list's order; with `asNamed`,
/// in the order BENCH_ONLY names them, as often as it names them.
std::vector<const Report*> inOrder(const std::vector<Report>& list, bool asNamed)
{
    std::vector<const Report*> order;
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (asNamed && !only.isEmpty()) {
        for (const QString& number : only)
            for (const Report& r : list)
                if (number == QLatin1String(r.number))
                    order.push_back(&r);
        return order;
    }
    for (const Report& r : list)
        if (wanted(r.number))
            order.push_back(&r);
    return order;
}

/// The pair of the settlement summary: the first pair of the register that is not the depot's.
Pair summaryPair()
{
    Pair p;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBNativeHandle(),
                       "SELECT site_code, client_code FROM client_site WHERE site_code <> 2 ORDER BY rowid LIMIT 1", -1, &stmt,
                       nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        p.site = sqlite3_column_int64(stmt, 0);
        p.client = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    return p;
}

/// The encrypted copy of the open plain database, made once beside it (kept with BENCH_KEEP=1).
QString keyedCopy(int size, const QString& password)
{
    const QString path = bench::reportsLedgerPath(size, g_shape).replace(QStringLiteral(".mdb"), QStringLiteral("-keyed.mdb"));
    if (bench::keepReportsLedger() && QFileInfo::exists(path))
        return path;
    QFile::remove(path);
    // An attached file is opened with the open database's flags, which do not create files when the
    // database was opened rather than made: the copy starts as an empty file, which the engine takes
    // for an empty database.
    if (QFile empty(path); !empty.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(path), qUtf8Printable(empty.errorString()));
        return {};
    }
    const auto quoted = [](QString text) {
        return QStringLiteral("'") + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    if (!bench::exec(("ATTACH DATABASE " + quoted(path) + " AS keyed KEY " + quoted(password)).toUtf8().constData())
        || !bench::exec("SELECT sqlcipher_export('keyed')") || !bench::exec("DETACH DATABASE keyed"))
        return QString();
    return path;
}

/// With BENCH_SAVER=<ms>: another connection to the ledger (another PC) that, every <ms> milliseconds while a
/// report runs, changes a movement of a random goods in a save of its own (BEGIN IMMEDIATE to COMMIT, the
/// engine's busy wait up to a minute), and how long each save took, the report's runs and its longest hold of
/// the file, printed after the report.
class Saver {
public:
    /// `toggle`: each save moves an amount from one goods' stock-in to another's and a cash-book line's amount
    /// up (with BENCH_TOGGLE=costs a cost record's price too), all dated in June 2024, and the next save moves
    /// them back: the ledger is always in one of two states (toggleOnce makes the first save alone).
    Saver(const QString& path, int everyMs, bool toggle = false) : m_everyMs(everyMs)
    {
        if (everyMs <= 0 && !toggle)
            return;
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(m_db, 60000);
        if (toggle)
            m_toggles = toggleStatements();
        if (everyMs <= 0)
            return;
        sqlite3_int64 low = 0, high = 0;
        sqlite3_stmt* range = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT MIN(pmove_code), MAX(pmove_code) FROM product_move", -1, &range, nullptr);
        if (sqlite3_step(range) == SQLITE_ROW) {
            low = sqlite3_column_int64(range, 0);
            high = sqlite3_column_int64(range, 1);
        }
        sqlite3_finalize(range);
        m_thread = std::thread([this, low, high] {
            std::mt19937_64 random(7);
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_everyMs));
                const sqlite3_int64 key = low + sqlite3_int64(random() % quint64(std::max<sqlite3_int64>(1, high - low)));
                const std::string sql =
                    !m_toggles.first.empty()
                        ? (m_forward ? m_toggles.second : m_toggles.first)
                        : "BEGIN IMMEDIATE; UPDATE product_move SET pmove_in_count = pmove_in_count WHERE pmove_code = "
                              + std::to_string(key) + "; COMMIT;";
                const auto start = std::chrono::steady_clock::now();
                const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (rc != SQLITE_OK) {
                    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
                    ++m_failed;
                } else if (!m_toggles.first.empty()) {
                    m_forward = !m_forward;
                }
                const std::lock_guard lock(m_mutex);
                m_waits.push_back(ms);
            }
        });
    }
    ~Saver()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // A toggled ledger is left as it was found.
        if (m_forward)
            toggleOnce();
        if (m_db)
            sqlite3_close(m_db);
    }
    /// One toggling save, made at once (forward, or back when forward last); whether it went through.
    bool toggleOnce()
    {
        if (!m_db || m_toggles.first.empty())
            return false;
        if (sqlite3_exec(m_db, (m_forward ? m_toggles.second : m_toggles.first).c_str(), nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        m_forward = !m_forward;
        return true;
    }
    void print()
    {
        if (m_everyMs <= 0)
            return;
        std::vector<double> waits;
        {
            const std::lock_guard lock(m_mutex);
            waits = std::move(m_waits);
            m_waits.clear();
        }
        std::sort(waits.begin(), waits.end());
        const auto at = [&](double q) { return waits.empty() ? 0.0 : waits[size_t(q * double(waits.size() - 1))]; };
        const DBReadRuns::Stats stats = DBReadRuns::lastStats();
        std::printf("   saves beside: %zu, failed %d; save ms p50 %.1f p90 %.1f max %.1f; report: %d free runs, %d settling,"
                    " longest hold %lld ms\n",
                    waits.size(), m_failed.load(), at(0.5), at(0.9), waits.empty() ? 0.0 : waits.back(), stats.freeRuns,
                    stats.settlingRuns, static_cast<long long>(stats.longestHoldMs));
    }

private:
    sqlite3_int64 firstKey(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_int64 key = 0;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            key = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return key;
    }
    /// The toggling saves forward and back; none where the ledger has no such rows in June 2024.
    std::pair<std::string, std::string> toggleStatements()
    {
        const sqlite3_int64 from =
            firstKey("SELECT pmove_code FROM product_move WHERE pmove_date_in >= '2024-06-01' AND pmove_date_in < '2024-06-32'"
                     " AND pmove_check = '입고' AND prod_code > 1 AND pmove_in_count >= 3 ORDER BY pmove_date_in LIMIT 1");
        const std::string to = "(SELECT pmove_code FROM product_move WHERE pmove_date_in >= '2024-06-01' AND pmove_date_in"
                               " < '2024-06-32' AND pmove_check = '입고' AND prod_code > 1 AND prod_code <> (SELECT prod_code"
                               " FROM product_move WHERE pmove_code = "
                               + std::to_string(from) + ") ORDER BY pmove_date_in DESC LIMIT 1)";
        const sqlite3_int64 cost = firstKey(
            "SELECT pinfo_code FROM product_info WHERE pinfo_date >= '2024-06-01' AND pinfo_date <= '2024-06-30' LIMIT 1");
        const sqlite3_int64 line = firstKey(
            "SELECT account_code FROM account WHERE account_date >= '2024-06-01' AND account_date <= '2024-06-30' LIMIT 1");
        if (from == 0)
            return {};
        const bool withCost = qEnvironmentVariable("BENCH_TOGGLE") == QLatin1String("costs");
        const auto save = [&](const char* sign, const char* back) {
            return "BEGIN IMMEDIATE; UPDATE product_move SET pmove_in_count = pmove_in_count " + std::string(back)
                   + " 3 WHERE pmove_code = " + std::to_string(from)
                   + "; UPDATE product_move SET pmove_in_count = pmove_in_count " + sign + " 3 WHERE pmove_code = " + to + ";"
                   + (withCost ? " UPDATE product_info SET pinfo_price = pinfo_price " + std::string(sign)
                                     + " 1000 WHERE pinfo_code = " + std::to_string(cost) + ";"
                               : std::string())
                   + " UPDATE account SET account_price = account_price " + sign
                   + " 1000 WHERE account_code = " + std::to_string(line) + "; COMMIT;";
        };
        return {save("+", "-"), save("-", "+")};
    }

    int m_everyMs = 0;
    sqlite3* m_db = nullptr;
    std::pair<std::string, std::string> m_toggles;
    std::atomic<bool> m_forward{false};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_failed{0};
    std::mutex m_mutex;
    std::vector<double> m_waits;
};

/// Every figure of a report, as BENCH_DUMP writes it.
std::string figuresOf(const Report& r)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out)
        return {};
    (r.shown ? r.shown : r.dump)(out);
    std::fclose(out);
    std::string figures(text, size);
    std::free(text);
    return figures;
}

/// With BENCH_TOGGLE=1: each report's figures while another connection toggles the ledger between two
/// states every BENCH_SAVER ms (300 unless set), BENCH_RUNS times (3 unless set), against its figures of
/// either state read on the quiet file: each run's must be one of the two, whole. The reports wait for the
/// saves as the program's do, behind a waiting window nobody stops.
void compareWithQuietRuns(int size, bench::LedgerShape shape, const std::vector<Report>& list)
{
    const QString path = bench::reportsLedgerPath(size, shape);
    const int every = qEnvironmentVariableIsSet("BENCH_SAVER") ? qEnvironmentVariableIntValue("BENCH_SAVER") : 300;
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3;
    // The reports wait for a save that keeps a read out as the program's do (its waiting window, left alone).
    class LeftAlone final : public WaitNotice {
    public:
        bool waiting(qint64) override { return true; }
        void over() override {}
    } clerk;
    WaitNotice* const before = setWaitNotice(&clerk);
    struct GiveBack {
        WaitNotice* notice;
        ~GiveBack() { setWaitNotice(notice); }
    } giveBack{before};
    for (const Report& r : list) {
        if (!wanted(r.number))
            continue;
        std::printf("\n-- report %s: %s, figures under toggling saves against quiet runs\n   load %s\n", r.number, r.title,
                    bench::loadAverage().c_str());
        std::fflush(stdout);
        std::string before;
        std::string after;
        {
            Saver quiet(path, 0, true);
            before = figuresOf(r);
            if (!quiet.toggleOnce()) {
                std::printf("   no rows to toggle\n");
                continue;
            }
            after = figuresOf(r);
        }
        std::printf("   the two states' figures %s\n", before == after ? "ARE THE SAME (the toggle shows nothing)" : "differ");
        Saver saver(path, every, true);
        for (int n = 1; n <= runs; ++n) {
            const auto start = std::chrono::steady_clock::now();
            std::string shown;
            try {
                shown = figuresOf(r);
            } catch (const std::exception& failure) {
                // Without a waiting window a read kept out past the busy time-out fails the report.
                const auto* query = dynamic_cast<const DBQueryError*>(&failure);
                std::printf("   run %d: FAILED: %s%s%.300s\n", n, failure.what(), query ? "\n   statement: " : "",
                            query ? qUtf8Printable(query->statement()) : "");
                std::fflush(stdout);
                continue;
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const DBReadRuns::Stats stats = DBReadRuns::lastStats();
            std::printf("   run %d: %s (%.0f ms, %d free runs, %d settling, longest hold %lld ms)\n", n,
                        shown == before  ? "the first state's figures"
                        : shown == after ? "the second state's figures"
                                         : "FIGURES OF NEITHER STATE",
                        ms, stats.freeRuns, stats.settlingRuns, static_cast<long long>(stats.longestHoldMs));
            std::fflush(stdout);
        }
        saver.print();
    }
}

/// Each report on the encrypted copy against the same report on the plain file.
void compareKeyed(int size, const std::vector<Report>& list, int reps)
{
    const QString password = qEnvironmentVariable("BENCH_KEY");
    const QString plain = bench::reportsLedgerPath(size, g_shape);
    const auto made = std::chrono::steady_clock::now();
    const QString keyed = keyedCopy(size, password);
    if (keyed.isEmpty()) {
        std::fprintf(stderr, "could not make the encrypted copy\n");
        return;
    }
    std::printf("   encrypted copy %s in %.0f s\n", qUtf8Printable(keyed),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
    const auto connect = [](const QString& path, const QString& key) {
        DBTerminate();
        if (!DBConnect(path, key))
            std::fprintf(stderr, "could not open %s\n", qUtf8Printable(path));
    };
    for (const Report& r : list) {
        if (!wanted(r.number))
            continue;
        std::printf("\n-- report %s: %s, encrypted against plain\n   load %s\n", r.number, r.title, bench::loadAverage().c_str());
        std::fflush(stdout);
        // The first run after a connect opens the read connections of the fee runs.
        connect(plain, QString());
        const Once plainFirst = runOnce(r.run);
        connect(keyed, password);
        const Once keyedFirst = runOnce(r.run);
        const bench::Pair p = bench::runPaired(
            reps, r.run, r.run,
            [&] {
                connect(keyed, password);
                r.run();
            },
            [&] {
                connect(plain, QString());
                r.run();
            });
        std::printf("   encrypted %10.1f ms  plain %10.1f ms  ratio median %5.2f  min %5.2f  max %5.2f  (%d runs)\n",
                    p.work.median, p.baseline.median, p.medianRatio, p.minRatio, p.maxRatio, reps);
        std::printf("   first run after the connect: wall: encrypted %.1f ms, plain %.1f ms\n", keyedFirst.wallMs,
                    plainFirst.wallMs);
        std::printf("   load %s\n", bench::loadAverage().c_str());
        std::fflush(stdout);
    }
    connect(plain, QString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("BENCH_CLOCK"))
        qputenv("BENCH_CLOCK", "process");
    QApplication app(argc, argv);
    bench::registerEveryTable();
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    if (const int threads = qEnvironmentVariableIntValue("BENCH_THREADS"); threads > 0)
        SharedFeeSpans::setThreads(threads);
    const std::vector<bench::LedgerShape> shapes =
        bench::shapesFromEnvironment({bench::LedgerShape::Even, bench::LedgerShape::Uneven});
    std::vector<std::pair<int, bench::LedgerShape>> ledgers;
    for (const int size : bench::sizesFrom(argc, argv, {1000000}))
        for (const bench::LedgerShape shape : shapes)
            ledgers.emplace_back(size, shape);
    if (ledgers.empty())
        return 1;
    std::printf("clock: %s; wall-clock time and peak resident memory of single runs before and after the paired ones\n",
                bench::clockName());
    for (const auto& [size, shape] : ledgers) {
        g_shape = shape;
        const auto made = std::chrono::steady_clock::now();
        bool reused = false;
        if (!bench::openReportsLedger(size, &reused, shape))
            return 1;
        std::printf("\n== %d movements, %s (%s in %.0f s, %.0f MB)\n", size, bench::shapeName(shape), reused ? "opened" : "made",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(),
                    double(QFileInfo(bench::reportsLedgerPath(size, shape)).size()) / 1e6);
        g_summaryPair = summaryPair();
        const QString dump = qEnvironmentVariable("BENCH_DUMP");
        const bool cold = qEnvironmentVariable("BENCH_COLD") == QLatin1String("1");
        const std::vector<Report> list = reports();
        if (!dump.isEmpty()) {
            const QString file =
                dump + QStringLiteral("-%1%2.txt").arg(size).arg(shape == bench::LedgerShape::Uneven ? "-uneven" : "");
            if (FILE* out = std::fopen(file.toUtf8().constData(), "w")) {
                for (const Report& r : list) {
                    if (!wanted(r.number))
                        continue;
                    if (cold)
                        bench::exec("DELETE FROM product_fee_state");
                    r.dump(out);
                }
                std::fclose(out);
                std::printf("   figures written to %s\n", qUtf8Printable(file));
            }
        }
        if (const QString toggle = qEnvironmentVariable("BENCH_TOGGLE");
            toggle == QLatin1String("1") || toggle == QLatin1String("costs")) {
            compareWithQuietRuns(size, shape, list);
            DBTerminate();
            continue;
        }
        const int reps = bench::repetitionsFrom(size >= 10000000 ? 3 : 5);
        if (!qEnvironmentVariableIsEmpty("BENCH_KEY")) {
            compareKeyed(size, list, reps);
            DBTerminate();
            continue;
        }
        const bool firstRuns = qEnvironmentVariable("BENCH_FIRST") == QLatin1String("1");
        for (const Report* measured : inOrder(list, firstRuns)) {
            const Report& r = *measured;
            if (qEnvironmentVariable("BENCH_MEASURE") == QLatin1String("0"))
                continue;
            std::printf("\n-- report %s: %s\n   load %s\n", r.number, r.title, bench::loadAverage().c_str());
            std::fflush(stdout);
            // With BENCH_COLD=1 every run of a report starts without the fee states kept beside the ledger
            // (as the first run of a year, or after a write dated before the states), the drop counted in.
            const std::function<void()> run = cold ? std::function<void()>([&r] {
                bench::exec("DELETE FROM product_fee_state");
                r.run();
            })
                                                   : r.run;
            // The first run of each side on its own (a report may keep what it made for the next runs), the
            // paired runs, then one more run of each side.
            if (qEnvironmentVariable("BENCH_SLOW_STATEMENTS") == QLatin1String("1"))
                sqlite3_trace_v2(
                    DBNativeHandle(), SQLITE_TRACE_PROFILE,
                    [](unsigned, void*, void* statement, void* ns) -> int {
                        const auto ms = double(*static_cast<sqlite3_int64*>(ns)) / 1e6;
                        if (ms >= 100) {
                            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                            std::printf("   slow statement %.0f ms (%s): %.300s\n", ms,
                                        DBReadRuns::current() == DBReadRuns::Run::Settling ? "settling" : "free",
                                        sql ? sql : "?");
                            sqlite3_free(sql);
                        }
                        return 0;
                    },
                    nullptr);
            std::optional<Saver> saver;
            if (firstRuns)
                saver.emplace(bench::reportsLedgerPath(size, shape), qEnvironmentVariableIntValue("BENCH_SAVER"));
            const Once first = runOnce(run);
            if (saver)
                saver->print();
            if (firstRuns) {
                const int runs = std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS"));
                for (int n = 1; n <= runs; ++n) {
                    const Once once = n == 1 ? first : runOnce(run);
                    if (n > 1 && saver)
                        saver->print();
                    std::printf(
                        "   run %d: wall: report %.1f ms, CPU %.1f ms; resident memory: report peak %.0f MB (from %.0f MB);"
                        " process peak %.0f MB\n   load %s\n",
                        n, once.wallMs, once.cpuMs, once.peakMb, once.startMb, once.processPeakMb, bench::loadAverage().c_str());
                    std::fflush(stdout);
                }
                continue;
            }
            const Once floorFirst = runOnce(r.floor);
            const bench::Pair p = bench::runPaired(reps, run, r.floor);
            const Once once = runOnce(run);
            const Once floorOnce = runOnce(r.floor);
            std::printf("   report %10.1f ms  floor %10.1f ms  ratio median %5.2f  min %5.2f  max %5.2f  (%d runs)\n",
                        p.work.median, p.baseline.median, p.medianRatio, p.minRatio, p.maxRatio, reps);
            std::printf("   wall: report %.1f ms, floor %.1f ms; resident memory: report peak %.0f MB (from %.0f MB),"
                        " floor peak %.0f MB (from %.0f MB)\n",
                        once.wallMs, floorOnce.wallMs, once.peakMb, once.startMb, floorOnce.peakMb, floorOnce.startMb);
            std::printf(
                "   first run: wall: report %.1f ms, floor %.1f ms; resident memory: report peak %.0f MB (from %.0f MB)\n",
                first.wallMs, floorFirst.wallMs, first.peakMb, first.startMb);
            std::printf("   load %s\n", bench::loadAverage().c_str());
            std::fflush(stdout);
        }
        DBTerminate();
    }
    return 0;
}
