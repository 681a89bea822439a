// The backup copy of the open database (the engine's online backup into a new file, synced) against
// copying the database file (read, write, sync), and the backup in steps against one in one step,
// paired and interleaved, in wall-clock time since all are bound by the disk. The database is grown to BENCH_BACKUP_MB megabytes
// (1024 unless set), in the folder BENCH_DATA_DIR (a temporary folder unless set).
//
// Then the saves of other PCs during a backup: three writer processes save (a transaction of two
// statements, with the program's busy time-out of 3 s) without pause, or with BENCH_BACKUP_PAUSE_MS
// between their saves, while this process backs up, once in one step that holds the read lock for the
// whole copy and once in the program's steps, interleaved, BENCH_BACKUP_RUNS times (3 unless set). Each
// run prints the backup's outcome and time and the writers' saves, refused saves and longest wait during
// it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/PairedRuns.h"
#include "support/SavingWriter.h"

namespace {

void copyFile(const QString& from, const QString& to)
{
    const int in = ::open(from.toLocal8Bit().constData(), O_RDONLY);
    const int out = ::open(to.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (::write(out, buffer.data(), size_t(n)) != n)
            std::abort();
    }
    ::fsync(out);
    ::close(in);
    ::close(out);
}

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

/// One writer process: connects, says so, saves until the stop pipe closes, then writes its tally.
[[noreturn]] void writer(const QString& file, int id, int pauseMs, int ready, int stop, int out)
{
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString(), false, false))
        ::_exit(2);
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1)
        ::_exit(3);
    WriterTally tally;
    // The writers' saves fall at random moments of their pauses.
    std::srand(unsigned(::getpid()));
    int wait = pauseMs > 0 ? std::rand() % pauseMs : 0;
    for (;;) {
        pollfd p{stop, POLLIN, 0};
        if (::poll(&p, 1, wait) != 0)
            break;
        wait = pauseMs;
        tally.saveOnce(id);
    }
    DBTerminate();
    ::_exit(::write(out, &tally, sizeof tally) == sizeof tally ? 0 : 4);
}

/// A backup while three writers save: its outcome and the writers' tallies over the time of the backup.
void backupBesideWriters(const QString& file, const QString& target, const char* how, int pagesPerStep, int pauseMs)
{
    constexpr int kWriters = 3;
    DBTerminate();
    int ready[2];
    int stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0)
        std::abort();
    std::vector<pid_t> children;
    std::vector<int> outs;
    for (int w = 0; w < kWriters; ++w) {
        int out[2];
        if (::pipe(out) != 0)
            std::abort();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(stop[1]);
            ::close(out[0]);
            writer(file, w + 1, pauseMs, ready[1], stop[0], out[1]);
        }
        ::close(out[1]);
        children.push_back(child);
        outs.push_back(out[0]);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    for (int w = 0; w < kWriters; ++w) {
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1)
            std::abort();
    }
    ::close(ready[0]);
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString(), false, false))
        std::abort();
    DBBackupPace pace;
    pace.pagesPerStep = pagesPerStep;
    SetDBBackupPace(pace);
    QFile::remove(target);
    QElapsedTimer clock;
    clock.start();
    QString outcome = QStringLiteral("made");
    try {
        DBBackupTo(target);
    } catch (const AppError& error) {
        outcome = error.number() == DBError::kChangedWhileCopied ? QStringLiteral("given up, kept changing")
                  : error.number() == DBError::kLocked           ? QStringLiteral("given up, locked")
                                                                 : error.description();
    }
    const qint64 took = clock.elapsed();
    ::close(stop[1]);
    WriterTally all;
    for (int w = 0; w < kWriters; ++w) {
        WriterTally tally;
        if (::read(outs[size_t(w)], &tally, sizeof tally) != sizeof tally)
            std::abort();
        ::close(outs[size_t(w)]);
        ::waitpid(children[size_t(w)], nullptr, 0);
        all.saved += tally.saved;
        all.refused += tally.refused;
        all.longestWaitMs = std::max(all.longestWaitMs, tally.longestWaitMs);
    }
    SetDBBackupPace({});
    QFile::remove(target);
    std::printf("  %-22s %6lld ms  %-26s saves %5d  refused %4d  longest wait %5d ms\n", how, qlonglong(took),
                outcome.toUtf8().constData(), all.saved, all.refused, all.longestWaitMs);
    std::fflush(stdout);
}

}  // namespace

int main()
{
    setenv("BENCH_CLOCK", "wall", 0);
    const qint64 megabytes = envInt("BENCH_BACKUP_MB", 1024);
    QTemporaryDir temporary;
    const QString dir = std::getenv("BENCH_DATA_DIR") ? QString::fromLocal8Bit(std::getenv("BENCH_DATA_DIR")) : temporary.path();
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/dbMain.mdb");
    if (!QFile::exists(file)) {
        CreateNewDatabase(file, QString());
        if (!DBConnect(file, QString(), false, false))
            return 1;
        DBExecute(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
        DBExecute(QStringLiteral("CREATE TABLE saves (writer INTEGER, n INTEGER)"));
        const QString text(400, QLatin1Char('x'));
        while (QFile(file).size() < megabytes * 1024 * 1024) {
            DBExecute(QStringLiteral("BEGIN"));
            for (int i = 0; i < 20000; ++i)
                DBExecute(QStringLiteral("INSERT INTO filler (a, b) VALUES (?, ?)"), {text + QString::number(i), text});
            DBExecute(QStringLiteral("COMMIT"));
        }
    } else if (!DBConnect(file, QString(), false, false)) {
        return 1;
    }
    std::printf("database: %.0f MB\n", double(QFile(file).size()) / 1048576.0);
    const QString backup = dir + QStringLiteral("/backup.mdb");
    const QString copy = dir + QStringLiteral("/copy.mdb");
    QFile::remove(backup);
    QFile::remove(copy);
    if (envInt("BENCH_BACKUP_TIMING", 1)) {
        bench::printHeader("backup of the open database", "DBBackupTo (online backup, synced)", "file copy (read, write, fsync)");
        const bench::Pair p = bench::runPaired(
            5, [&] { DBBackupTo(backup); }, [&] { copyFile(file, copy); }, [&] { QFile::remove(backup); },
            [&] { QFile::remove(copy); });
        bench::printRow(double(QFile(file).size()) / 1048576.0, p);
        DBBackupPace whole;
        whole.pagesPerStep = INT_MAX;
        bench::printHeader("backup of the open database, no other writers", "DBBackupTo in steps",
                           "DBBackupTo in one step (whole copy)");
        const bench::Pair steps = bench::runPaired(
            5, [&] { DBBackupTo(backup); },
            [&] {
                SetDBBackupPace(whole);
                DBBackupTo(copy);
                SetDBBackupPace({});
            },
            [&] { QFile::remove(backup); }, [&] { QFile::remove(copy); });
        bench::printRow(double(QFile(file).size()) / 1048576.0, steps);
    }

    const int pauseMs = envInt("BENCH_BACKUP_PAUSE_MS", 0);
    const int runs = envInt("BENCH_BACKUP_RUNS", 3);
    std::printf("\nsaves of three other writers (pause %d ms between saves) during a backup\n", pauseMs);
    for (int run = 0; run < runs; ++run) {
        // Interleaved, the order turned each run.
        if (run % 2 == 0) {
            backupBesideWriters(file, backup, "one step (whole copy)", INT_MAX, pauseMs);
            backupBesideWriters(file, backup, "in steps", DBBackupPace{}.pagesPerStep, pauseMs);
        } else {
            backupBesideWriters(file, backup, "in steps", DBBackupPace{}.pagesPerStep, pauseMs);
            backupBesideWriters(file, backup, "one step (whole copy)", INT_MAX, pauseMs);
        }
    }
    DBTerminate();
    return 0;
}
