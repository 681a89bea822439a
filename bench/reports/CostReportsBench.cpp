// The cost and sales report, the usage-fee comparison, the profit and loss analysis and the work
// performance report over a generated ledger of 1,000,000 movements (BENCH_MOVEMENTS to change it) with
// a cash book and a cost register of a tenth of that each, every report against a bare sqlite3 read of
// the rows it needs (goal: within 3x), measured in the same run. Build with -DEQUIP_BUILD_BENCH=ON
// -DCMAKE_BUILD_TYPE=Release in build-bench/; run build-bench/bench/reports/cost_reports_bench.
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "../support/BareRead.h"
#include "../support/PairedRuns.h"
#include "bills/repo/BillsTables.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/FrmCalculation_5.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "reports/rules/CostSalesReport.h"
#include "reports/rules/FeeComparison.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/WorkPerformance.h"

namespace {

// These sizes fix the codes that the fill functions share: goods 2 to 3001, sites 3 to 102,
// clients 3 and 4. makeMasters inserts exactly these codes and the random draws in makeLedger and
// makeBooks are built from the same constants, so a changed base (2 or 3) has to change in all of
// them.
constexpr int kGoods = 3000;
constexpr int kSites = 100;
constexpr int kClients = 2;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Goods take their class by number modulo 5, which gives 600 goods to each class. The 5 is written
// out in makeMasters, so it has to follow the length of this array.
const char* const kClasses[] = {"경차량", "중장비", "소형장비", "자 재", "부동산"};

// Fills goods, sites, clients and their pairs in one transaction, which spares a commit per row. A
// failed exec returns at once without the COMMIT, and main then ends the run. It must come before
// makeLedger and makeBooks, whose rows refer to these codes.
bool makeMasters()
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO product (prod_code, prod_name, prod_classname, prod_check_print, prod_check_car,"
        " prod_car_number, prod_buy_date, prod_price_in, office_code) VALUES (?, ?, ?, '표시', '', '', ?, 1000000, 1)",
        -1, &stmt, nullptr);
    for (int g = 0; g < kGoods; ++g) {
        const QByteArray name = QStringLiteral("물품 %1").arg(g).toUtf8();
        // Each product is bought one day after the one before it: g = 0 on 2019-01-01, g = 2999 on
        // 2027-03-19. Goods from g = 2008 on are therefore dated after 2024-06-30, the end of the
        // reported month.
        const QByteArray bought = QDate(2019, 1, 1).addDays(g).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_int64(stmt, 1, 2 + g);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because name and bought die at the end of
        // each pass while sqlite3_reset keeps the bindings. The class names live as long as the
        // program, so SQLITE_STATIC is enough for them.
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, kClasses[g % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, bought.constData(), int(bought.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    for (int s = 0; s < kSites; ++s) {
        // The site code is given explicitly, not left to the database, so that the ledger can draw
        // it by range. The number in the name is padded to three digits: s = 7 becomes code 10
        // with the name ending in 007.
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
    // Every client is paired with every site, 200 pairs in all, so any site and client that
    // makeLedger draws independently form an existing pair.
    for (int s = 0; s < kSites; ++s)
        for (int c = 0; c < kClients; ++c) {
            const QByteArray sql =
                QStringLiteral("INSERT INTO client_site (client_code, site_code) VALUES (%1, %2)").arg(3 + c).arg(3 + s).toUtf8();
            if (!exec(db, sql.constData()))
                return false;
        }
    return exec(db, "COMMIT");
}

// Generates the movements with one prepared statement in one transaction. It returns false on the
// first row that fails, before the COMMIT.
bool makeLedger(int movements)
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    // Eleven values are bound per row and the rest are constant: both quality counts are 0, the
    // day price is 1000, the month price 30000, and the end date is empty on every movement.
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_insemp, pmove_insdate, pmove_editemp,"
        " pmove_editdate) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, 0, 1000, 30000, ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2,"
        " '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // The seed is fixed so that runs with the same standard library get the same ledger and their
    // figures can be compared. All draws share this generator, so adding, removing or reordering
    // one changes every later row.
    std::mt19937 random(20110301u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> sites(3, 2 + kSites);
    std::uniform_int_distribution<int> clients(3, 2 + kClients);
    // Offsets 0 to 729 from 2022-07-01 end at 2024-06-29. Every movement thus falls before the end
    // dates the benchmarks pass, and the bare reads take in the whole ledger.
    std::uniform_int_distribution<int> days(0, 729);
    std::uniform_int_distribution<int> kinds(0, 99);
    const QDate start(2022, 7, 1);
    for (int i = 0; i < movements; ++i) {
        // One draw from 0 to 99 picks the kind: 0 to 44 an arrival (45%), 45 to 79 a departure
        // (35%), 80 to 99 a row that is both (20%). For example, k = 80 sets arrives and leaves
        // together, so that row has a site and a count on both sides.
        const int k = kinds(random);
        const char* kind = k < 45 ? "입고" : k < 80 ? "출고" : "전표";
        const bool arrives = k < 45 || k >= 80;
        const bool leaves = k >= 45;
        // Site 1 marks the side that a movement does not have. Real sites are drawn from 3 up, so
        // the value cannot be mistaken for one of them.
        const qint64 inSite = arrives ? sites(random) : 1;
        const qint64 outSite = leaves ? sites(random) : 1;
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, outSite);
        // An absent side gets client 1 without a draw, so one-sided rows take fewer numbers from
        // the generator than two-sided ones.
        sqlite3_bind_int64(stmt, 3, outSite == 1 ? 1 : clients(random));
        sqlite3_bind_int64(stmt, 4, inSite);
        sqlite3_bind_int64(stmt, 5, inSite == 1 ? 1 : clients(random));
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
        // Counts follow the row number instead of the generator: 1 to 3 out and 1 to 4 in, with 0
        // on an absent side. Row i = 5 that both leaves and arrives gets 3 out and 2 in.
        sqlite3_bind_double(stmt, 7, leaves ? 1 + i % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + i % 4 : 0);
        // The fee basis alternates, odd rows by the month and even rows by the day, so a fee run
        // meets both in equal shares.
        sqlite3_bind_text(stmt, 9, i % 2 ? "월당" : "일당", -1, SQLITE_STATIC);
        // The access date and the in date are the same text, bound twice because the statement has
        // a separate parameter for each.
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        // The statement has to be reset before its parameters can be bound again for the next row.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return exec(db, "COMMIT");
}

// The members point at string literals, which is why makeBooks may bind them with SQLITE_STATIC.
struct Entry {
    const char* category;
    const char* name;
};
// Categories and items of the cash book: sales, the items the analyses look up by name, and others.
const Entry kEntries[] = {{"매 출 액", "장비 사용료 매출"},
                          {"매 출 액", "자재 사용료 매출"},
                          {"매 출 액", "당사현장 장비 사용료"},
                          {"매 출 액", "당사현장 자재 사용료"},
                          {"제조원가", "현재직 급여(일용직포함)"},
                          {"판매관리비", "종업원 급여,상여"},
                          {"판매관리비", "종업원 퇴직급여 충당금"},
                          {"제조원가", "장비 관리비"},
                          {"제조원가", "장비 수리비(차량 건설기계)"},
                          {"제조원가", "소모품비"},
                          {"제조원가", "유류비"},
                          {"판매관리비", "건물 상각비"},
                          {"판매관리비", "복리후생비"},
                          {"판매관리비", "통신비"},
                          {"제조원가", "운반비"}};
// Kinds for the cost register. They are drawn separately from the cash-book entries, so the two
// books do not mirror each other row by row.
const char* const kCostKinds[] = {"장비 수리비", "장비 관리비", "유류비", "소모품비", "운반비"};

/// The cash book and the cost register, rows each, dated over the same two years as the ledger.
bool makeBooks(int rows)
{
    // Both tables are filled in the same loop and transaction, one row each per pass, so they end
    // up with the same number of rows.
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* account = nullptr;
    sqlite3_stmt* cost = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO account (account_date, account_check, account_name, account_price, account_bigo,"
                           " account_insemp, account_insdate, account_editemp, account_editdate)"
                           " VALUES (?, ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')",
                           -1, &account, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(db,
                              "INSERT INTO product_info (office_code, client_code, site_code, prod_code, pinfo_check,"
                              " pinfo_empname, pinfo_date, pinfo_price, pinfo_repay_check, pinfo_bigo, pinfo_insemp,"
                              " pinfo_insdate, pinfo_editemp, pinfo_editdate)"
                              " VALUES (1, 1, 1, ?, ?, '', ?, ?, ?, '', 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')",
                              -1, &cost, nullptr)
               != SQLITE_OK)
        return false;
    // A generator of its own, with its own seed, keeps the books independent of how many numbers
    // the ledger used.
    std::mt19937 random(20240601u);
    std::uniform_int_distribution<int> days(0, 729);
    // The upper bounds come from the array lengths, so a new entry or kind is drawn without
    // further change here, though it also alters the generated rows.
    std::uniform_int_distribution<int> entries(0, int(std::size(kEntries)) - 1);
    std::uniform_int_distribution<int> kinds(0, int(std::size(kCostKinds)) - 1);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> prices(1, 500);
    const QDate start(2022, 7, 1);
    for (int i = 0; i < rows; ++i) {
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const Entry& e = kEntries[entries(random)];
        sqlite3_bind_text(account, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(account, 2, e.category, -1, SQLITE_STATIC);
        sqlite3_bind_text(account, 3, e.name, -1, SQLITE_STATIC);
        // Whole thousands from 1,000 to 500,000.
        sqlite3_bind_double(account, 4, prices(random) * 1000.0);
        if (sqlite3_step(account) != SQLITE_DONE)
            return false;
        sqlite3_reset(account);
        // The cost row draws its own date, so the two rows of one pass generally fall on different
        // days.
        const QByteArray costDate = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_int64(cost, 1, 2 + goods(random));
        sqlite3_bind_text(cost, 2, kCostKinds[kinds(random)], -1, SQLITE_STATIC);
        sqlite3_bind_text(cost, 3, costDate.constData(), int(costDate.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(cost, 4, prices(random) * 1000.0);
        // Three rows in four carry the mark that bareRead selects on; every fourth (i = 0, 4, 8
        // and so on) does not. With 100,000 rows that makes 75,000 marked ones.
        sqlite3_bind_text(cost, 5, i % 4 ? "적용" : "미적용", -1, SQLITE_STATIC);
        if (sqlite3_step(cost) != SQLITE_DONE)
            return false;
        sqlite3_reset(cost);
    }
    sqlite3_finalize(account);
    sqlite3_finalize(cost);
    // ANALYZE stores table and index statistics for SQLite's query planner. It comes last, when
    // masters, ledger and books are all filled, so that the statistics describe the complete data;
    // a database kept through BENCH_DB keeps them too.
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

/// Steps one statement with its text parameters, every column of every row touched.
double stepAll(const char* sql, const std::vector<QByteArray>& texts)
{
    // The texts are given in the order of the question marks in the statement; a statement without
    // parameters gets an empty list.
    return bench::stepAll(sql, std::vector<QVariant>(texts.begin(), texts.end()));
}

/// The movements a fee run reads up to the end date, with every column it computes from: the key, the
/// goods code and class, the kind, both places (site and client), the four counts, the fee basis and
/// both prices, and the dates in and end. The ledger is scanned in its stored order (NOT INDEXED): nearly
/// every row is wanted, and the planner's walk of the date index fetches the same rows one random seek at a
/// time (six times slower at 200,000 movements).
void readMovements(const char* to)
{
    // The date is compared as text, which gives calendar order only because all dates are written
    // yyyy-MM-dd. The inner join loses no generated movement, since every goods code drawn has a
    // product row.
    bench::keep(
        stepAll("SELECT m.pmove_code, m.prod_code, p.prod_classname, m.pmove_check, m.pmove_out_site,"
                " m.pmove_out_client, m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality,"
                " m.pmove_in_count, m.pmove_in_quality, m.pmove_price_md, m.pmove_price_month, m.pmove_price_day,"
                " m.pmove_date_in, m.pmove_date_end FROM product_move m NOT INDEXED JOIN product p ON p.prod_code = m.prod_code"
                " WHERE m.pmove_date_in <= ?",
                {QByteArray(to)}));
}

/// The bare read of reports 9 and 10, each row once: the movements up to the end of the period
/// (readMovements); the goods of the office and the cost records marked for depreciation with their goods
/// (code, class, name, standard, date, price), which the depreciation run reads; the cash-book rows of the
/// year (date, category, item, amount) and the cost-register rows of the year (date, kind, amount), which
/// the period sums read.
void bareRead(const char* booksFrom, const char* to)
{
    readMovements(to);
    // Office 1 is the office that makeMasters gives every product, so this reads all 3,000 goods.
    bench::keep(stepAll("SELECT prod_code, prod_classname, prod_name, prod_stand, prod_buy_date, prod_price_in FROM product"
                        " WHERE office_code = 1",
                        {}));
    // No date limit here: marked records of every year are read, unlike the two period reads
    // below.
    bench::keep(stepAll("SELECT p.prod_code, p.prod_classname, p.prod_name, p.prod_stand, i.pinfo_date, i.pinfo_price"
                        " FROM product_info i JOIN product p ON p.prod_code = i.prod_code WHERE i.pinfo_repay_check = ?",
                        {QByteArray("적용")}));
    // Both bounds are inclusive. From 2024-01-01 to 2024-06-30 this matches 181 of the 730
    // generated dates, about a quarter of the rows.
    bench::keep(stepAll("SELECT account_date, account_check, account_name, account_price FROM account"
                        " WHERE account_date >= ? AND account_date <= ?",
                        {QByteArray(booksFrom), QByteArray(to)}));
    bench::keep(stepAll("SELECT pinfo_date, pinfo_check, pinfo_price FROM product_info WHERE pinfo_date >= ? AND pinfo_date <= ?",
                        {QByteArray(booksFrom), QByteArray(to)}));
}

/// The machine's load averages, printed with the figures (the clock is the thread's CPU time, but a
/// loaded machine still shares caches).
void printLoad(const char* when)
{
    // Starts empty so that a system without /proc/loadavg prints "unknown". The text read from the
    // file brings its own line end, which is why the format below has none and the fallback
    // includes one.
    char text[128] = {0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        // After a failed read the buffer is emptied again, so the fallback is printed and not
        // leftover bytes.
        if (!std::fgets(text, sizeof text, f))
            text[0] = 0;
        std::fclose(f);
    }
    std::printf("load %s: %s", when, text[0] ? text : "unknown\n");
}

/// The pair's figures with the spread of the per-repetition ratios.
void printPair(int movements, const bench::Pair& p)
{
    bench::printRow(movements, p);
    std::printf("   ratio report / bare over %zu paired runs: median %.2f, min %.2f, max %.2f (goal <= 3.00)\n",
                p.work.runs.size(), p.medianRatio, p.minRatio, p.maxRatio);
    // Flushed after each report so that the figures show up during a long run even when the output
    // goes to a file or a pipe.
    std::fflush(stdout);
}

/// Writes every figure of the four reports for June 2024 (and the performance figures' work table) at full
/// precision to a file, so that two builds can be compared figure by figure.
void dumpResults(const QString& path, ReportProgress& progress)
{
    // An existing file is overwritten. If the file cannot be opened the dump is skipped without a
    // message and the measurements go on.
    FILE* out = std::fopen(path.toUtf8().constData(), "w");
    if (!out)
        return;
    const ProfitLossAnalysis::Matrix x =
        ProfitLossAnalysis::run(2024, 6, &MakeEquipmentFees, &MakeDepreciation, progress, QStringLiteral("FrmReport_9"));
    // Seventeen significant digits are enough to tell any two doubles apart. Each line starts with
    // the number of its report, so a difference between two dumps can be traced to its source.
    for (const auto& row : x)
        for (double v : row)
            std::fprintf(out, "9 %.17g\n", v);
    const WorkPerformance::Result r =
        WorkPerformance::run(2024, 6, &MakePerformanceFigures, progress, QStringLiteral("FrmReport_10"));
    for (const auto& row : r.cells)
        for (qint64 v : row)
            std::fprintf(out, "10 %lld\n", static_cast<long long>(v));
    for (const QString& ratio : r.ratios)
        std::fprintf(out, "10 %s\n", ratio.toUtf8().constData());
    // Runs the calculator for April, May and June; the last argument of SetFormMode is true for
    // June alone.
    for (const auto& [y, m] : {std::pair{2024, 4}, std::pair{2024, 5}, std::pair{2024, 6}}) {
        FrmCalculation_5 figures;
        figures.SetFormMode(y, m, m == 6);
        figures.Refresh_Sheet();
        // Rows and columns count from 1 here. The label joins them as row * 10 + col, so row 3,
        // column 4 is 34 and row 10, column 8 is 108; it stays unique because col never exceeds 9.
        for (int row = 1; row <= 10; ++row)
            for (int col = 1; col <= 8; ++col)
                std::fprintf(out, "5 %d-%d %.17g\n", m, row * 10 + col, figures.cell(row, col));
    }
    for (const ReportRow& row : CostSalesReport::tableOf(CostSalesReport::build(2024, 6)).rows)
        std::fprintf(out, "7 %s\n", row.cells.join(QLatin1Char('|')).toUtf8().constData());
    const FeeComparison::Result c = FeeComparison::run(2024, 6, QStringLiteral("모두보기"), QString(), &MakeEquipmentFees,
                                                       progress, QStringLiteral("FrmReport_8"));
    for (const FeeComparison::Line& l : c.lines) {
        std::fprintf(out, "8 %lld %s %.17g %.17g %.17g %.17g %.17g %.17g", static_cast<long long>(l.code),
                     l.name.toUtf8().constData(), l.price, l.bookValue, l.monthly, l.balance, l.fee, l.depreciation);
        // A cost without a value is written as -1, which keeps it distinct from a cost of 0.
        for (const std::optional<double>& cost : l.costs)
            std::fprintf(out, " %.17g", cost.value_or(-1));
        std::fprintf(out, "\n");
    }
    std::fclose(out);
}

// An unset or empty variable gives the fallback. Otherwise atoi reads the leading digits: "200000"
// gives 200000, "1e6" gives 1, and text without digits gives 0.
int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, because that is when Qt picks its platform
    // plugin. A platform set by the caller is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    // Deletes its folder, and with it a database that is not kept, when main returns.
    QTemporaryDir dir;
    // BENCH_DB names a database kept between runs: made when missing, else read as it is (made by an
    // earlier run with the same BENCH_MOVEMENTS).
    const QString kept = qEnvironmentVariable("BENCH_DB");
    const QString path = kept.isEmpty() ? dir.filePath(QStringLiteral("dbMain.mdb")) : kept;
    // A kept database is neither created nor filled again. The sizes printed below come from
    // BENCH_MOVEMENTS and are not counted in the file, so they are right only if the variable
    // matches the run that made it.
    const bool reuse = !kept.isEmpty() && QFileInfo::exists(kept);
    if (!reuse)
        CreateNewDatabase(path, QString());
    const int movements = envInt("BENCH_MOVEMENTS", 1000000);
    // Integer division: 1,000,000 movements give 100,000 rows in each book, and fewer than 10
    // movements give none.
    const int books = movements / 10;
    const int reps = envInt("BENCH_REPS", 5);
    // The short-circuit keeps the order: connect, masters, ledger, books. Each fill needs the one
    // before it to have succeeded, and none runs on a reused database.
    if (!DBConnect(path, QString()) || (!reuse && (!makeMasters() || !makeLedger(movements) || !makeBooks(books)))) {
        std::fprintf(stderr, "could not make the benchmark database\n");
        return 1;
    }
    // BENCH_ONLY: the report numbers to measure, e.g. "9,10"; all when unset.
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Entries are compared whole, so "9,10" selects both reports, while a space after the comma
    // would keep the second from matching.
    const auto wanted = [&only](const char* report) { return only.isEmpty() || only.contains(QLatin1String(report)); };
    // Office 1 and user 2 are the same codes that the generated goods and book entries carry.
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    std::printf("clock: %s\nledger: %d movements, %d cash-book rows, %d cost-register rows; %d repetitions\n", bench::clockName(),
                movements, books, books, reps);
    std::fflush(stdout);

    printLoad("at the start");
    NoReportProgress none;
    // These carry one figure out of the timed lambdas. What is printed after a pair is the value
    // from its last report run, a quick check that two runs computed the same thing.
    double folded = 0;
    size_t rows = 0;
    // The dump runs before any pair is measured, so its work is in no timing. It writes all its
    // reports whatever BENCH_ONLY says.
    if (!qEnvironmentVariableIsEmpty("BENCH_DUMP"))
        dumpResults(qEnvironmentVariable("BENCH_DUMP"), none);

    if (wanted("9")) {
        bench::printHeader(
            "profit and loss analysis (report 9) for June 2024", "report (fee runs per class, depreciation, sums)",
            "bare sqlite3 read: fee-run columns of the movements to 2024-06-30, goods, marked costs, the year's books");
        const bench::Pair profit = bench::runPaired(
            reps,
            [&] {
                const ProfitLossAnalysis::Matrix x =
                    ProfitLossAnalysis::run(2024, 6, &MakeEquipmentFees, &MakeDepreciation, none, QStringLiteral("FrmReport_9"));
                folded = x[9][7];
            },
            [&] { bareRead("2024-01-01", "2024-06-30"); });
        printPair(movements, profit);
        std::printf("   gross profit of the year %.0f\n", folded);
        std::fflush(stdout);
    }

    if (wanted("10")) {
        bench::printHeader(
            "work performance report (report 10) for June 2024", "report (three performance calculator runs)",
            "bare sqlite3 read: fee-run columns of the movements to 2024-06-30, goods, marked costs, the year's books");
        const bench::Pair work = bench::runPaired(
            reps,
            [&] {
                const WorkPerformance::Result r =
                    WorkPerformance::run(2024, 6, &MakePerformanceFigures, none, QStringLiteral("FrmReport_10"));
                folded = double(r.cells[0][15]);
            },
            [&] { bareRead("2024-01-01", "2024-06-30"); });
        // Same bare read as for report 9, so the ratios of the two reports can be set side by
        // side.
        printPair(movements, work);
        std::printf("   revenue of the year %.0f\n", folded);
        std::fflush(stdout);
    }

    if (wanted("7")) {
        bench::printHeader("cost and sales report (report 7) for June 2024", "report (lines of the four periods)",
                           "bare sqlite3 read of the cash-book and cost rows from 2023-01-01 to 2024-06-30");
        // This baseline reads no movements, only the two books, and starts a year earlier than the
        // others: 546 of the 730 generated dates match, about three quarters of the rows.
        const bench::Pair costSales = bench::runPaired(
            reps, [&] { rows = CostSalesReport::tableOf(CostSalesReport::build(2024, 6)).rows.size(); },
            [&] {
                bench::keep(stepAll("SELECT account_date, account_check, account_name, account_price FROM account"
                                    " WHERE account_date >= ? AND account_date <= ?",
                                    {QByteArray("2023-01-01"), QByteArray("2024-06-30")}));
                bench::keep(stepAll("SELECT pinfo_date, pinfo_check, pinfo_price FROM product_info WHERE pinfo_date >= ?"
                                    " AND pinfo_date <= ?",
                                    {QByteArray("2023-01-01"), QByteArray("2024-06-30")}));
            });
        printPair(movements, costSales);
        std::printf("   rows %zu\n", rows);
        std::fflush(stdout);
    }

    if (wanted("8")) {
        bench::printHeader("usage-fee comparison (report 8) for June 2024, all classes", "report (two fee runs, cost reads)",
                           "bare sqlite3 read: fee-run columns of the movements to 2024-12-31, goods, the year's cost rows");
        const bench::Pair comparison = bench::runPaired(
            reps,
            [&] {
                rows = FeeComparison::run(2024, 6, QStringLiteral("모두보기"), QString(), &MakeEquipmentFees, none,
                                          QStringLiteral("FrmReport_8"))
                           .lines.size();
            },
            [&] {
                // The end date is that of the whole year, but as no movement is later than
                // 2024-06-29 this reads the same rows as the baselines that stop in June.
                readMovements("2024-12-31");
                bench::keep(stepAll("SELECT prod_code, prod_classname, prod_name, prod_stand, prod_buy_date, prod_car_number,"
                                    " prod_price_in, prod_car_repay_remainder FROM product",
                                    {}));
                bench::keep(stepAll("SELECT prod_code, pinfo_date, pinfo_check, pinfo_price FROM product_info"
                                    " WHERE pinfo_date >= ? AND pinfo_date <= ?",
                                    {QByteArray("2024-01-01"), QByteArray("2024-12-31")}));
            });
        printPair(movements, comparison);
        std::printf("   lines %zu\n", rows);
    }
    // Printed a second time so that a load that rose during the measurements can be seen next to
    // the figures.
    printLoad("at the end");
    // Comes before the return, and so before dir removes the folder that may hold the database.
    DBTerminate();
    return 0;
}
