// The zip-code lookup's searches and what bounds them.
//
// 1. A search of a file of a real zip-code database's size (50,000 and 300,000 rows) through the
//    lookup's connection (ZipCodeConnection::search: the read lock, the file's stamp, no index, the rows
//    sorted after), against its floor: a bare step of the statement the search ran before, which lets the
//    engine sort (paired, interleaved runs; CPU time of the thread).
// 2. Searches of files that give rows without end (Post an endless recursive view), on a connection that
//    reads as the lookup's does, under the lookup's real bounds and time (10 s): how each ended, its wall
//    time and resident peak; and the lookup on a file rewritten so after it was opened, which its check
//    refuses before reading.
// 3. With "before": the statement the search ran before on such a file, on a connection without the
//    bounds, for the lookup's 10 s (it ran on, and was stopped here only by the bench).
// Run it under an allocation limit (prlimit --as=...) or /usr/bin/time -v to see the whole process's
// peak. Built in Release with -DEQUIP_BUILD_BENCH=ON:
//   build-bench/bench/masters/zipcode_lookup_bench [repetitions] | before
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/SideDatabase.h"
#include "masters/repo/PostRepo.h"
#include "masters/windows/ZipCodeConnection.h"
#include "support/MemoryPeak.h"
#include "support/PairedRuns.h"
#include "support/PostFiles.h"

namespace {

const char kEarlierSearch[] =
    "SELECT ZIPCODE, SIDO, GUGUN, DONG, BUNJI FROM Post WHERE instr(lower(DONG), lower(?)) = 1 ORDER BY ZIPCODE";

/// Steps the statement the search ran before, bare, on a connection of its own with the engine's own
/// settings; every text's bytes touched. Stops after `ms` when given (a file without end); `ending`, when
/// given, gets how the statement ended.
double stepEarlierSearch(const QString& path, const char* town, qint64 ms = -1, QString* ending = nullptr)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Deadline {
        QElapsedTimer clock;
        qint64 ms;
    } deadline{QElapsedTimer(), ms};
    deadline.clock.start();
    if (ms >= 0)
        sqlite3_progress_handler(
            db, 1000, [](void* d) { return int(static_cast<Deadline*>(d)->clock.elapsed() >= static_cast<Deadline*>(d)->ms); },
            &deadline);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kEarlierSearch, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, town, -1, SQLITE_STATIC);
    double folded = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c)
            folded += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
    }
    if (ending)
        *ending = rc == SQLITE_INTERRUPT ? QStringLiteral("stopped by the bench") : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return folded;
}

/// Post as a view of rows without end.
QString endlessView(const char* town, const char* order = "")
{
    return QStringLiteral("CREATE VIEW Post AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                          "SELECT printf('%06d', i % 1000000) AS ZIPCODE, '서울' AS SIDO, '강남구' AS GUGUN, ")
           + QString::fromUtf8(town) + QStringLiteral(" AS DONG, '' AS BUNJI FROM n") + QString::fromLatin1(order);
}

void makeFile(const QString& path, const QStringList& statements)
{
    QFile::remove(path);
    const std::unique_ptr<SideDatabase> db = SideDatabase::create(path);
    for (const QString& sql : statements)
        db->execute(sql);
}

/// One search on a connection that reads as the lookup's does, stopped after the lookup's time.
QString boundedSearch(const QString& path, const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    try {
        const std::unique_ptr<SideDatabase> db = SideDatabase::open(path, true, [&] {
            stopped = clock.elapsed() >= ZipCodeConnection::kDefaultTimeLimitMs;
            return !stopped;
        });
        const std::vector<PostRow> rows = PostRepo::search(db.get(), text);
        return QStringLiteral("%1 rows").arg(rows.size());
    } catch (const PostRepo::Refusal& refused) {
        return QStringLiteral("refused: ") + refused.description();
    } catch (const AppError& failed) {
        return (stopped ? QStringLiteral("stopped at the time limit: ") : QStringLiteral("failed: ")) + failed.description();
    }
}

void printPeak(const char* what, const bench::PeakRun& run, const QString& outcome)
{
    std::printf("   %-52s %9.0f ms  peak %7.1f MB  %s\n", what, run.wallMs, run.peakMb, outcome.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    QDir().mkpath(ProgramFolder::dbsFolder());
    const QString endless = dir.filePath(QStringLiteral("endless.mdb"));

    if (argc > 1 && std::strcmp(argv[1], "before") == 0) {
        std::printf("\n== The statement the search ran before, on a file of rows without end, for 10 s\n   load: %s\n",
                    bench::loadAverage().c_str());
        makeFile(endless, {endlessView("'역삼동' || printf('%.500c', 'x')")});
        QString ending;
        const bench::PeakRun run = bench::measurePeak([&] { bench::keep(stepEarlierSearch(endless, "역삼", 10000, &ending)); });
        printPeak("every row found, the engine sorting in memory", run, ending);
        return 0;
    }

    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    bench::printHeader("A town search through the lookup's connection, by rows in the file",
                       "ZipCodeConnection::search (\"역삼\")", "a bare step of the earlier statement, the engine sorting");
    for (const int rows : {50000, 300000}) {
        const QString path = ZipCodeConnection::filePath();
        QFile::remove(path);
        bench::makePostFile(path, rows);
        ZipCodeConnection connection;
        connection.open();
        size_t found = 0;
        const bench::Pair pair = bench::runPaired(
            repetitions, [&] { found = connection.search(QStringLiteral("역삼")).value_or(std::vector<PostRow>()).size(); },
            [&] { bench::keep(stepEarlierSearch(path, "역삼")); });
        std::printf("   %zu rows found\n", found);
        bench::printRow(rows, pair);
    }

    std::printf("\n== Searches of files that give rows without end, within the lookup's bounds and time (%lld ms)\n   load: %s\n",
                ZipCodeConnection::kDefaultTimeLimitMs, bench::loadAverage().c_str());
    struct Case {
        const char* what;
        const char* town;
        const char* order;
        const char* text;
    };
    const Case cases[] = {
        {"every row found, towns of 500 characters", "'역삼동' || printf('%.500c', 'x')", "", "역삼"},
        {"every row found, short towns", "'역삼동' || i", "", "역삼"},
        {"no row found", "'역삼동'", "", "1234567"},
        {"the file's own sort of every row", "'역삼동' || printf('%.500c', 'x')", " ORDER BY DONG", "역삼"},
        {"a value longer than any", "hex(zeroblob(600000))", "", ""},
    };
    for (const Case& c : cases) {
        makeFile(endless, {endlessView(c.town, c.order)});
        QString outcome;
        const bench::PeakRun run = bench::measurePeak([&] { outcome = boundedSearch(endless, QString::fromUtf8(c.text)); });
        printPeak(c.what, run, outcome);
    }

    // The lookup itself: the file rewritten so after it was opened is checked again and refused.
    const QString path = ZipCodeConnection::filePath();
    QFile::remove(path);
    bench::makePostFile(path, 50000);
    ZipCodeConnection connection;
    connection.open();
    {
        const std::unique_ptr<SideDatabase> writer = SideDatabase::open(path, false);
        writer->execute(QStringLiteral("DROP TABLE Post"));
        writer->execute(endlessView("'역삼동' || i"));
    }
    bool searched = true;
    const bench::PeakRun run = bench::measurePeak([&] { searched = connection.search(QStringLiteral("역삼")).has_value(); });
    printPeak("the lookup after the file was rewritten so", run,
              searched ? QStringLiteral("searched") : QStringLiteral("refused"));
    bench::printLoad("at the end");
    return 0;
}
