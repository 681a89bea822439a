// Several PCs saving into one database file at once, beside another PC that could hold their saves up.
// Three writer processes (BENCH_WRITERS, 3 unless set) save without pause through the program's save path for
// BENCH_WRITERS_SECONDS (6 unless set) beside one of:
// - a writer of another PC that announced its wait for the write lock and froze (its mark stands on one byte);
// - a writer that moves its mark every tenth of a second within its run of bytes, as a waiting writer does,
//   and never takes its turn.
// Each such run is paired with a run of the same writers alone, the floor, in alternating order,
// BENCH_WRITERS_RUNS times (3 unless set). Printed for each run: the saves made per second, the share of them
// made by the writer that made fewest, the saves refused and the saves' waits (longest, 99th percentile,
// median); for each pair the wall-clock milliseconds per save (the run's time from the writers' start to
// their last save's end, over the saves made) beside the other PC and alone, and their ratio.
//
// Then two more:
// - reports beside patient saves: this process runs reports (one state's reads, as DBReadOneState makes
//   them) that read for 0.3, 1.5 and 3 s, BENCH_REPORTS (4 unless set) of each, while three writer
//   processes save patiently every 0.3 to 2 s; printed: the runs made again (spoilt by a save), the reports
//   that needed the locked run, and the saves' waits;
// - first come, first saved: another PC holds the write lock for 1.5 s; a writer begins its save at once,
//   another 0.7 s later (when the first one's mark, were it taken for standing, would be passed over); the
//   lock is let go and the order of their saves noted, BENCH_TURNS (10 unless set) times.
//
// Then the marks as a loaded PC sees them (BENCH_MARKS_ONLY=1 runs only these):
// - the writers' paired runs above include a writer of this build frozen while its save waits for the write
//   lock (its mark pledged, as the marks of this build are).
// - live marks: the longest a writer's mark stood on one byte between two moves, looking every 10 ms, while
//   its save waits for the write lock.
//
// Everything runs each way the side files' locks may be answered (LockCalls::Answers): as on a local
// disk, as the Linux SMB client answers them over a share, and as it answers them over a share without
// POSIX semantics (the process's own locks named too); BENCH_LOCK_ANSWERS=disk, =share or =share-own runs
// one.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "db/ByteLocks.h"
#include "db/DBReadRun.h"
#include "db/LockCalls.h"
#include "db/MarkRuns.h"
#include "db/WriterTurns.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/LockingProcess.h"
#include "support/PairedRuns.h"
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

/// Reports of `readMs` each beside three writers saving patiently every 0.3 to 2 s.
void reportsBesidePatientSaves(const QString& file, int reports)
{
    std::printf("\n== reports beside three writers saving patiently every 0.3-2 s, %d reports of each length\n", reports);
    for (const int readMs : {300, 1500, 3000}) {
        bench::WriterProcesses saving(file, 3, 300, 2000, true);
        if (!DBConnect(file, QString(), false, false))
            std::abort();
        int again = 0;
        int mostAgain = 0;
        int locked = 0;
        for (int r = 0; r < reports; ++r) {
            int runs = 0;
            DBReadOneState([&] {
                ++runs;
                QElapsedTimer reading;
                reading.start();
                while (reading.elapsed() < readMs)
                    DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
            });
            again += runs - 1;
            mostAgain = std::max(mostAgain, runs - 1);
            locked += runs > 3 ? 1 : 0;
        }
        DBTerminate();
        const bench::SaveWaits saves = saving.stop();
        std::printf("  reads of %4d ms: runs made again %2d (at most %d in one report), locked runs %d of %d; saves %d made, "
                    "%d refused, wait median %4d ms, p99 %5d ms, longest %5d ms\n",
                    readMs, again, mostAgain, locked, reports, saves.saved, saves.refused, saves.percentile(0.5),
                    saves.percentile(0.99), saves.longest());
        std::fflush(stdout);
    }
}

/// A writer process that connects and, at its word, saves once as the writer `id`.
struct WriterAtAWord {
    pid_t child = -1;
    int go = -1;

    WriterAtAWord(const QString& file, int id)
    {
        int ready[2];
        int word[2];
        if (::pipe(ready) != 0 || ::pipe(word) != 0)
            std::abort();
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(word[1]);
            SetDBBusyTimeout(10000);
            char byte = 1;
            if (!DBConnect(file, QString(), false, false) || ::write(ready[1], &byte, 1) != 1 || ::read(word[0], &byte, 1) != 1)
                ::_exit(2);
            WriterTally tally;
            tally.saveOnce(id);
            ::_exit(tally.saved == 1 ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(word[0]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1)
            std::abort();
        ::close(ready[0]);
        go = word[1];
    }
    void save() const
    {
        const char byte = 1;
        if (::write(go, &byte, 1) != 1)
            std::abort();
    }
    bool saved() const
    {
        int status = 0;
        ::close(go);
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

/// Two writers that begin their saves 0.7 s apart while another PC holds the write lock for 1.5 s: how often
/// the first come saves first.
void firstComeFirstSaved(const QString& file, int turns)
{
    int firstFirst = 0;
    int failed = 0;
    for (int turn = 0; turn < turns; ++turn) {
        WriterAtAWord first(file, 1);
        WriterAtAWord second(file, 2);
        sqlite3* other = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(other, "DELETE FROM saves; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        first.save();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        second.save();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        const bool saved = first.saved() && second.saved();
        sqlite3_stmt* order = nullptr;
        int firstWriter = 0;
        if (sqlite3_prepare_v2(other, "SELECT writer FROM saves ORDER BY rowid LIMIT 1", -1, &order, nullptr) == SQLITE_OK
            && sqlite3_step(order) == SQLITE_ROW)
            firstWriter = sqlite3_column_int(order, 0);
        sqlite3_finalize(order);
        sqlite3_close(other);
        failed += saved ? 0 : 1;
        firstFirst += firstWriter == 1 ? 1 : 0;
    }
    std::printf("\n== first come, first saved: the first writer saved first %d of %d times (%d turns with a save refused)\n",
                firstFirst, turns, failed);
    std::fflush(stdout);
}

/// A writer of this build frozen while its save waits for the write lock: its mark stands on one byte of a
/// pledged run until the object ends.
struct FrozenWriter {
    std::unique_ptr<WriterAtAWord> writer;

    explicit FrozenWriter(const QString& file) : writer(std::make_unique<WriterAtAWord>(file, 99))
    {
        sqlite3* other = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        writer->save();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(writer->child, SIGSTOP);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    ~FrozenWriter()
    {
        ::kill(writer->child, SIGKILL);
        writer->saved();
    }
};

/// The milliseconds of the steady clock.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// How long the mark of a writer whose save waits for the write lock (moved at the pauses of the engine's busy
/// wait) stands on one byte between two moves, as this process finds it by looking every 10 ms for `seconds`
/// (6 s at most, within the writer's busy time-out). A mark that stood half a second would have been passed
/// over.
void liveMarksBeat(const QString& file, int seconds)
{
    std::printf("\n== live marks' longest stand between two moves, looked at every 10 ms for %d s; load %s\n", seconds,
                bench::loadAverage().c_str());
    const auto longestStand = [&](const QString& sideFile, const MarkRuns::Area& area, int seconds) {
        const int fd = ByteLocks::openSideFile(sideFile);
        long long byte = -1;
        qint64 since = nowMs();
        int longest = 0;
        for (const qint64 until = nowMs() + seconds * 1000LL; nowMs() < until;) {
            const std::vector<long long> marks = MarkRuns::othersMarks(fd, area, {byte}, 256);
            const qint64 now = nowMs();
            if (marks.size() == 1 && marks[0] != byte) {
                if (byte >= 0)
                    longest = std::max(longest, int(now - since));
                byte = marks[0];
                since = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        longest = std::max(longest, int(nowMs() - since));
        ByteLocks::closeSideFile(fd);
        return longest;
    };
    sqlite3* other = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    {
        WriterAtAWord writer(file, 98);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        writer.save();
        const MarkRuns::Area waits{0, WriterTurns::kWaitingMarks / WriterTurns::kMarksOfAWaiter, WriterTurns::kMarksOfAWaiter};
        // Within the writer's busy time-out.
        std::printf("  a writer whose save waits: %d ms; load %s\n",
                    longestStand(file + QStringLiteral("-writers"), waits, std::min(seconds, 6)), bench::loadAverage().c_str());
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        writer.saved();
    }
    sqlite3_close(other);
    std::fflush(stdout);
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
        {"beside a frozen waiter of this build", [&] { return std::make_shared<FrozenWriter>(file); }, false},
        {"beside a moving waiter",
         [&] {
             return std::make_shared<MovingLockProcess>(turns, 7 * WriterTurns::kMarksOfAWaiter, WriterTurns::kMarksOfAWaiter,
                                                        100);
         },
         false},
    };
    const char* only = std::getenv("BENCH_LOCK_ANSWERS");
    const struct Way {
        const char* name;
        const char* key;
        LockCalls::Answers answers;
    } ways[] = {
        {"as on a local disk (the holder's lock named)", "disk", LockCalls::Answers::System},
        {"as over a share (the range asked named, as the Linux SMB client does)", "share", LockCalls::Answers::RangeAsked},
        {"as over a share without POSIX semantics (the range asked and this process's own locks named, as the Linux SMB "
         "client does against a Windows server)",
         "share-own", LockCalls::Answers::RangeAskedOwnToo}};
    for (const Way& way : ways) {
        if (only && std::strcmp(only, way.key) != 0)
            continue;
        LockCalls::answerAs(way.answers);
        std::printf("\n######## the side files' locks answered %s\n", way.name);
        if (std::getenv("BENCH_MARKS_ONLY")) {
            liveMarksBeat(file, envInt("BENCH_MARK_SECONDS", 10));
            continue;
        }
        std::printf("%d writers saving without pause, %d s each run, %d pairs of runs; load %s\n", writers, seconds, runs,
                    bench::loadAverage().c_str());
        for (const Beside& other : others) {
            std::printf("\n== %s%s\n", other.name, other.patient ? " (the writers wait patiently)" : "");
            const bench::Pair pair = bench::pairFigures(
                runs, [&] { return run(file, other.name, other.start, other.patient, writers, seconds); },
                [&] { return run(file, "alone", {}, other.patient, writers, seconds); });
            std::printf("   ms per save: beside %.2f, alone %.2f; ratio median %.2f, min %.2f, max %.2f; load %s\n",
                        pair.work.median, pair.baseline.median, pair.medianRatio, pair.minRatio, pair.maxRatio,
                        bench::loadAverage().c_str());
            std::fflush(stdout);
        }
        reportsBesidePatientSaves(file, envInt("BENCH_REPORTS", 4));
        firstComeFirstSaved(file, envInt("BENCH_TURNS", 10));
        liveMarksBeat(file, envInt("BENCH_MARK_SECONDS", 10));
    }
    return 0;
}
