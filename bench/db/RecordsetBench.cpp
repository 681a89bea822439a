// Reads 100,000 movement-sized rows two ways in the same run: DBOpenRecordset with a walk by field name,
// and a bare sqlite3_step loop over the same query. Prints both figures and their ratio (goal: <= 2).
// A third figure, the opening alone, shows how much of the first is the walk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"

namespace {

// The number of rows the query returns, not the number stored: fill writes one more.
constexpr int kRows = 100000;

// The columns of kQuery in the same order. A name missing from the query would make the walk look
// up a field that the recordset does not have.
const char* const kColumns[] = {
    "pmove_code",      "prod_code",     "pmove_date",   "pmove_check",   "pmove_out_site", "pmove_out_client",
    "pmove_in_site",   "pmove_in_client", "pmove_count", "pmove_price",  "pmove_bigo",     "billm_code",
    "pmove_insemp",    "pmove_insdate", "pmove_editemp", "pmove_editdate",
};

// The condition leaves out the row with code 1, so 100001 stored rows give the 100000 of kRows.
// Ordering by the integer primary key follows the table and needs no sorting.
const QString kQuery = QStringLiteral(
    "SELECT pmove_code, prod_code, pmove_date, pmove_check, pmove_out_site, pmove_out_client, pmove_in_site,"
    " pmove_in_client, pmove_count, pmove_price, pmove_bigo, billm_code, pmove_insemp, pmove_insdate,"
    " pmove_editemp, pmove_editdate FROM product_move WHERE pmove_code > 1 ORDER BY pmove_code");

// Builds the table through the database layer and returns false at the first statement with an
// unexpected result: 0 is expected for CREATE TABLE and 1 for each insert.
bool fill()
{
    if (DBExecute(QStringLiteral(
            "CREATE TABLE product_move (pmove_code INTEGER PRIMARY KEY AUTOINCREMENT, prod_code INTEGER,"
            " pmove_date TEXT COLLATE NOCASE, pmove_check TEXT COLLATE NOCASE, pmove_out_site INTEGER,"
            " pmove_out_client INTEGER, pmove_in_site INTEGER, pmove_in_client INTEGER, pmove_count DOUBLE,"
            " pmove_price DOUBLE, pmove_bigo TEXT COLLATE NOCASE, billm_code INTEGER, pmove_insemp INTEGER,"
            " pmove_insdate TEXT COLLATE NOCASE, pmove_editemp INTEGER, pmove_editdate TEXT COLLATE NOCASE)"))
        != 0)
        return false;
    // Opened after the table exists and committed after the last row, so all inserts share one
    // transaction instead of committing one by one.
    DBTransaction transaction;
    const QString insert = QStringLiteral(
        "INSERT INTO product_move (prod_code, pmove_date, pmove_check, pmove_out_site, pmove_out_client,"
        " pmove_in_site, pmove_in_client, pmove_count, pmove_price, pmove_bigo, billm_code, pmove_insemp,"
        " pmove_insdate, pmove_editemp, pmove_editdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Runs from 0 to kRows inclusive. The insert names no pmove_code, so the new table numbers its
    // rows from 1 to 100001.
    for (int i = 0; i <= kRows; ++i) {
        // For i = 13 this gives 2024-02-14; days stop at 28, so every date is valid.
        const QString date = QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        const QString stamp = date + QStringLiteral(" 09:05:03");
        if (DBExecute(insert, {i % 500 + 2, date, i % 3 ? QStringLiteral("출고") : QStringLiteral("입고"), i % 40 + 1, i % 60 + 1,
                               2, 1, double(i % 7 + 1), 15000.5 + i, QStringLiteral("현장 반출 비고 %1").arg(i), 1, 2, stamp, 2, stamp})
            != 1)
            return false;
    }
    transaction.commit();
    return true;
}

void BM_DBOpenRecordsetWalkByName(benchmark::State& state)
{
    for (auto _ : state) {
        // Created inside the loop, so each iteration pays for opening, walking and releasing the
        // snapshot.
        Recordset rs;
        const int count = DBOpenRecordset(rs, kQuery);
        if (count != kRows) {
            // Marks the run as failed, which makes RatioReporter pass over it; the return is
            // needed because the call itself does not leave the loop.
            state.SkipWithError("unexpected row count");
            return;
        }
        while (!rs.eof()) {
            for (const char* name : kColumns)
                benchmark::DoNotOptimize(&rs.field(name));
            rs.moveNext();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareStepLoop(benchmark::State& state)
{
    // Fetched once, outside the timed loop, and valid only because main connects before it starts
    // the benchmarks.
    sqlite3* db = DBNativeHandle();
    const QByteArray sql = kQuery.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Preparing is timed on purpose alongside the steps, since DBOpenRecordset starts from the
        // SQL text as well.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        int rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, i));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, i));
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kRows) {
            state.SkipWithError("unexpected row count");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The time of the walk is the first benchmark's figure minus this one.
void BM_DBOpenRecordsetOnly(benchmark::State& state)
{
    for (auto _ : state) {
        Recordset rs;
        benchmark::DoNotOptimize(DBOpenRecordset(rs, kQuery));
    }
}
// The unit matters beyond the display: the reporter stores times in it, and main prints them as
// milliseconds.
BENCHMARK(BM_DBOpenRecordsetWalkByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBOpenRecordsetOnly)->Unit(benchmark::kMillisecond);

/// Shows the usual table and keeps each benchmark's best time per iteration over the repetitions, which
/// other work on the machine disturbs least.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and standard
            // deviation. A small deviation would win as the lowest time, so only real runs count,
            // and failed ones are skipped.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            // Keyed by the bare function name, without any suffix for options, so all repetitions
            // of one benchmark meet in one entry.
            auto it = seconds.find(run.run_name.function_name);
            if (it == seconds.end() || time < it->second)
                seconds[run.run_name.function_name] = time;
        }
    }
    // Holds the lowest time per iteration in each benchmark's own unit, milliseconds for the three
    // registered here.
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Several repetitions, the two benchmarks interleaved, unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    // Writable arrays because the argument list takes char pointers; they live in main and so
    // outlast their use by Initialize.
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Any argument at all drops both defaults, so a call that gives only a filter runs without
    // these repetitions.
    if (argc == 1) {
        arguments.push_back(repetitions);
        arguments.push_back(interleave);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    // fill runs only once the connection stands, and the benchmarks only once all rows are in.
    if (!DBConnect(path, QString()) || !fill()) {
        std::fprintf(stderr, "could not prepare the benchmark database\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The texts must equal the function names above. A benchmark that was filtered out or failed
    // has no entry, the lookup yields 0, and the check below then leaves out the ratio and avoids
    // a division by zero.
    const double snapshot = reporter.seconds["BM_DBOpenRecordsetWalkByName"];
    const double bare = reporter.seconds["BM_BareStepLoop"];
    if (snapshot > 0 && bare > 0) {
        // For example, 150 ms against 100 ms prints a ratio of 1.50, within the goal. The goal is
        // only printed: the exit status is 0 either way.
        std::printf("\nbest of the repetitions:\nDBOpenRecordset + walk by name: %.2f ms\nbare sqlite3_step loop:         %.2f ms\n"
                    "ratio: %.2f (goal <= 2.00)\n",
                    snapshot, bare, snapshot / bare);
    }
    // Closes the database while its temporary directory still exists; the directory is removed
    // when main returns.
    DBTerminate();
    benchmark::Shutdown();
    return 0;
}
