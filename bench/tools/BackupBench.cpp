// The backup copy of the open database (the engine's online backup into a new file, synced) against
// copying the database file (read, write, sync), paired and interleaved, in wall-clock time since both
// are bound by the disk. The database is grown to BENCH_BACKUP_MB megabytes (1024 unless set).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/PairedRuns.h"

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

}  // namespace

int main()
{
    setenv("BENCH_CLOCK", "wall", 0);
    const char* sizeText = std::getenv("BENCH_BACKUP_MB");
    const qint64 megabytes = sizeText ? std::atoll(sizeText) : 1024;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(file, QString());
    if (!DBConnect(file, QString(), false, false))
        return 1;
    DBExecute(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, a TEXT, b TEXT)"));
    const QString text(400, QLatin1Char('x'));
    while (QFile(file).size() < megabytes * 1024 * 1024) {
        DBExecute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 20000; ++i)
            DBExecute(QStringLiteral("INSERT INTO filler (a, b) VALUES (?, ?)"), {text + QString::number(i), text});
        DBExecute(QStringLiteral("COMMIT"));
    }
    std::printf("database: %.0f MB\n", double(QFile(file).size()) / 1048576.0);
    const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    bench::printHeader("backup of the open database", "DBBackupTo (online backup, synced)", "file copy (read, write, fsync)");
    const bench::Pair p = bench::runPaired(
        5, [&] { DBBackupTo(backup); }, [&] { copyFile(file, copy); }, [&] { QFile::remove(backup); },
        [&] { QFile::remove(copy); });
    bench::printRow(double(QFile(file).size()) / 1048576.0, p);
    DBTerminate();
    return 0;
}
