// A write-ahead log ("dbMain.mdb-wal") beside the database file, which the program never makes: another tool's,
// or an older copy's that a sync or restore tool brought back. Before, the engine took it in at the next read (it
// reads a file through a log it finds beside it, whatever the file's header says) and the start's journal mode
// wrote its pages into the file: another file's prices came in ten times over, and an older copy's log damaged
// the file for good. Now a start, a read and a save are refused at once, naming both files; both are left as
// they were, byte for byte, and once the log is moved away everything goes on as before. A file that a tool
// switched to its WAL mode is set back by the next start, without a log of anyone's taken in.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdio>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/EngineFiles.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool moveFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

/// Another SQLite tool at work on a file: through the system's own file layer, not the program's.
class Tool {
public:
    Tool(const QString& path, const QString& password)
    {
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, "unix"));
        if (!password.isEmpty()) {
            const QByteArray key = password.toUtf8();
            sqlite3_key(m_db, key.constData(), int(key.size()));
        }
    }
    ~Tool() { sqlite3_close(m_db); }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    void exec(const char* sql)
    {
        char* message = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, sql, nullptr, nullptr, &message)) << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    /// The first column of the first row, as text.
    QString value(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

class LogBesideTest : public testing::Test {
protected:
    void SetUp() override { SetDBBusyTimeout(20); }
    void TearDown() override
    {
        EngineFiles::beforeOpensForTests(nullptr);
        EngineFiles::afterReadLocksForTests(nullptr);
        DBTerminate();
        SetDBBusyTimeout(3000);
    }

    QString file() const { return folder.filePath(QStringLiteral("dbMain.mdb")); }
    QString log() const { return file() + QStringLiteral("-wal"); }
    /// Where a log waits to be put beside the file.
    QString aside() const { return file() + QStringLiteral(".log"); }

    /// A new database of the program with a table of prices over a few dozen pages; the program not connected.
    void makeDatabase(const QString& password)
    {
        ASSERT_NO_THROW(CreateNewDatabase(file(), password));
        ASSERT_TRUE(DBConnect(file(), password, false, false));
        DBExecute(QStringLiteral("CREATE TABLE prices (id INTEGER PRIMARY KEY, item TEXT, price INTEGER)"), {},
                  DBExecOption::Raise);
        DBExecute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO prices (id, item, price) SELECT i, printf('품목 %05d 규격 %040d', i, i), i * 100 "
                                 "FROM n"),
                  {}, DBExecOption::Raise);
        DBTerminate();
    }

    static qlonglong priceSum() { return DBGetValue(QStringLiteral("SELECT sum(price) FROM prices")).toLongLong(); }

    /// A read; what it was refused with, or empty when it read.
    static QString read()
    {
        try {
            priceSum();
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }
    /// A save of one price; what it was refused with, or empty when saved.
    static QString save()
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("UPDATE prices SET price = price + 1 WHERE id = 1"), {},
                      DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }
    /// A start; what its box said, or empty when it connected.
    static QString start(const QString& file, const QString& password)
    {
        DBTerminate();
        testMessages().clear();
        if (DBConnect(file, password, false, false))
            return {};
        return testMessages().lastBox().text;
    }
    /// The opening of a connection that only reads (a report's, a check's); what it was refused with, or empty.
    static QString readOnlyOpen(const QString& file, const QString& password)
    {
        try {
            sqlite3* db = SqliteSupport::openConnection(file, password, true, false, 20);
            SqliteSupport::closeConnection(db);
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }

    /// Whether a text refuses the file for the log beside it: it names both files and says what to do.
    testing::AssertionResult refusesForTheLog(const QString& text) const
    {
        if (text.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(file()) + QStringLiteral("\r\n"))
            && text.contains(QDir::toNativeSeparators(log())) && text.contains(QStringLiteral("다른 폴더로 옮긴")))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "told: " << text.toStdString();
    }

    TestProgramFolder folder;
};

/// A log of another file: a copy of the file that a tool changed in its WAL mode (every price ten times over),
/// its log taken while the tool had it open.
void leaveAnotherFilesLog(const QString& file, const QString& password, const QString& aside)
{
    const QString other = file + QStringLiteral(".other");
    ASSERT_TRUE(copyFile(file, other));
    Tool tool(other, password);
    tool.exec("PRAGMA journal_mode = WAL");
    tool.exec("UPDATE prices SET price = price * 10");
    ASSERT_TRUE(copyFile(other + QStringLiteral("-wal"), aside));
}

/// A log of an older copy of the file: a tool changed the file in its WAL mode, its log was copied then, and
/// the file went back to the rollback journal and was changed much since (rows gone, others new, the file made
/// anew).
void leaveAnOlderCopysLog(const QString& file, const QString& password, const QString& aside)
{
    {
        Tool tool(file, password);
        tool.exec("PRAGMA journal_mode = WAL");
        tool.exec("UPDATE prices SET price = price + 7 WHERE id % 3 = 0");
        ASSERT_TRUE(copyFile(file + QStringLiteral("-wal"), aside));
        tool.exec("PRAGMA journal_mode = DELETE");
    }
    Tool tool(file, password);
    tool.exec("DELETE FROM prices WHERE id % 2 = 0");
    tool.exec("INSERT INTO prices (id, item, price) SELECT id + 5000, item || ' 신규', price FROM prices WHERE id < 900");
    tool.exec("VACUUM");
}

TEST_F(LogBesideTest, ALogBesideTheFileIsRefusedAtOnceNamingBothAndNothingOfItIsTakenIn)
{
    const struct {
        const char* name;
        const char* password;
        void (*leave)(const QString& file, const QString& password, const QString& aside);
    } cases[] = {
        {"another file's log", "", leaveAnotherFilesLog},
        {"another file's log beside an encrypted file", "s3cr3t-pw", leaveAnotherFilesLog},
        {"an older copy's log", "", leaveAnOlderCopysLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString password = QString::fromUtf8(c.password);
        for (const QString& left : {file(), log(), aside(), file() + QStringLiteral(".other")})
            QFile::remove(left);
        makeDatabase(password);
        c.leave(file(), password, aside());
        ASSERT_TRUE(QFileInfo::exists(aside()));
        ASSERT_TRUE(DBConnect(file(), password, false, false));
        const qlonglong sum = priceSum();

        // The log comes while the program runs: its next read and save are refused.
        ASSERT_TRUE(moveFile(aside(), log()));
        const QByteArray fileBytes = readFile(file());
        const QByteArray logBytes = readFile(log());
        EXPECT_TRUE(refusesForTheLog(read())) << "a read";
        EXPECT_TRUE(refusesForTheLog(save())) << "a save";
        EXPECT_TRUE(refusesForTheLog(readOnlyOpen(file(), password))) << "a connection that only reads";
        const QString started = start(file(), password);
        EXPECT_TRUE(refusesForTheLog(started)) << "a start";
        EXPECT_TRUE(started.startsWith(QStringLiteral("DB 연결 실패\r\n자료 파일 옆에")))
            << "a start's box shows the engine's number: " << started.toStdString();
        EXPECT_TRUE(fileBytes == readFile(file())) << "the file changed";
        EXPECT_TRUE(logBytes == readFile(log())) << "the log changed";

        // Moved away, the file opens as it was, and takes saves.
        ASSERT_TRUE(moveFile(log(), aside()));
        EXPECT_EQ(QString(), start(file(), password));
        EXPECT_EQ(sum, priceSum());
        EXPECT_EQ(QString(), save());
        EXPECT_EQ(sum + 1, priceSum());
        DBTerminate();
    }
}

/// What the seams below do, once: move the log from aside to beside the file, at the first open, or the first
/// read lock, of the name that ends so.
QByteArray s_aside;
QByteArray s_log;
QByteArray s_at;
bool s_put = false;

void putLogThere(const char* name)
{
    if (!s_put && QByteArray(name).endsWith(s_at) && std::rename(s_aside.constData(), s_log.constData()) == 0)
        s_put = true;
}

// A log that comes after the program looked beside the file: between a start's look and its opening of the file,
// after a read took the file's read lock and before the engine looks for a log, or while a start sets back a file
// that a tool left in WAL mode, between the layer's look and the making of the new log. Refused all the same.
TEST_F(LogBesideTest, ALogThatComesAfterTheProgramLookedIsRefusedAllTheSame)
{
    enum class Moment { Start, Read, SetBack };
    const struct {
        const char* name;
        Moment moment;
    } cases[] = {
        {"after a start's look, before it opens the file", Moment::Start},
        {"after a read's lock, before the engine looks", Moment::Read},
        {"while a start sets a file in WAL mode back, before the log is made", Moment::SetBack},
    };
    makeDatabase(QString());
    leaveAnotherFilesLog(file(), QString(), aside());
    s_aside = QFile::encodeName(aside());
    s_log = QFile::encodeName(log());
    ASSERT_TRUE(DBConnect(file(), QString(), false, false));
    const qlonglong sum = priceSum();
    const QByteArray logBytes = readFile(aside());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(QString(), start(file(), QString()));
        if (c.moment == Moment::SetBack) {
            DBTerminate();
            Tool tool(file(), QString());
            tool.exec("PRAGMA journal_mode = WAL");
        }
        const QByteArray fileBytes = readFile(file());
        s_put = false;
        QString refused;
        switch (c.moment) {
        case Moment::Start:
        case Moment::SetBack:
            DBTerminate();
            s_at = c.moment == Moment::Start ? QByteArray("/dbMain.mdb") : QByteArray("/dbMain.mdb-wal");
            EngineFiles::beforeOpensForTests(putLogThere);
            refused = start(file(), QString());
            EngineFiles::beforeOpensForTests(nullptr);
            break;
        case Moment::Read:
            s_at = "/dbMain.mdb";
            EngineFiles::afterReadLocksForTests(putLogThere);
            refused = read();
            EngineFiles::afterReadLocksForTests(nullptr);
            break;
        }
        ASSERT_TRUE(s_put);
        EXPECT_TRUE(refusesForTheLog(refused));
        EXPECT_TRUE(fileBytes == readFile(file())) << "the file changed";
        EXPECT_TRUE(logBytes == readFile(log())) << "the log changed";
        ASSERT_TRUE(moveFile(log(), aside()));
        EXPECT_EQ(QString(), start(file(), QString()));
        EXPECT_EQ(sum, priceSum());
    }
}

// A file that a tool switched to its WAL mode and closed (the tool wrote its log into the file and removed it; the
// header still says WAL): a connection that only reads is refused, saying so, and the next start sets the file
// back to the rollback journal, under the file's exclusive lock, keeping what the tool saved and leaving no log.
TEST_F(LogBesideTest, AFileAToolLeftInWalModeIsSetBackByTheStart)
{
    for (const char* password : {"", "s3cr3t-pw"}) {
        SCOPED_TRACE(*password ? "an encrypted file" : "a plain file");
        const QString key = QString::fromUtf8(password);
        for (const QString& left : {file(), log(), file() + QStringLiteral("-shm")})
            QFile::remove(left);
        makeDatabase(key);
        ASSERT_TRUE(DBConnect(file(), key, false, false));
        const qlonglong sum = priceSum();
        DBTerminate();
        {
            Tool tool(file(), key);
            tool.exec("PRAGMA journal_mode = WAL");
            tool.exec("UPDATE prices SET price = price * 10");
        }
        ASSERT_FALSE(QFileInfo::exists(log()));

        const QString refused = readOnlyOpen(file(), key);
        EXPECT_TRUE(refused.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(file()))
                    && refused.contains(QStringLiteral("WAL")) && refused.contains(QStringLiteral("다시 시작")))
            << "told: " << refused.toStdString();
        EXPECT_FALSE(QFileInfo::exists(log())) << "a connection that only reads made a log";

        EXPECT_EQ(QString(), start(file(), key));
        EXPECT_EQ(sum * 10, priceSum());
        EXPECT_EQ(QString(), save());
        EXPECT_EQ(QString(), readOnlyOpen(file(), key));
        DBTerminate();
        EXPECT_FALSE(QFileInfo::exists(log()));
        EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral("-shm")));
        if (key.isEmpty()) {
            const QByteArray header = readFile(file()).left(20);
            EXPECT_EQ(1, header.at(18)) << "the write version";
            EXPECT_EQ(1, header.at(19)) << "the read version";
        }
        Tool tool(file(), key);
        EXPECT_EQ(QString::number(sum * 10 + 1), tool.value("SELECT sum(price) FROM prices"));
        EXPECT_EQ(QStringLiteral("delete"), tool.value("PRAGMA journal_mode"));
    }
}

// A tool killed while it had the file in its WAL mode leaves its own log beside the file, holding what it saved
// last: the program cannot tell it from another file's, and refuses the file, naming both, until the tool has
// written it in (opened the file and closed it); the next start then sets the file back, with the tool's save.
TEST_F(LogBesideTest, AToolsOwnLogIsRefusedUntilTheToolHasWrittenItIn)
{
    makeDatabase(QString());
    ASSERT_TRUE(DBConnect(file(), QString(), false, false));
    const qlonglong sum = priceSum();
    DBTerminate();
    const QString fileAtKill = file() + QStringLiteral(".killed");
    {
        Tool tool(file(), QString());
        tool.exec("PRAGMA journal_mode = WAL");
        tool.exec("UPDATE prices SET price = price * 10");
        ASSERT_TRUE(copyFile(file(), fileAtKill));
        ASSERT_TRUE(copyFile(log(), aside()));
    }
    ASSERT_TRUE(moveFile(fileAtKill, file()));
    ASSERT_TRUE(moveFile(aside(), log()));
    const QByteArray fileBytes = readFile(file());
    const QByteArray logBytes = readFile(log());

    EXPECT_TRUE(refusesForTheLog(start(file(), QString())));
    EXPECT_TRUE(fileBytes == readFile(file())) << "the file changed";
    EXPECT_TRUE(logBytes == readFile(log())) << "the log changed";

    {
        Tool tool(file(), QString());
        EXPECT_EQ(QString::number(sum * 10), tool.value("SELECT sum(price) FROM prices"));
    }
    ASSERT_FALSE(QFileInfo::exists(log())) << "the tool kept its log";
    EXPECT_EQ(QString(), start(file(), QString()));
    EXPECT_EQ(sum * 10, priceSum());
}

}  // namespace
