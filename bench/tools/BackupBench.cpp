// The menu backup of the open database while other PCs save, and what it costs their saves.
//
// For each database size (BENCH_BACKUP_SIZES, megabytes, "100,1024" unless set) and each number of writer
// processes (BENCH_BACKUP_WRITERS, "1,3" unless set), the writers save through the program's save path with
// the program's busy time-out (3 s), each pausing a random 1 to 5 s between its saves
// (BENCH_BACKUP_PAUSE_MS, "1000,5000"), while this process makes BENCH_BACKUP_RUNS backups (10 unless set)
// one after another through DBBackupTo, a random 0.5 to 1.5 s apart. Printed: the backups made and
// refused, their times (shortest, median, longest), and the writers' saves, refused saves and waits
// (longest, 99th percentile, median) over the whole series. Wall-clock time. The databases are made once
// in BENCH_DATA_DIR (a temporary folder unless set) as dbMain_<MB>.mdb and kept there for the next run.
//
// BENCH_BACKUP_PLAIN=1 makes plain copies of the file (read, write, fsync; no lock, so not a backup) in
// place of the backups, to tell what the disk's work alone costs the writers' saves.
//
// BENCH_BACKUP_TIMING=1 first times the backup of each size with no writers, in the program's passes and
// under one hold of the read lock from its first byte to its last (which saves would wait for), against a
// plain copy of the file (read, write, fsync).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/PairedRuns.h"
#include "support/WriterProcesses.h"

namespace {

std::vector<int> envList(const char* name, const char* fallback)
{
    const char* text = std::getenv(name);
    std::vector<int> values;
    for (const QString& part : QString::fromLatin1(text ? text : fallback).split(QLatin1Char(','), Qt::SkipEmptyParts))
        values.push_back(part.trimmed().toInt());
    return values;
}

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

/// The database of that size in dir, made when missing (a filler table and the writers' table "saves").
QString database(const QString& dir, int megabytes)
{
    const QString file = dir + QStringLiteral("/dbMain_%1.mdb").arg(megabytes);
    if (QFile::exists(file))
        return file;
    CreateNewDatabase(file, QString());
    if (!DBConnect(file, QString(), false, false))
        std::abort();
    DBExecute(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    DBExecute(QStringLiteral("CREATE TABLE saves (writer INTEGER, n INTEGER)"));
    const QString text(400, QLatin1Char('x'));
    while (QFile(file).size() < qint64(megabytes) * 1024 * 1024) {
        DBExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 20000; ++i)
            DBExecute(QStringLiteral("INSERT INTO filler (a, b) VALUES (?, ?)"), {text + QString::number(i), text});
        DBExecute(QStringLiteral("COMMIT"));
    }
    DBTerminate();
    return file;
}

void printTimes(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("  %s: none\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %s: shortest %.0f ms, median %.0f ms, longest %.0f ms\n", what, ms.front(), bench::median(ms), ms.back());
}

void backupsBesideWriters(const QString& file, const QString& target, int writers, int runs, int pauseMinMs, int pauseMaxMs,
                          bool plainCopy)
{
    std::printf("\n%.0f MB, %d writer(s) saving every %d-%d ms, %d %s\n", double(QFile(file).size()) / 1048576.0, writers,
                pauseMinMs, pauseMaxMs, runs,
                plainCopy ? "plain file copies (not consistent: the disk's share of the saves' waits)" : "backups");
    std::fflush(stdout);
    bench::WriterProcesses others(file, writers, pauseMinMs, pauseMaxMs);
    SetDBBusyTimeout(3000);
    if (!DBConnect(file, QString(), false, false))
        std::abort();
    std::minstd_rand random(unsigned(::getpid()));
    std::uniform_int_distribution<int> between(500, 1500);
    std::vector<double> made;
    std::vector<double> refused;
    QStringList reasons;
    for (int run = 0; run < runs; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(between(random)));
        QFile::remove(target);
        QElapsedTimer clock;
        clock.start();
        try {
            if (plainCopy)
                copyFile(file, target);
            else
                DBBackupTo(target);
            made.push_back(double(clock.elapsed()));
        } catch (const AppError& error) {
            refused.push_back(double(clock.elapsed()));
            reasons << QStringLiteral("%1 %2").arg(error.number()).arg(error.description().left(60));
        }
        QFile::remove(target);
    }
    DBTerminate();
    const bench::SaveWaits saves = others.stop();
    std::printf("  backups made %zu of %d, refused %zu\n", made.size(), runs, refused.size());
    printTimes("made in", made);
    printTimes("refused after", refused);
    reasons.removeDuplicates();
    for (const QString& reason : reasons)
        std::printf("    refused: %s\n", reason.toUtf8().constData());
    std::printf("  saves %d, refused %d; wait longest %d ms, p99 %d ms, median %d ms\n", saves.saved, saves.refused,
                saves.longest(), saves.percentile(0.99), saves.percentile(0.5));
    std::fflush(stdout);
}

}  // namespace

int main()
{
    QTemporaryDir temporary;
    const QString dir = std::getenv("BENCH_DATA_DIR") ? QString::fromLocal8Bit(std::getenv("BENCH_DATA_DIR")) : temporary.path();
    QDir().mkpath(dir);
    const std::vector<int> sizes = envList("BENCH_BACKUP_SIZES", "100,1024");
    const std::vector<int> writerCounts = envList("BENCH_BACKUP_WRITERS", "1,3");
    const std::vector<int> pause = envList("BENCH_BACKUP_PAUSE_MS", "1000,5000");
    const int runs = envList("BENCH_BACKUP_RUNS", "10").front();
    const QString target = dir + QStringLiteral("/backup.mdb");
    QFile::remove(target);
    const bool plainCopy = envList("BENCH_BACKUP_PLAIN", "0").front() != 0;

    if (envList("BENCH_BACKUP_TIMING", "0").front()) {
        std::printf("backup of the open database, no other writers (median of 3, wall clock)\n");
        for (const int megabytes : sizes) {
            const QString file = database(dir, megabytes);
            if (!DBConnect(file, QString(), false, false))
                return 1;
            DBBackupPace oneHold;
            oneHold.passes = 0;
            const auto time = [&](const std::function<void()>& work) {
                std::vector<double> ms;
                for (int i = 0; i < 3; ++i) {
                    QFile::remove(target);
                    QElapsedTimer clock;
                    clock.start();
                    work();
                    ms.push_back(double(clock.elapsed()));
                }
                QFile::remove(target);
                return bench::median(ms);
            };
            const double steps = time([&] { DBBackupTo(target); });
            SetDBBackupPace(oneHold);
            const double whole = time([&] { DBBackupTo(target); });
            SetDBBackupPace({});
            const double plain = time([&] { copyFile(file, target); });
            std::printf("  %.0f MB: DBBackupTo %.0f ms, the same under one hold of the lock %.0f ms, file copy %.0f ms\n",
                        double(QFile(file).size()) / 1048576.0, steps, whole, plain);
            std::fflush(stdout);
            DBTerminate();
        }
    }
    for (const int megabytes : sizes) {
        const QString file = database(dir, megabytes);
        for (const int writers : writerCounts)
            backupsBesideWriters(file, target, writers, runs, pause.front(), pause.back(), plainCopy);
    }
    return 0;
}
