// The user list with 100,000 users of its business place: the window's query, rows into its grid and
// the first paint, against a plain grid filled with the same cells and painted, plus a bare
// sqlite3_step read of the same rows. Prints the figures and the ratio (goal: <= 2).
// Run under QT_QPA_PLATFORM=offscreen, built in Release with -DEQUIP_BUILD_BENCH=ON.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "masters/repo/MastersTables.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/FrmUser_Admin.h"
#include "movements/repo/MovementsTables.h"

namespace {

// The row count fill() must produce; the window and the bare read both check against it, so a
// short table skips the benchmark instead of timing less work.
constexpr int kRows = 100000;
// Must equal the number of columns kQuery selects: SameCells uses it as its row stride and the
// bare read as its column limit.
constexpr int kCols = 7;

// Office 1 is the one fill() writes, main() sets in g_nOfficeCode and BM_UserRepoRead asks for;
// change them together.
const char kQuery[] =
    "SELECT code, loginid, local_name, local_tel1, local_email, local_birthday, local_memoryday FROM local_user"
    " WHERE code > 1 AND office_code = 1 ORDER BY code";

// Stops at the first insert that doesn't report exactly one row, returning before the commit.
bool fill()
{
    // One transaction spans all the inserts; otherwise SQLite would commit each row separately,
    // making the setup far slower.
    DBTransaction transaction;
    const QString insert = QStringLiteral(
        "INSERT INTO local_user (manage_id, loginid, loginpwd, office_code, local_name, local_tel1, local_email,"
        " local_birthday, local_memoryday, local_bigo, local_insemp, local_insdate, local_editemp, local_editdate)"
        " VALUES ('', ?, '', 1, ?, ?, ?, ?, '', ?, 1, '2024-01-02 09:00:00', 1, '2024-01-02 09:00:00')");
    for (int i = 0; i < kRows; ++i) {
        // Zero-padding to six digits keeps the ids distinct and equally long: 42 gives U000042.
        const QString id = QStringLiteral("U%1").arg(i, 6, 10, QLatin1Char('0'));
        // The values fill the six placeholders in order. Days stop at 28 so that each date is
        // valid in any month: i = 12345 gives 1925-10-26.
        if (DBExecute(insert, {id, QStringLiteral("사용자%1").arg(i % 9973), QStringLiteral("02-%1-%2").arg(i % 900 + 100).arg(i % 10000),
                               id.toLower() + QStringLiteral("@example.co.kr"),
                               QStringLiteral("19%1-%2-%3").arg(i % 90 + 10).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                               QStringLiteral("비고 %1").arg(i)})
            != 1)
            return false;
    }
    transaction.commit();
    return true;
}

// The same cells as the list shows them, held in memory: the grid's plain fill.
class SameCells : public SpreadRowSource {
public:
    SameCells()
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(DBNativeHandle(), kQuery, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The text is copied into a QString at once, because SQLite's pointer is only good
            // until the next step or finalize.
            for (int c = 0; c < kCols; ++c)
                m_values.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
        }
        sqlite3_finalize(stmt);
    }
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("col%1").arg(c + 1); }
    int rowCount() const override { return int(m_values.size() / kCols); }
    // Cells lie row after row in one vector: row 2, column 3 is index 2 * 7 + 3 = 17.
    QVariant value(int r, int c) const override { return m_values[size_t(r) * kCols + size_t(c)]; }

private:
    std::vector<QVariant> m_values;
};

// Renders synchronously into an image of the widget's size, so the painting falls inside the timed
// loop instead of waiting for a paint event.
void paintOnce(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    view.render(&image);
}

void BM_UserListRefreshAndPaint(benchmark::State& state)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    auto* list = new FrmUser_Admin;
    // The area takes ownership of the window through its subwindow, so the list is destroyed with
    // the area.
    area.addSubWindow(list);
    list->show();  // loads: the first query
    if (list->spList().MaxRows() != kRows) {
        state.SkipWithError("unexpected row count");
        return;
    }
    for (auto _ : state) {
        list->RefreshList();
        paintOnce(list->spList());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainGridFillAndPaint(benchmark::State& state)
{
    // Static because the library may call this function several times; the rows are read once,
    // outside the timed loop.
    static const SameCells cells;
    SpreadGrid grid;
    grid.resize(1100, 600);
    grid.show();
    for (auto _ : state) {
        grid.setDataSource(cells);
        paintOnce(grid);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareSqliteRead(benchmark::State& state)
{
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Preparing inside the loop counts the statement's compilation as part of the read.
        if (sqlite3_prepare_v2(DBNativeHandle(), kQuery, -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
            for (int c = 1; c < kCols; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                // Asked after the text, so this is the length of the UTF-8 form just fetched.
                benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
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

// Where the list's time goes: the repository's read of the same rows alone (row set and rows).
void BM_UserRepoRead(benchmark::State& state)
{
    // The callback only keeps the row from being optimized away, leaving the repository's own work
    // to be timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(UserRepo::listByOffice(1, [](const UserRow& row) { benchmark::DoNotOptimize(&row); }));
}

// main() looks the results up by these function names, and its printout relies on the millisecond
// unit set here.
BENCHMARK(BM_UserListRefreshAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserRepoRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGridFillAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteRead)->Unit(benchmark::kMillisecond);

/// The usual table, keeping each benchmark's best time per iteration over the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Leaves out aggregates such as mean and median, as well as failed runs, so only real
            // measurements compete for the minimum.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            // Runs of 52, 48 and 50 leave 48.
            auto it = seconds.find(run.run_name.function_name);
            if (it == seconds.end() || time < it->second)
                seconds[run.run_name.function_name] = time;
        }
    }
    // Keyed by function name; values are in the benchmark's own unit, here milliseconds.
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks the platform plugin when constructed; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    // Any command-line argument drops this default, so pass the repetitions explicitly along with
    // a filter.
    if (argc == 1)
        arguments.push_back(repetitions);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    // Holds the database and settings, and is deleted with its contents when main() returns.
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    SettingsStore::setRoot(dir.filePath(QStringLiteral("settings")));
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    if (!DBConnect(path, QString()) || !fill()) {
        std::fprintf(stderr, "could not prepare the benchmark database\n");
        return 1;
    }
    g_nOfficeCode = 1;
    g_nUserCode = 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark that was filtered out or skipped has no entry, and the lookup then yields 0.
    const double list = reporter.seconds["BM_UserListRefreshAndPaint"];
    const double grid = reporter.seconds["BM_PlainGridFillAndPaint"];
    const double bare = reporter.seconds["BM_BareSqliteRead"];
    const double repo = reporter.seconds["BM_UserRepoRead"];
    // Needs all three times, which also avoids dividing by zero. With list 300, grid 150 and read
    // 50 the ratio is 300 / 200 = 1.50.
    if (list > 0 && grid > 0 && bare > 0) {
        std::printf("\nbest of the repetitions:\nuser list: query, grid, first paint: %.2f ms\nplain grid fill and paint:           %.2f ms\n"
                    "bare sqlite3_step read:              %.2f ms\nratio list / (grid + read): %.2f (goal <= 2.00)\n"
                    "of the list's time, the repository's read alone: %.2f ms\n",
                    list, grid, bare, list / (grid + bare), repo);
    }
    // Comes after the last benchmark, as they read through this connection, and before the
    // temporary folder is removed.
    DBTerminate();
    benchmark::Shutdown();
    return 0;
}
