// The schema upgrade of a file of the previous version (schema version 3) at the size of a large centre
// (support/ReportsLedger.h; 1,000,000 movements by default, any sizes on the command line): the file made
// from the large centre's database as the previous version left it (the ledger's indexes of locations
// with four terms, no kept fee states, no depot assignment, "dbver" 3; made once per size and kept in
// BENCH_DIR with BENCH_KEEP=1), then upgraded as the start-up upgrades it, with its progress window
// before the login, each run in a process of its own on a fresh copy of that file.
//
// Per run: the wall-clock and CPU time of the upgrade, the resident memory before it, its peak during it
// (VmHWM) and what is left resident when it has ended (what the login window starts with), and the time
// of each of its steps as the progress window told them. BENCH_REPS sets the runs (default 3, 2 from
// 10,000,000 movements). BENCH_DUMP=prefix writes the upgraded file's schema (every table, index and
// trigger text) to prefix-<size>.txt, so that two builds can be compared byte for byte.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run build-bench/bench/reports/upgrade_bench
// [sizes] under QT_QPA_PLATFORM=offscreen.
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/repo/FeeStateRepo.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "shell/UpgradeProgressWindow.h"
#include "support/MemoryPeak.h"
#include "support/PairedRuns.h"
#include "support/PreviousVersionSchema.h"
#include "support/ReportsLedger.h"

namespace {

QString previousPath(int size)
{
    return bench::reportsLedgerFolder() + QStringLiteral("/previous-%1.mdb").arg(size);
}

/// The previous version's file of a size, made from the large centre's database when it is not kept.
bool makePrevious(int size)
{
    const QString path = previousPath(size);
    if (bench::keepReportsLedger() && QFile::exists(path))
        return true;
    if (!bench::openReportsLedger(size))
        return false;
    DBTerminate();
    QFile::remove(path);
    if (!QFile::copy(bench::reportsLedgerPath(size), path) || !DBConnect(path, QString()))
        return false;
    bool ok = bench::exec("BEGIN IMMEDIATE");
    for (const char* sql : kPreviousVersionSchema)
        ok = ok && bench::exec(sql);
    ok = ok && bench::exec("COMMIT");
    DBTerminate();
    return ok;
}

/// The progress window of the start-up, with the time each step began.
class TimedProgress final : public SchemaUpgradeProgress {
public:
    struct Step {
        QString what;
        double startMs = 0;
    };
    std::vector<Step> steps;

    void report(const QString& what, int step, int count, qint64 done, qint64 total) override
    {
        if (step > int(steps.size()))
            steps.push_back({what, elapsedMs()});
        m_window.report(what, step, count, done, total);
    }
    void finish() override
    {
        m_endMs = elapsedMs();
        m_window.finish();
    }
    double endMs() const { return m_endMs; }

private:
    double elapsedMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    UpgradeProgressWindow m_window;
    double m_endMs = 0;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The upgraded file's schema, one text per line, in the order of the names.
void dumpSchema(const QString& file)
{
    FILE* out = std::fopen(file.toUtf8().constData(), "w");
    if (!out)
        return;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(DBNativeHandle(), "SELECT type, name, IFNULL(sql, '') FROM sqlite_master ORDER BY type, name", -1, &stmt,
                       nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::fprintf(out, "%s %s %s\n", sqlite3_column_text(stmt, 0), sqlite3_column_text(stmt, 1), sqlite3_column_text(stmt, 2));
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(DBNativeHandle(), "SELECT optvalue FROM options WHERE optname = 'dbver'", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        std::fprintf(out, "dbver %s\n", sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    std::fclose(out);
}

/// One upgrade in a process of its own on a fresh copy of the previous version's file; its figures on
/// stdout.
bool runOnce(int size, int run, const QString& dump)
{
    const QString work = bench::reportsLedgerFolder() + QStringLiteral("/upgrade-%1.mdb").arg(size);
    QFile::remove(work);
    if (!QFile::copy(previousPath(size), work))
        return false;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!DBConnect(work, QString()))
            ::_exit(2);
        // What this process holds of its parent's counts from here: the peak is counted from the present.
        const double cpu = cpuSeconds();
        TimedProgress progress;
        bool upgraded = false;
        const bench::PeakRun measured = bench::measurePeak([&] { upgraded = DBPatch(&progress); });
        const double cpuUsed = cpuSeconds() - cpu;
        const double after = double(bench::statusKb("VmRSS")) / 1024.0;
        std::printf("   run %d: %s in %.1f s wall, %.1f s CPU; resident %.0f MB before, peak %.0f MB (%.0f MB above it),"
                    " %.0f MB after\n",
                    run, upgraded ? "upgraded" : "NOT upgraded", measured.wallMs / 1000.0, cpuUsed, measured.baseMb,
                    measured.baseMb + measured.peakMb, measured.peakMb, after);
        for (size_t i = 0; i < progress.steps.size(); ++i) {
            const double end = i + 1 < progress.steps.size() ? progress.steps[i + 1].startMs : progress.endMs();
            std::printf("      %7.1f s  %s\n", (end - progress.steps[i].startMs) / 1000.0,
                        qUtf8Printable(progress.steps[i].what));
        }
        if (!dump.isEmpty())
            dumpSchema(dump + QStringLiteral("-%1.txt").arg(size));
        std::fflush(stdout);
        DBTerminate();
        ::_exit(upgraded ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QFile::remove(work);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::registerEveryTable();
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {1000000});
    const QString dump = qEnvironmentVariable("BENCH_DUMP");
    for (const int size : sizes) {
        if (!makePrevious(size)) {
            std::fprintf(stderr, "could not make the previous version's file of %d movements\n", size);
            return 1;
        }
        malloc_trim(0);
        std::printf("\n== %d movements, previous version's file of %.0f MB; load %s\n", size,
                    double(QFile(previousPath(size)).size()) / 1e6, bench::loadAverage().c_str());
        const int reps = bench::repetitionsFrom(size >= 10000000 ? 2 : 3);
        for (int run = 1; run <= reps; ++run) {
            if (!runOnce(size, run, run == 1 ? dump : QString()))
                std::printf("   run %d failed\n", run);
        }
    }
    return 0;
}
