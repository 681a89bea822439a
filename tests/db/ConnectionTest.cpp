#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/TableDef.h"
#include "support/DbFixture.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "db/QueryRow.h"
#include "db/modSchema.h"
#include "support/JournalInTheWay.h"
#include "support/LockingProcess.h"
#include "support/ScriptedMessageService.h"

namespace {

class ConnectionTest : public testing::Test {
protected:
    void TearDown() override
    {
        DBTerminate();
        SetDBBusyTimeout(3000);
        SetDBConnectTimeout(30000);
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    TestProgramFolder folder;
};

TEST_F(ConnectionTest, MissingFileFailsAndIsNotCreated)
{
    const QString missing = path("DBS/dbMain.mdb");
    EXPECT_FALSE(DBConnect(missing, QString()));
    EXPECT_FALSE(QFileInfo::exists(missing));
    const auto box = testMessages().lastBox();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("DB 연결 실패\r\n자료 파일을 열 수 없습니다.\r\n파일) ")))
        << box.text.toStdString();
    EXPECT_EQ(QStringLiteral("오류"), box.title);
    EXPECT_EQ(MsgIcon::Warning, box.icon);
    EXPECT_FALSE(DBIsConnected());
}

// A wrong password, a password on a plain file, no password on an encrypted file and a file that is no
// database all fail with the connection message; the password never shows and nothing reaches stderr.
TEST_F(ConnectionTest, WrongKeyOrNoDatabaseFailsQuietly)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), QStringLiteral("s3cr3t-pw")));
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    QFile junk(path("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();

    struct Case {
        const char* name;
        const char* file;
        const char* password;
    };
    const Case cases[] = {
        {"wrong password", "secret.mdb", "wrong-pw"},
        {"no password on encrypted file", "secret.mdb", ""},
        {"password on plain file", "plain.mdb", "wrong-pw"},
        {"not a database", "junk.mdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DBConnect(path(c.file), QString::fromUtf8(c.password)));
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ("", stderrText);
        ASSERT_EQ(1u, testMessages().records().size());
        const auto box = testMessages().lastBox();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("DB 연결 실패\r\n"))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QStringLiteral("pw")));
        EXPECT_FALSE(DBIsConnected());
    }

    testMessages().clear();
    EXPECT_TRUE(DBConnect(path("secret.mdb"), QStringLiteral("s3cr3t-pw")));
    EXPECT_EQ(QString::number(kCurrentDbVersion),
              DBGetValue(QStringLiteral("SELECT optvalue FROM options WHERE optname = ?"), {QStringLiteral("dbver")}).toString());
    EXPECT_TRUE(testMessages().records().empty());
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An empty file, a database without tables and another program's database open with the engine
// but are no database of this system: the connection fails with its message, and the file stays as
// it was (the engine would make an empty file a database at the first write).
TEST_F(ConnectionTest, FileOfNoDatabaseOfThisSystemFailsAndStaysUntouched)
{
    struct Case {
        const char* name;
        const char* file;
        QStringList statements;  // made by the engine when not empty
        bool readOnly;
    };
    const Case cases[] = {
        {"empty file", "empty.mdb", {}, false},
        {"empty file, read-only", "empty.mdb", {}, true},
        {"database without tables", "bare.mdb", {QStringLiteral("PRAGMA user_version = 7")}, false},
        {"another program's database",
         "notes.mdb",
         {QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"),
          QStringLiteral("INSERT INTO notes (body) VALUES ('x')")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.file);
        if (!QFileInfo::exists(file)) {
            if (c.statements.isEmpty()) {
                QFile empty(file);
                ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            } else {
                sqlite3* db = SqliteSupport::openConnection(file, QString(), false, true, 1000);
                for (const QString& sql : c.statements)
                    SqliteSupport::exec(db, sql);
                sqlite3_close(db);
            }
        }
        const QByteArray before = contentsOf(file);
        testMessages().clear();

        EXPECT_FALSE(DBConnect(file, QString(), c.readOnly));
        EXPECT_FALSE(DBIsConnected());
        ASSERT_EQ(1u, testMessages().records().size());
        const QString text = testMessages().lastBox().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("DB 연결 실패\r\n이 파일은 이 프로그램의 자료 파일이 아니어서 "
                                                   "열 수 없습니다.\r\n파일) ")
                                    + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_EQ(before, contentsOf(file));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    }
}

// Opening waits for another PC's lock as long as the connection time-out (not the statements' short
// busy time-out) allows; the statements afterwards wait their own time-out only.
// Something other than a database file under the file's name (another program's or a careless hand's in
// the shared folder) is told at once in the connection's box, naming the file and what stands there: before,
// a pipe held the start up for ever (its opening, or its first read, waits for a writer), and a folder or a
// link to a device or to nothing was told in the engine's words ("disk I/O error", "unable to open database
// file", "Unrecognized database format"), naming nothing. A report's read-only connection too; and a pipe put
// there after the name was looked at is refused by the open itself.
TEST_F(ConnectionTest, WhatStandsUnderTheDatabaseFilesNameIsToldAtOnce)
{
    using namespace std::chrono_literals;
    const QString file = path("DBS/dbMain.mdb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    struct Case {
        const char* name;
        /// Makes it under the name; false when the system refused.
        bool (*make)(const QByteArray& name);
        /// Whether a pipe is renamed over the name after the start looked there, before the engine opens it.
        bool pipeSwappedIn;
        const char* told;
    };
    const Case cases[] = {
        {"a pipe", [](const QByteArray& name) { return ::mkfifo(name.constData(), 0666) == 0; }, false,
         "같은 이름의 파이프가 있습니다."},
        {"a folder", [](const QByteArray& name) { return ::mkdir(name.constData(), 0777) == 0; }, false,
         "같은 이름의 폴더가 있습니다."},
        {"a link to /dev/null", [](const QByteArray& name) { return ::symlink("/dev/null", name.constData()) == 0; }, false,
         "같은 이름의 링크가 장치 파일을 가리킵니다."},
        {"a link to /dev/zero", [](const QByteArray& name) { return ::symlink("/dev/zero", name.constData()) == 0; }, false,
         "같은 이름의 링크가 장치 파일을 가리킵니다."},
        {"a link to nothing",
         [](const QByteArray& name) { return ::symlink((name + ".nowhere").constData(), name.constData()) == 0; }, false,
         "같은 이름의 링크가 있으나 그 링크가 가리키는 파일이 없습니다."},
        {"the file, and a pipe put in its place after the look",
         [](const QByteArray& name) {
             CreateNewDatabase(QFile::decodeName(name), QString());
             return QFileInfo(QFile::decodeName(name)).isFile();
         },
         true, "같은 이름의 파이프가 있습니다."},
    };
    for (const Case& c : cases) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readOnly ? ", read-only" : ""));
            const QByteArray name = QFile::encodeName(file);
            ASSERT_TRUE(c.make(name));
            {
                std::optional<PipeSwappedIn> swapped;
                if (c.pipeSwappedIn)
                    swapped.emplace(file);
                // A case whose open or read waits on the pipe fails after a while rather than hanging.
                const PipeUnblocker unblocker(file, 5s);
                testMessages().clear();
                EXPECT_FALSE(DBConnect(file, QString(), readOnly));
                EXPECT_FALSE(unblocker.hung()) << "the start waited on the pipe";
                if (swapped) {
                    EXPECT_TRUE(swapped->swapped());
                }
                ASSERT_EQ(1u, testMessages().records().size());
                const QString text = testMessages().lastBox().text;
                EXPECT_TRUE(text.startsWith(QStringLiteral("DB 연결 실패\r\n자료 파일"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
                EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
            }
            if (::unlink(name.constData()) != 0)
                ::rmdir(name.constData());
            QFile::remove(file + QStringLiteral("-journal"));
        }
    }
    // Once the file itself is there, the start goes on.
    ASSERT_NO_THROW(CreateNewDatabase(file, QString()));
    EXPECT_TRUE(DBConnect(file, QString()));
}

// A database file under a lease (as a file server holds one, Samba or an NFS server, on a file of its own
// disk that a client has open): the open, which otherwise never waits, waits for the lease's holder to let
// go of it, as it did before, and the file opens for saving, not read-only.
TEST_F(ConnectionTest, AFileUnderALeaseOpensForSavingOnceItsHolderLetsGo)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    static int s_leased = -1;
    const QByteArray name = QFile::encodeName(path("plain.mdb"));
    const ProcessHoldingLocks server(
        [&] {
            s_leased = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct sigaction letGo {};
            letGo.sa_handler = [](int) { ::fcntl(s_leased, F_SETLEASE, F_UNLCK); };
            return s_leased >= 0 && ::sigaction(SIGIO, &letGo, nullptr) == 0 && ::fcntl(s_leased, F_SETLEASE, F_RDLCK) == 0;
        },
        [] { ::pause(); });
    ASSERT_TRUE(server.locked());
    ASSERT_TRUE(DBConnect(path("plain.mdb"), QString()));
    EXPECT_NO_THROW(DBExecute(QStringLiteral("INSERT INTO options (optname, optvalue) VALUES ('leased', 'saved')"), {},
                              DBExecOption::Raise | DBExecOption::NoMessage));
}

TEST_F(ConnectionTest, OpeningWaitsForAnotherPcUpToTheConnectionTimeOut)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    SetDBBusyTimeout(10);
    OtherPc other(path("plain.mdb"));
    other.exec("BEGIN EXCLUSIVE");  // another PC in the middle of a save

    SetDBConnectTimeout(30);
    EXPECT_FALSE(DBConnect(path("plain.mdb"), QString()));
    EXPECT_TRUE(
        testMessages().lastBox().text.startsWith(QStringLiteral("DB 연결 실패\r\n다른 프로그램이 자료 파일을 잠그고 있어")))
        << testMessages().lastBox().text.toStdString();

    testMessages().clear();
    SetDBConnectTimeout(10000);
    auto opening = std::async(std::launch::async, [this] { return DBConnect(path("plain.mdb"), QString()); });
    // Longer than the statements' busy time-out: a connection that waited only that long has failed.
    QTest::qWait(80);
    other.exec("COMMIT");
    EXPECT_TRUE(opening.get());
    EXPECT_TRUE(testMessages().records().empty());

    other.exec("BEGIN EXCLUSIVE");
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(-1, [] {
        Recordset rs;
        return DBOpenRecordset(rs, QStringLiteral("SELECT * FROM options"));
    }());
    EXPECT_LT(waited.elapsed(), 5000) << "a statement waits the busy time-out, not the connection's";
    EXPECT_EQ(QStringLiteral("MDB 오류"), testMessages().lastBox().title);
    other.exec("ROLLBACK");
}

// What keeps a start from the database file is told in the connection's box in the user's words, naming
// the file, and without the engine's number, which tells the clerk nothing more: before, the clerk read
// "database is locked", "unable to open database file" or "file is not a database", which named no file and
// said nothing of what to do.
TEST_F(ConnectionTest, WhatKeepsAStartFromTheFileIsToldNamingTheFile)
{
    const QString file = path("plain.mdb");
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_NO_THROW(CreateNewDatabase(file, QString()));
    std::optional<OtherPc> other;
    bool droppedUser = false;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        long number;
        /// The file the box names, and what it says happened.
        QString named;
        const char* told;
    };
    const Case cases[] = {
        {"another program holds the file locked",
         [&] {
             other.emplace(file);
             other->exec("BEGIN EXCLUSIVE");
             SetDBConnectTimeout(30);
         },
         [&] {
             other->exec("ROLLBACK");
             other.reset();
         },
         DBError::kLocked, file, "다른 프로그램이 자료 파일을 잠그고 있어"},
        {"the journal beside it cannot be opened",
         [&] {
             QFile left(journal);
             ASSERT_TRUE(left.open(QIODevice::WriteOnly));
             ASSERT_EQ(512, left.write(QByteArray(512, '\1')));
             left.close();
             // The clerk's user may read and write the folder and the file, not the journal (a test run as root,
             // which ignores permissions, opens files as an unprivileged user meanwhile).
             ASSERT_EQ(0, ::chmod(QFile::encodeName(folder.path()).constData(), 0777));
             ASSERT_EQ(0, ::chmod(QFile::encodeName(file).constData(), 0666));
             ASSERT_EQ(0, ::chmod(QFile::encodeName(journal).constData(), 0));
             if (::geteuid() == 0) {
                 ::setfsuid(65534);
                 droppedUser = true;
             }
         },
         [&] {
             if (droppedUser)
                 ::setfsuid(0);
             ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
             QFile::remove(journal);
         },
         DBError::kFail, journal, "자료 파일의 저널(저장하는 동안 쓰는 작업 파일)을 열 수 없어"},
        {"another file was put in its place",
         [&] {
             ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".kept")));
             QFile junk(file);
             ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
             ASSERT_EQ(8192, junk.write(QByteArray(8192, 'x')));
         },
         [&] {
             QFile::remove(file);
             QFile::rename(file + QStringLiteral(".kept"), file);
         },
         DBError::kFail, file, "이 파일은 이 프로그램의 자료 파일이 아니어서"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        testMessages().clear();
        const bool connected = DBConnect(file, QString());
        c.undo();
        EXPECT_FALSE(connected);
        ASSERT_EQ(1u, testMessages().records().size());
        const QString text = testMessages().lastBox().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("DB 연결 실패\r\n") + QString::fromUtf8(c.told))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::number(c.number))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(c.named) + QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
        SetDBConnectTimeout(30000);
        EXPECT_TRUE(DBConnect(file, QString())) << "once it is undone";
        DBTerminate();
    }
}

TEST_F(ConnectionTest, PasswordComesFromConfiguration)
{
    EXPECT_EQ(QString(), ConfiguredDBPassword());
    SaveSetting(g_sAppTitle, QStringLiteral("config"), QStringLiteral("dbpassword"), QStringLiteral("from-settings"));
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), ConfiguredDBPassword()));
    EXPECT_TRUE(DBConnect(path("secret.mdb"), ConfiguredDBPassword()));
    DBTerminate();
    EXPECT_FALSE(DBConnect(path("secret.mdb"), QString()));
}

TEST_F(ConnectionTest, EncryptedFileHoldsNoPlainText)
{
    const BoundStatement firstRow{QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                                  {QStringLiteral("first-row"), QStringLiteral("first-value")}};
    ASSERT_NO_THROW(CreateNewDatabase(path("secret.mdb"), QStringLiteral("pw"), {firstRow}));
    QFile file(path("secret.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("local_user"));
    EXPECT_FALSE(bytes.contains("first-value"));
}

TEST_F(ConnectionTest, TerminateTwiceAndServicesWithoutConnection)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("plain.mdb"), QString()));
    DBTerminate();
    DBTerminate();
    EXPECT_FALSE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());

    try {
        DBGetValue(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "DBGetValue without a connection must throw";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kNoConnection, error.number());
    }
    EXPECT_THROW(DBGetCount(QStringLiteral("options")), AppError);
    EXPECT_THROW(DBGetIdentity(), AppError);
    EXPECT_EQ(0, DBExecute(QStringLiteral("DELETE FROM options")));
    EXPECT_EQ(QStringLiteral("Error 91: Object variable or With block variable not set"), testMessages().lastBox().text);
}

TEST_F(ConnectionTest, ReadOnlyConnectionRefusesWritesWithItsOwnMessage)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    ASSERT_NO_THROW(CreateNewDatabase(path("plain.mdb"), QString()));
    ASSERT_TRUE(DBConnect(path("plain.mdb"), QString(), true, false));
    EXPECT_TRUE(g_bDBReadOnly);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("options")));
    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE options SET optvalue = ?"), {QStringLiteral("9")}));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다."), box.text);
    EXPECT_EQ(QStringLiteral("장비자재관리"), box.title);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(QString::number(kCurrentDbVersion), DBGetValue(QStringLiteral("SELECT optvalue FROM options")).toString());
}

// The database file replaced under the running program (another program renamed a file over it, or moved
// it away): the engine refuses every write to the file it opened, and the save says so in Korean, naming the
// file, with what to do, both to a window's save and to a statement's own write; nothing reaches either file.
// The box shows the program's own text alone, without the engine's number before it.
TEST_F(ConnectionTest, ASaveAfterTheFileWasReplacedUnderTheProgramSaysWhatHappenedAndWhatToDo)
{
    const QString expected =
        QStringLiteral("프로그램이 자료 파일을 연 뒤에 다른 프로그램이 그 파일을 옮기거나 다른 파일로 바꾸어 "
                       "저장하지 못했습니다. 아무것도 저장하지 않았습니다.\r\n파일) ")
        + QDir::toNativeSeparators(path("main.mdb"))
        + QStringLiteral("\r\n이유) 프로그램이 연 파일이 이제 그 이름에 없습니다. 그 파일에 저장하면 저장한 것이 자료 파일에 "
                         "남지 않습니다.\r\n프로그램을 닫고 다시 시작한 뒤 다시 저장하십시오.");
    g_sAppTitle = QStringLiteral("장비자재관리");
    ASSERT_NO_THROW(CreateNewDatabase(path("main.mdb"), QString()));
    ASSERT_TRUE(QFile::copy(path("main.mdb"), path("restored.mdb")));
    ASSERT_TRUE(DBConnect(path("main.mdb"), QString(), false, false));
    ASSERT_EQ(0, ::rename(QFile::encodeName(path("restored.mdb")).constData(), QFile::encodeName(path("main.mdb")).constData()));

    EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE options SET optvalue = ?"), {QStringLiteral("9")}));
    EXPECT_EQ(expected, testMessages().lastBox().text);
    try {
        DBTransaction transaction;
        DBExecute(QStringLiteral("UPDATE options SET optvalue = ?"), {QStringLiteral("9")},
                  DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
        ADD_FAILURE() << "the save went through";
    } catch (const AppError& error) {
        EXPECT_EQ(DBError::kFail, error.number());
        EXPECT_EQ(expected, error.description());
    }
    DBTerminate();
    ASSERT_TRUE(DBConnect(path("main.mdb"), QString(), true, false));
    EXPECT_EQ(QString::number(kCurrentDbVersion), DBGetValue(QStringLiteral("SELECT optvalue FROM options")).toString());
}

// A save that the file or its folder refuses (the folder that another program put in place of the database
// folder, or a file, that this PC's user may not write) says which and what to do in Korean, that text alone
// in the box (no engine number before it); before, the clerk read the engine's "attempt to write a readonly
// database". Nothing is saved.
TEST_F(ConnectionTest, ASaveTheFileOrItsFolderRefusesSaysWhichAndWhatToDo)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    const QString dbs = path("DBS");
    const QString file = dbs + QStringLiteral("/dbMain.mdb");
    ASSERT_TRUE(QDir().mkpath(dbs));
    ASSERT_NO_THROW(CreateNewDatabase(file, QString()));
    // The clerk's user may write the folders and the file until a case says otherwise (a test run as root,
    // which ignores permissions, saves as an unprivileged user meanwhile).
    ASSERT_EQ(0, ::chmod(QFile::encodeName(folder.path()).constData(), 0777));
    const struct {
        const char* name;
        /// What refuses, and is named: the folder once the program has started, or the file at its start.
        QString named;
        const char* told;
    } cases[] = {
        {"the folder cannot be written after the start", dbs,
         "자료 파일이 있는 폴더에 쓸 수 없어 저장하지 못했습니다. 아무것도 저장하지 않았습니다."},
        {"the file cannot be written at the start", file,
         "자료 파일에 쓸 수 없어 저장하지 못했습니다. 아무것도 저장하지 않았습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool folderRefuses = c.named == dbs;
        ASSERT_EQ(0, ::chmod(QFile::encodeName(dbs).constData(), 0777));
        ASSERT_EQ(0, ::chmod(QFile::encodeName(file).constData(), folderRefuses ? 0666 : 0444));
        const bool dropUser = ::geteuid() == 0;
        if (dropUser)
            ::setfsuid(65534);
        ASSERT_TRUE(DBConnect(file, QString()));
        const QString before = DBGetValue(QStringLiteral("SELECT optvalue FROM options")).toString();
        const auto folderMode = [&](int mode) {
            if (dropUser)
                ::setfsuid(0);
            ::chmod(QFile::encodeName(dbs).constData(), mode_t(mode));
            if (dropUser)
                ::setfsuid(65534);
        };
        if (folderRefuses)
            folderMode(0555);
        testMessages().clear();
        EXPECT_EQ(0, DBExecute(QStringLiteral("UPDATE options SET optvalue = ?"), {QStringLiteral("9")}));
        const QString text = testMessages().lastBox().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.told) + QStringLiteral("\r\n파일) ") + QDir::toNativeSeparators(c.named)
                                    + QStringLiteral("\r\n")))
            << text.toStdString();
        folderMode(0777);
        if (dropUser)
            ::setfsuid(0);
        EXPECT_EQ(before, DBGetValue(QStringLiteral("SELECT optvalue FROM options")).toString()) << "saved";
        DBTerminate();
    }
    ::chmod(QFile::encodeName(file).constData(), 0666);
}

// An older copy of the file put over the one the program opened (lacking a table this build made): the
// program's connection goes on with the file it opened, but a report's connections beside it would open the
// copy, and fail on the table it lacks in the engine's words ("no such table: ...") until the program starts
// again. They are refused as the saves are, naming the file: the file was replaced, start again.
TEST_F(ConnectionTest, AReadBesideTheProgramsConnectionAfterTheFileWasReplacedSaysWhatHappenedAndWhatToDo)
{
    const QString expected =
        QStringLiteral("프로그램이 자료 파일을 연 뒤에 다른 프로그램이 그 파일을 옮기거나 다른 파일로 바꾸어 "
                       "자료를 읽지 못했습니다.\r\n파일) ")
        + QDir::toNativeSeparators(path("main.mdb"))
        + QStringLiteral("\r\n이유) 프로그램이 연 파일이 이제 그 이름에 없습니다. 그 이름으로 읽으면 프로그램이 연 파일이 "
                         "아닌 다른 파일을 읽게 됩니다.\r\n프로그램을 닫고 다시 시작한 뒤 다시 하십시오.");
    ASSERT_NO_THROW(CreateNewDatabase(path("main.mdb"), QString()));
    ASSERT_TRUE(QFile::copy(path("main.mdb"), path("older.mdb")));
    sqlite3* older = SqliteSupport::openConnection(path("older.mdb"), QString(), false, false, 1000);
    SqliteSupport::exec(older, QStringLiteral("DROP TABLE goods_change"));
    sqlite3_close(older);
    ASSERT_TRUE(DBConnect(path("main.mdb"), QString(), false, false));
    const auto readBeside = [] {
        try {
            DBReadConnection connection;
            connection.queryRows(QStringLiteral("SELECT COUNT(*) FROM goods_change"), {}, [](const QueryRow&) {});
            return QString();
        } catch (const AppError& error) {
            return error.description();
        }
    };
    ASSERT_EQ(0, ::rename(QFile::encodeName(path("older.mdb")).constData(), QFile::encodeName(path("main.mdb")).constData()));

    EXPECT_EQ(expected, readBeside());
    try {
        DBReadConnection::take(2);
        ADD_FAILURE() << "connections were taken";
    } catch (const AppError& error) {
        EXPECT_EQ(expected, error.description());
    }
    EXPECT_EQ(0, DBGetValue(QStringLiteral("SELECT COUNT(*) FROM goods_change")).toInt()) << "the program's own connection";
}

// Another PC's save stopped half way (its journal beside the file, the file half written) is found first by a
// report's connection, which only reads and cannot undo it: the read says so in Korean, naming the file;
// before, the clerk read the engine's "attempt to write a readonly database". The program's own connection
// undoes the save at its next read, and the reads go on.
TEST_F(ConnectionTest, AReadThatFindsASaveLeftUnfinishedSaysSo)
{
    ASSERT_NO_THROW(CreateNewDatabase(path("main.mdb"), QString()));
    const QString file = path("copy.mdb");
    {
        // The file and its journal as a save left them half way: copied while the save holds them.
        sqlite3* db = SqliteSupport::openConnection(path("main.mdb"), QString(), false, false, 1000);
        SqliteSupport::exec(db, QStringLiteral("CREATE TABLE big (x BLOB)"));
        SqliteSupport::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                               "INSERT INTO big SELECT randomblob(1000) FROM n"));
        SqliteSupport::exec(db, QStringLiteral("PRAGMA cache_size = 5"));
        SqliteSupport::exec(db, QStringLiteral("BEGIN"));
        SqliteSupport::exec(db, QStringLiteral("UPDATE big SET x = randomblob(1000)"));
        ASSERT_TRUE(QFile::copy(path("main.mdb"), file));
        ASSERT_TRUE(QFile::copy(path("main.mdb-journal"), file + QStringLiteral(".journal")));
        SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
        sqlite3_close(db);
    }
    ASSERT_TRUE(DBConnect(file, QString()));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".journal"), file + QStringLiteral("-journal")));
    const auto readBeside = [] {
        try {
            DBReadConnection connection;
            connection.queryRows(QStringLiteral("SELECT COUNT(*) FROM big"), {}, [](const QueryRow&) {});
            return QString();
        } catch (const AppError& error) {
            return error.description();
        }
    };
    const QString told = readBeside();
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("자료 파일에 끝나지 않은 저장이 남아 있어 자료를 읽지 못했습니다. 바뀐 것은 없습니다."
                                       "\r\n파일) ")
                        + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")))
        << told.toStdString();
    EXPECT_EQ(500, DBGetValue(QStringLiteral("SELECT COUNT(*) FROM big")).toInt());
    EXPECT_EQ(QString(), readBeside());
}

}  // namespace
