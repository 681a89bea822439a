// Several PCs saving into one database file at once, beside a writer of another PC that announced its wait
// for the write lock and never takes its turn. Three writer processes (BENCH_WRITERS, 3 unless set) save
// without pause through the program's save path for BENCH_WRITERS_SECONDS (6 unless set), once alone, once
// beside a waiter whose mark stands still on one byte (a frozen PC), once beside a waiter that moves its
// mark every tenth of a second within its run of bytes as a waiting writer does; the three runs are repeated BENCH_WRITERS_RUNS
// times (2 unless set), interleaved. Printed for each run: the saves made per second, the share of them made by
// the writer that made fewest, the saves refused and the saves' waits (longest, 99th percentile, median). Wall-clock time.
#include <QDir>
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
#include "support/WriterProcesses.h"

namespace {

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

void run(const QString& file, const char* beside, const std::function<std::shared_ptr<void>()>& waiter, int writers, int seconds)
{
    const std::shared_ptr<void> other = waiter();
    bench::WriterProcesses saving(file, writers, 0, 0);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const bench::SaveWaits saves = saving.stop();
    std::printf("  %-24s %6.1f saves/s, fewest by one writer %4.1f %%, refused %3d, wait longest %5d ms, p99 %4d ms, "
                "median %3d ms\n",
                beside, double(saves.saved) / seconds, 100.0 * saves.fewestShare(), saves.refused, saves.longest(),
                saves.percentile(0.99), saves.percentile(0.5));
    std::fflush(stdout);
}

}  // namespace

int main()
{
    const int writers = envInt("BENCH_WRITERS", 3);
    const int seconds = envInt("BENCH_WRITERS_SECONDS", 6);
    const int runs = envInt("BENCH_WRITERS_RUNS", 2);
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
    std::printf("%d writers saving without pause, %d s each run\n", writers, seconds);
    for (int r = 0; r < runs; ++r) {
        run(
            file, "alone", [] { return std::shared_ptr<void>(); }, writers, seconds);
        run(
            file, "beside a frozen waiter", [&] { return std::make_shared<LockingProcess>(turns, F_RDLCK, 0, 1); }, writers,
            seconds);
        run(
            file, "beside a moving waiter",
            [&] {
                return std::make_shared<MovingLockProcess>(turns, 7 * WriterTurns::kMarksOfAWaiter, WriterTurns::kMarksOfAWaiter,
                                                           100);
            },
            writers, seconds);
    }
    return 0;
}
