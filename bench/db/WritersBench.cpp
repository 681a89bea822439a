// Several PCs saving into one database file at once, beside another PC that could hold their saves up.
// Three writer processes (BENCH_WRITERS, 3 unless set) save without pause through the program's save path for
// BENCH_WRITERS_SECONDS (6 unless set) beside one of:
// - a writer of another PC that announced its wait for the write lock and froze (its mark stands on one byte);
// - a writer that moves its mark every tenth of a second within its run of bytes, as a waiting writer does,
//   and never takes its turn;
// - a report of another PC frozen (SIGSTOP) in the middle of its reads; the writers then wait patiently for
//   other PCs, as the program's windows make them wait.
// Each such run is paired with a run of the same writers alone, the floor, in alternating order,
// BENCH_WRITERS_RUNS times (3 unless set). Printed for each run: the saves made per second, the share of them
// made by the writer that made fewest, the saves refused and the saves' waits (longest, 99th percentile,
// median); for each pair the wall-clock milliseconds per save (the run's time from the writers' start to
// their last save's end, over the saves made) beside the other PC and alone, and their ratio.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "db/WriterTurns.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/LockingProcess.h"
#include "support/PairedRuns.h"
#include "support/ReportingProcess.h"
#include "support/WriterProcesses.h"

namespace {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

/// Another PC beside the writers, started before them and ended after them.
struct Beside {
    const char* name;
    std::function<std::shared_ptr<void>()> start;
    bool patient;
};

/// Runs the writers beside the other PC that `start` makes (none when empty); the wall-clock milliseconds
/// per save made.
double run(const QString& file, const char* beside, const std::function<std::shared_ptr<void>()>& start, bool patient,
           int writers, int seconds)
{
    const std::shared_ptr<void> other = start ? start() : nullptr;
    bench::WriterProcesses saving(file, writers, 0, 0, patient);
    QElapsedTimer clock;
    clock.start();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const bench::SaveWaits saves = saving.stop();
    const double wallMs = double(clock.elapsed());
    std::printf("  %-26s %6.1f saves/s, fewest by one writer %4.1f %%, refused %3d, wait longest %5d ms, p99 %5d ms, "
                "median %4d ms\n",
                beside, 1000.0 * saves.saved / wallMs, 100.0 * saves.fewestShare(), saves.refused, saves.longest(),
                saves.percentile(0.99), saves.percentile(0.5));
    std::fflush(stdout);
    return saves.saved > 0 ? wallMs / saves.saved : wallMs;
}

}  // namespace

int main()
{
    const int writers = envInt("BENCH_WRITERS", 3);
    const int seconds = envInt("BENCH_WRITERS_SECONDS", 6);
    const int runs = envInt("BENCH_WRITERS_RUNS", 3);
    QTemporaryDir temporary;
    const QString file = temporary.path() + QStringLiteral("/dbMain.mdb");
    CreateNewDatabase(file, QString());
    if (!DBConnect(file, QString(), false, false))
        return 1;
    DBExecute(QStringLiteral("CREATE TABLE saves (writer INTEGER, n INTEGER)"));
    DBTerminate();
    const QString turns = file + QStringLiteral("-writers");
    {
        QFile made(turns);
        if (!made.open(QIODevice::WriteOnly))
            return 1;
    }
    const Beside others[] = {
        {"beside a frozen waiter", [&] { return std::make_shared<LockingProcess>(turns, F_RDLCK, 0, 1); }, false},
        {"beside a moving waiter",
         [&] {
             return std::make_shared<MovingLockProcess>(turns, 7 * WriterTurns::kMarksOfAWaiter, WriterTurns::kMarksOfAWaiter,
                                                        100);
         },
         false},
        {"beside a frozen report",
         [&] {
             auto report = std::make_shared<ReportingProcess>(file, ReportingProcess::Meanwhile::Works);
             if (!report->reading() || !report->stop())
                 std::abort();
             return report;
         },
         true},
    };
    std::printf("%d writers saving without pause, %d s each run, %d pairs of runs; load %s\n", writers, seconds, runs,
                bench::loadAverage().c_str());
    for (const Beside& other : others) {
        std::printf("\n== %s%s\n", other.name, other.patient ? " (the writers wait patiently)" : "");
        const bench::Pair pair = bench::pairFigures(
            runs, [&] { return run(file, other.name, other.start, other.patient, writers, seconds); },
            [&] { return run(file, "alone", {}, other.patient, writers, seconds); });
        std::printf("   ms per save: beside %.2f, alone %.2f; ratio median %.2f, min %.2f, max %.2f; load %s\n", pair.work.median,
                    pair.baseline.median, pair.medianRatio, pair.minRatio, pair.maxRatio, bench::loadAverage().c_str());
        std::fflush(stdout);
    }
    return 0;
}
