// A new installation's database file appears only complete: a creation stopped at any moment (the
// process killed, a failure) never leaves a file under the database's name that later starts refuse.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/TableDef.h"
#include "core/AppError.h"
#include "db/SqliteSupport.h"
#include "db/modSchema.h"

namespace {

/// The schema version of a database file, or "" with the reason when it does not open as a database.
QString versionOf(const QString& path, std::string* reason)
{
    sqlite3* db = nullptr;
    try {
        db = SqliteSupport::openConnection(path, QString(), true, false, 1000);
        SqliteSupport::Statement statement(db, QStringLiteral("SELECT optvalue FROM options WHERE optname = 'dbver'"), {});
        const QString version = statement.step() ? statement.value(0).toString() : QString();
        sqlite3_close_v2(db);
        return version;
    } catch (const AppError& error) {
        if (db)
            sqlite3_close_v2(db);
        *reason = error.description().toStdString();
        return {};
    }
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Each trial creates the database in a child process that a timer stops, like a kill, at another
// moment of the creation; the child leaves without any clean-up of its own.
TEST(NewDatabaseFile, CreationStoppedAtAnyMomentLeavesNoFileOrAWholeDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QElapsedTimer timer;
    timer.start();
    ASSERT_NO_THROW(CreateNewDatabase(dir.filePath(QStringLiteral("measure.mdb")), QString()));
    const qint64 fullMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);

    const int trials = 16;
    int stopped = 0;
    for (int i = 0; i < trials; ++i) {
        const QString folder = dir.filePath(QStringLiteral("trial%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/dbMain.mdb");
        const qint64 delay = 1 + fullMicroseconds * i / (trials - 4);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGALRM, SIG_DFL);
            itimerval stop{};
            stop.it_value.tv_sec = long(delay / 1000000);
            stop.it_value.tv_usec = long(delay % 1000000);
            setitimer(ITIMER_REAL, &stop, nullptr);
            try {
                CreateNewDatabase(file, QString());
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        SCOPED_TRACE(QStringLiteral("trial %1, stopped after %2 us").arg(i).arg(delay).toStdString());
        if (WIFSIGNALED(status))
            ++stopped;
        else
            EXPECT_EQ(0, WEXITSTATUS(status));

        if (QFileInfo::exists(file)) {
            std::string reason;
            EXPECT_EQ(QString::number(kCurrentDbVersion), versionOf(file, &reason))
                << "a partial database under the name: " << reason;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status)) << "a creation that ran to its end leaves the file";
        }
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
        // What a stopped creation can leave is its temporary file, under another name; the next
        // creation is not hindered by it.
        for (const QString& name : filesIn(folder)) {
            if (name != QLatin1String("dbMain.mdb")) {
                EXPECT_TRUE(name.startsWith(QLatin1String(".dbMain.mdb."))) << name.toStdString();
            }
        }
        if (!QFileInfo::exists(file)) {
            ASSERT_NO_THROW(CreateNewDatabase(file, QString()));
            std::string reason;
            EXPECT_EQ(QString::number(kCurrentDbVersion), versionOf(file, &reason)) << reason;
        }
    }
    EXPECT_GT(stopped, 0) << "no creation was stopped on its way: the trials proved nothing";
}

TEST(NewDatabaseFile, CompleteCreationLeavesOnlyTheDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dbMain.mdb"));
    ASSERT_NO_THROW(CreateNewDatabase(file, QStringLiteral("pw")));
    EXPECT_EQ(QStringList{QStringLiteral("dbMain.mdb")}, filesIn(dir.path()));

    // The permissions of a file the engine makes itself, not those of a private temporary file:
    // the other PCs' users of a shared folder read it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat made {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(file).constData(), &made));
    EXPECT_EQ(mode_t(0644 & ~mask), made.st_mode & 0777);
}

}  // namespace

namespace {

// A creation killed on the way leaves its hidden temporary file and journal beside the database;
// the next start (or creation) removes them, but not a temporary file being written right now (a
// creation on another PC), nor any other file.
TEST(NewDatabaseFile, LeftoversOfAKilledCreationGoAtTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kCreationLeftoverAgeSecs - 5);
    const struct {
        const char* name;
        bool old;
        bool stays;
    } files[] = {
        {".dbMain.mdb.AbC123.new", true, false},
        {".dbMain.mdb.AbC123.new-journal", true, false},
        {".dbMain.mdb.Xyz789.new", false, true},
        {".dbMain.mdb.Xyz789.new-journal", false, true},
        {"dbMain.mdb", true, true},
        {".dbMain.mdb.AbC123.new.bak", true, true},
        {".dbPost.mdb.AbC123.new", true, true},
        {".dbMain.mdb.AbC1234.new", true, true},
        {"x.dbMain.mdb.AbC123.new", true, true},
    };
    for (const auto& f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        if (f.old) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    EXPECT_EQ(2, RemoveCreationLeftovers(dir.filePath(QStringLiteral("dbMain.mdb"))));
    for (const auto& f : files)
        EXPECT_EQ(f.stays, QFileInfo::exists(dir.filePath(QString::fromLatin1(f.name)))) << f.name;
}

}  // namespace
