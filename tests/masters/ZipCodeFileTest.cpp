// The zip-code file as other programs and PCs may leave it in the shared folder: a file that changed
// since it was checked is checked again before it is read; every opening and search is bounded in time
// and memory, its wait served and offered to be stopped; no index of the file changes what a search
// finds; a refusal says why in one short Korean line; an update into a folder that cannot be written
// says so.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "db/SideDatabase.h"
#include "db/modMDB_Func.h"
#include "masters/repo/PostRepo.h"
#include "masters/windows/ZipCodeConnection.h"
#include "masters/windows/frmZipcode.h"
#include "ui/DialogService.h"
#include "ui/PolledWait.h"
#include "ui/ZipCodeLookup.h"
#include "ui/ZipCodeWindow.h"
#include "support/JournalInTheWay.h"
#include "support/LockingProcess.h"
#include "support/MemoryLimitedChild.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/UnwritableFolder.h"
#include "support/WaitWindowCanceller.h"
#include "support/builders/PostDatabaseBuilder.h"

namespace {

const QString kNotFound = QStringLiteral("해당 주소를 찾을 수 없습니다.");
const QString kRefused = QStringLiteral("우편번호 DB 파일을 사용할 수 없습니다.\r\n");
const QString kPostTable = QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT, BUNJI TEXT)");

/// Post as a view that gives rows without end, each with the town the expression makes of i, in the
/// order the tail gives.
QString endlessView(const QString& town, const QString& tail = {})
{
    return QStringLiteral("CREATE VIEW Post AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                          "SELECT printf('%06d', i % 1000000) AS ZIPCODE, '서울' AS SIDO, '강남구' AS GUGUN, ")
           + town + QStringLiteral(" AS DONG, '' AS BUNJI FROM n") + tail;
}

/// Runs statements on a file through the engine without the program's guards, as another maker's tool
/// could: it may write the schema itself.
void runUnguarded(const QString& path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK,
              sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
    for (const QString& sql : statements) {
        char* error = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error))
            << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

/// The file's number on the disk: a file rewritten in place keeps it.
ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

/// The reason in a refusal of the zip-code file: the part between the path and the advice.
QString reasonIn(const QString& box)
{
    return box.split(QStringLiteral("\r\n\r\n")).value(1);
}

class ZipCodeFileTest : public testing::Test {
protected:
    void SetUp() override { RegisterZipCodeWindow(); }
    void TearDown() override
    {
        ZipCodeWindowFactory::set({});
        ZipCodeConnection::setTimeLimitMilliseconds(ZipCodeConnection::kDefaultTimeLimitMs);
        PolledWait::setWindowDelayMilliseconds(400);
        PostRepo::setBounds({});
        SetDBBusyTimeout(3000);
    }

    QString dbFile() const { return folder.filePath(QStringLiteral("DBS/dbPost.mdb")); }
    /// A sound file of one row, code "06234" in 역삼동.
    void writeOneRow(const QString& code = QStringLiteral("06234")) const
    {
        PostDatabaseBuilder()
            .row(code, QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼동"))
            .write(dbFile());
    }
    /// A program just started, on the file as it is: its first lookup opens the file.
    void restart()
    {
        RegisterZipCodeWindow();
        testMessages().clear();
    }
    bool lookup(const QString& keyword)
    {
        zip = address = QString();
        return FindZipCode(keyword, zip, address);
    }
    /// Expects the boxes of a lookup that refused the file: the refusal, with its reason, then nothing
    /// found.
    void expectRefused(const char* reason) const
    {
        const QStringList boxes = testMessages().boxTexts();
        ASSERT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes[0].startsWith(kRefused + QDir::toNativeSeparators(dbFile()))) << boxes[0].toStdString();
        EXPECT_TRUE(reasonIn(boxes[0]).contains(QString::fromUtf8(reason))) << boxes[0].toStdString();
        EXPECT_EQ(kNotFound, boxes[1]);
    }

    TestProgramFolder folder;
    QString zip;
    QString address;
};

// The connection stays open for the program's run and the file was checked only at the opening: after
// another program rewrote it in place (Post made an endless recursive view) the next lookup ran without
// end, and a file another PC's update put in its place was never read. A file that changed since it was
// checked is checked again before it is read.
TEST_F(ZipCodeFileTest, AFileThatChangedSinceItWasCheckedIsCheckedAgainBeforeItIsRead)
{
    const auto rewriteInPlace = [this](const QStringList& statements) {
        const ino_t before = inodeOf(dbFile());
        const std::unique_ptr<SideDatabase> writer = SideDatabase::open(dbFile(), false);
        for (const QString& sql : statements)
            writer->execute(sql);
        ASSERT_EQ(before, inodeOf(dbFile()));
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* reason;  // of the refusal; null: the new file serves
    };
    const Case cases[] = {
        {"Post made an endless recursive view in place",
         [&] {
             rewriteInPlace({QStringLiteral("DROP TABLE Post"), endlessView(QStringLiteral("'역삼동'"))});
         },
         "일반 표가 아닙니다"},
        {"a value far longer than any address written in place",
         [&] { rewriteInPlace({QStringLiteral("UPDATE Post SET DONG = DONG || hex(zeroblob(100000))")}); }, "너무 긴 값"},
        {"another file put in its place",
         [&] {
             const QString next = dbFile() + QStringLiteral(".next");
             PostDatabaseBuilder()
                 .row(QStringLiteral("06234"), QStringLiteral("서울"), QStringLiteral("강남구"), QStringLiteral("역삼2동"))
                 .write(next);
             ASSERT_EQ(0, ::rename(QFile::encodeName(next).constData(), QFile::encodeName(dbFile()).constData()));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dbFile());
        writeOneRow();
        restart();
        ASSERT_TRUE(lookup(QStringLiteral("06234")));
        c.change();
        const bool found = lookup(QStringLiteral("06234"));
        if (!c.reason) {
            EXPECT_TRUE(found);
            EXPECT_EQ(QStringLiteral("서울 강남구 역삼2동"), address);
            EXPECT_EQ(QStringList(), testMessages().boxTexts());
            continue;
        }
        EXPECT_FALSE(found);
        expectRefused(c.reason);
        // Lookups then go on as without a file.
        testMessages().clear();
        EXPECT_FALSE(lookup(QStringLiteral("06234")));
        EXPECT_EQ(kNotFound, testMessages().boxTexts().value(1));
    }
}

// Every opening and every search asks its wait, as the engine works, whether it may go on: one that runs
// past the time limit stops and the lookup finds nothing. It says that it took too long, and neither
// calls the file bad nor sends the user for a new one (a sound file on a busy PC or a slow network takes
// as long): the next lookup reads the file. (The limit of 0 stops each at the engine's first question,
// which a file of a few thousand rows always brings.)
TEST_F(ZipCodeFileTest, AnOpeningOrASearchThatRunsPastTheTimeLimitIsStoppedAndTheFileIsNotRefused)
{
    PostDatabaseBuilder::writeMadeBy(
        dbFile(), {kPostTable, QStringLiteral("INSERT INTO Post WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                              "FROM n WHERE i < 3000) SELECT printf('%06d', i), '서울', "
                                              "'강남구', '역삼동', '' FROM n")});
    struct Case {
        const char* what;
        bool openedFirst;
        const char* said;
    };
    const Case cases[] = {
        {"the check of the file at its opening", false, "우편번호 DB 파일을 확인하는 데 너무 오래 걸려 멈추었습니다. (0초 넘게)"},
        {"a search", true, "우편번호를 찾는 데 너무 오래 걸려 멈추었습니다. (0초 넘게)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ZipCodeConnection::setTimeLimitMilliseconds(ZipCodeConnection::kDefaultTimeLimitMs);
        if (c.openedFirst) {
            ASSERT_TRUE(lookup(QStringLiteral("000001")));
            testMessages().clear();
        }
        ZipCodeConnection::setTimeLimitMilliseconds(0);
        EXPECT_FALSE(lookup(QStringLiteral("000002")));
        const QStringList boxes = testMessages().boxTexts();
        ASSERT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.said) + QStringLiteral("\r\n") + QDir::toNativeSeparators(dbFile())))
            << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("사용할 수 없습니다"))) << "the file was called bad";
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("새 파일"))) << "a new file was advised";
        EXPECT_EQ(kNotFound, boxes[1]);

        testMessages().clear();
        ZipCodeConnection::setTimeLimitMilliseconds(ZipCodeConnection::kDefaultTimeLimitMs);
        EXPECT_TRUE(lookup(QStringLiteral("000002")));
        EXPECT_EQ(QStringLiteral("000-002"), zip);
        EXPECT_EQ(QStringList(), testMessages().boxTexts());
    }
}

// After one refused file the lookups stayed off for the rest of the run, even when a good file was back.
// A file that was refused, or missing, is left alone while it stays as it was, and checked again once it
// changed: put back by another PC's update (a new file renamed into its place) or written over in place.
TEST_F(ZipCodeFileTest, ARefusedOrMissingFileIsCheckedAgainOnceItChanged)
{
    const QString unusable = QStringLiteral("우편번호 DB를 열 수 없습니다.\r\n") + QDir::toNativeSeparators(dbFile());
    const QString missing = QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + QDir::toNativeSeparators(dbFile());
    // A good file larger than every bad one, so that one written over it in place changes its size too.
    const QString goodFile = folder.filePath(QStringLiteral("good.mdb"));
    PostDatabaseBuilder::writeMadeBy(
        goodFile, {kPostTable, QStringLiteral("INSERT INTO Post WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 399) SELECT printf('%06d', 10000 + i), '서울', '강남구', "
                                              "'역삼' || i || '동', '' FROM n")});
    QFile goodBytes(goodFile);
    ASSERT_TRUE(goodBytes.open(QIODevice::ReadOnly));
    const QByteArray goodContents = goodBytes.readAll();

    struct Bad {
        const char* what;
        std::function<void()> write;  // null: no file
        const char* firstBox;         // the start of what the first lookup says
        QString laterBox;             // what each later lookup says while the file stays
    };
    const Bad bads[] = {
        {"no file", nullptr, "우편번호 DB를 찾을 수 없습니다.", missing},
        {"an empty file",
         [&] {
             QFile f(dbFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         "우편번호 DB 파일을 사용할 수 없습니다.", unusable},
        {"Post an endless recursive view",
         [&] { PostDatabaseBuilder::writeMadeBy(dbFile(), {endlessView(QStringLiteral("'역삼동'"))}); },
         "우편번호 DB 파일을 사용할 수 없습니다.", unusable},
    };
    struct Back {
        const char* how;
        std::function<void()> put;
    };
    const Back backs[] = {
        {"renamed into its place",
         [&] {
             const QString next = dbFile() + QStringLiteral(".next");
             ASSERT_TRUE(QFile::copy(goodFile, next));
             ASSERT_EQ(0, ::rename(QFile::encodeName(next).constData(), QFile::encodeName(dbFile()).constData()));
         }},
        {"written over in place",
         [&] {
             QFile f(dbFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(goodContents.size(), f.write(goodContents));
         }},
    };
    for (const Bad& bad : bads) {
        for (const Back& back : backs) {
            SCOPED_TRACE(std::string(bad.what) + ", then a good file " + back.how);
            QDir(folder.filePath(QStringLiteral("DBS"))).removeRecursively();
            QDir().mkpath(folder.filePath(QStringLiteral("DBS")));
            if (bad.write)
                bad.write();
            restart();
            EXPECT_FALSE(lookup(QStringLiteral("010007")));
            EXPECT_TRUE(testMessages().boxTexts().value(0).startsWith(QString::fromUtf8(bad.firstBox)))
                << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
            // Left alone while it stays as it was.
            testMessages().clear();
            EXPECT_FALSE(lookup(QStringLiteral("010007")));
            EXPECT_EQ((QStringList{bad.laterBox, kNotFound}), testMessages().boxTexts());

            back.put();
            testMessages().clear();
            EXPECT_TRUE(lookup(QStringLiteral("010007")));
            EXPECT_EQ(QStringLiteral("서울 강남구 역삼7동"), address);
            EXPECT_EQ(QStringList(), testMessages().boxTexts());
        }
    }
}

// A sound file that another program holds locked (as one that writes it) cannot be read now: the lookup
// says so, without calling the file bad, and the next lookup reads it once it is let go, though the file
// itself did not change.
TEST_F(ZipCodeFileTest, AFileAnotherProgramHoldsIsSaidSoAndReadAtTheNextLookup)
{
    writeOneRow();
    restart();
    SetDBBusyTimeout(20);
    // The engine's lock bytes: a writer's exclusive lock on them keeps every reader out.
    auto writer = std::make_unique<LockingProcess>(dbFile(), F_WRLCK, 0x40000000, 512);
    ASSERT_TRUE(writer->locked());
    EXPECT_FALSE(lookup(QStringLiteral("06234")));
    EXPECT_EQ((QStringList{QStringLiteral("다른 프로그램이 우편번호 DB 파일을 쓰고 있어 지금은 읽을 수 없습니다.\r\n")
                               + QDir::toNativeSeparators(dbFile()) + QStringLiteral("\r\n\r\n잠시 뒤 다시 찾아 보세요."),
                           kNotFound}),
              testMessages().boxTexts());

    writer.reset();
    testMessages().clear();
    EXPECT_TRUE(lookup(QStringLiteral("06234")));
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
    SetDBBusyTimeout(3000);
}

// Something that is no journal under the name of the file's journal (a pipe, a folder, a link), at the opening
// or put there while the file is open: before, a pipe held the window past its limit (the engine's look for
// an unfinished journal waited for the pipe's writer), and the rest made the file look damaged. The lookup
// says at once what stands there and where; once it is gone, the next lookup reads the file, which did not
// change.
TEST_F(ZipCodeFileTest, WhatStandsUnderTheJournalsNameIsToldAtOnceAndTheLookupAfterItIsGoneReadsTheFile)
{
    using namespace std::chrono_literals;
    writeOneRow();
    const QString journal = dbFile() + QStringLiteral("-journal");
    const auto toldOf = [&journal](const InTheJournalsPlace& thing) {
        const QString box = testMessages().boxTexts().value(0);
        return box.contains(QDir::toNativeSeparators(journal)) && box.contains(QString::fromUtf8(thing.told));
    };
    for (const InTheJournalsPlace& thing : kInTheJournalsPlace) {
        for (const bool openBefore : {false, true}) {
            SCOPED_TRACE(std::string(thing.name) + (openBefore ? ", put there while the file is open" : ", at the opening"));
            restart();
            if (openBefore) {
                ASSERT_TRUE(lookup(QStringLiteral("06234")));
            }
            ASSERT_TRUE(thing.make(QFile::encodeName(journal)));
            testMessages().clear();
            {
                // A lookup that waits on the pipe fails after a while rather than hanging.
                const PipeUnblocker unblocker(journal, 5s);
                EXPECT_FALSE(lookup(QStringLiteral("06234")));
                EXPECT_FALSE(unblocker.hung()) << "the lookup waited on the pipe";
            }
            EXPECT_TRUE(toldOf(thing)) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
            clearJournalsPlace(journal);
            testMessages().clear();
            EXPECT_TRUE(lookup(QStringLiteral("06234")));
            EXPECT_EQ(QStringList(), testMessages().boxTexts());
        }
    }
}

// A planted file whose schema takes long to read (tens of thousands of views) held the window's thread
// without a word. The opening's wait shows the wait window, the window's events are served meanwhile,
// and its cancel ends the opening at once without a refusal; the next lookup tries the file again. The
// opening's time limit stays out of the way: however long a loaded machine takes to read the schema, the
// cancel ends the wait, not the limit.
TEST_F(ZipCodeFileTest, TheWaitOfALongOpeningIsServedAndItsCancelEndsIt)
{
    writeOneRow();
    runUnguarded(dbFile(),
                 {QStringLiteral("PRAGMA writable_schema = ON"),
                  QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) WITH RECURSIVE n(i) AS "
                                 "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT 'view', 'v' || i, "
                                 "'v' || i, 0, 'CREATE VIEW v' || i || ' AS SELECT 1' FROM n")});
    PolledWait::setWindowDelayMilliseconds(0);
    ZipCodeConnection::setTimeLimitMilliseconds(Readiness::kCeilingMs);
    WaitWindowCanceller canceller;
    EXPECT_FALSE(lookup(QStringLiteral("06234")));
    canceller.stop();
    EXPECT_TRUE(canceller.cancelled()) << "no wait window";
    EXPECT_GT(canceller.looks(), 0) << "the window's events were not served";
    EXPECT_EQ(QStringList{kNotFound}, testMessages().boxTexts());
    EXPECT_FALSE(WaitWindowCanceller::waitWindowShows()) << "the wait window stayed";

    testMessages().clear();
    EXPECT_TRUE(lookup(QStringLiteral("06234")));
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// A search of a file that gives rows without end (as a file changed in the middle of a read could) ran
// past 90 s and 4.67 GB. Whatever the file gives, a search ends within its bounds: no more rows and text
// than a file within the bounds holds (then the file is refused), no value longer than the engine's
// bound, and no longer than its wait lets it. Each search runs in a child whose memory is limited, on a
// connection no check has passed, with small bounds standing for the real ones.
TEST_F(ZipCodeFileTest, ASearchOfAFileThatGivesRowsWithoutEndStaysWithinItsBounds)
{
    PostRepo::Bounds small;
    small.mostRows = 1000;
    small.mostTextBytes = 64 << 10;
    PostRepo::setBounds(small);
    enum class Ends { Refused, Stopped, Failed };
    struct Case {
        const char* what;
        const char* town;
        const char* order;
        const char* keyword;
        qint64 waitMs;
        Ends ends;
    };
    const Case cases[] = {
        {"every row found", "'역삼동' || printf('%.500c', 'x')", "", "역삼", 60000, Ends::Refused},
        {"no row found", "'역삼동'", "", "1234567", 200, Ends::Stopped},
        {"a value longer than the engine's bound", "hex(zeroblob(600000))", "", "", 60000, Ends::Failed},
        // The engine's sort of the rows takes them all in before it gives the first: it spills to a
        // temporary file instead of growing in memory.
        {"the file's own sort of them", "'역삼동' || printf('%.500c', 'x')", " ORDER BY DONG", "역삼", 800, Ends::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dbFile());
        PostDatabaseBuilder::writeMadeBy(dbFile(), {endlessView(QString::fromUtf8(c.town), QString::fromLatin1(c.order))});
        const ChildEnd end = RunWithMemoryLimit(QString(), 16 << 20, [&] {
            // A search that ran away would never end: the child is ended then.
            ::alarm(90);
            QElapsedTimer clock;
            clock.start();
            bool stopped = false;
            const std::unique_ptr<SideDatabase> db = SideDatabase::open(dbFile(), true, [&] {
                stopped = clock.elapsed() >= c.waitMs;
                return !stopped;
            });
            try {
                PostRepo::search(db.get(), QString::fromUtf8(c.keyword));
            } catch (const PostRepo::Refusal&) {
                return c.ends == Ends::Refused;
            } catch (const AppError&) {
                return c.ends == (stopped ? Ends::Stopped : Ends::Failed);
            }
            return false;
        });
        EXPECT_EQ(ChildEnd::Passed, end);
    }
}

// An expression index on the code whose rows were made by another expression than the one it names (a
// file's schema written by hand) made a code search miss a row that is there. No index of the file is
// used.
TEST_F(ZipCodeFileTest, NoIndexOfTheFileChangesWhatASearchFinds)
{
    QDir().mkpath(folder.filePath(QStringLiteral("DBS")));
    runUnguarded(dbFile(),
                 {kPostTable,
                  QStringLiteral("INSERT INTO Post VALUES ('135-080', '서울', '강남구', '역삼동', ''), ('135081', '서울', "
                                 "'강남구', '역삼1동', '')"),
                  QStringLiteral("CREATE INDEX code ON Post (REPLACE(ZIPCODE, '-', 'x'))"),
                  QStringLiteral("PRAGMA writable_schema = ON"),
                  QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX code ON Post (REPLACE(ZIPCODE, ''-'', ''''))' "
                                 "WHERE name = 'code'")});
    EXPECT_TRUE(lookup(QStringLiteral("135080")));
    EXPECT_EQ(QStringLiteral("135-080"), zip);
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
}

// A refusal's reason once ran to a hundred lines ("Page N: never used") or came in the engine's English
// ("too many arguments on function MAX", "no such column"). Each is one short Korean line; the details go
// to the log. A file beyond the size bound is refused from its size alone, before any page of it is
// read: here what lies beyond the bound is damaged, which a read would have found.
TEST_F(ZipCodeFileTest, EachRefusalSaysWhyInOneShortKoreanLine)
{
    const QString oneRow =
        QStringLiteral("INSERT INTO Post (ZIPCODE, SIDO, GUGUN, DONG, BUNJI) VALUES ('06234', '서울', '강남구', '역삼동', '1')");
    const QStringList pagesDropped = {
        kPostTable, oneRow, QStringLiteral("CREATE TABLE filler (x)"),
        QStringLiteral("INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                       "i < 600) SELECT zeroblob(3000) FROM n"),
        QStringLiteral("DROP TABLE filler")};
    QStringList manyColumns;
    for (int i = 0; i < 130; ++i)
        manyColumns.append(QStringLiteral("c%1 TEXT").arg(i));
    struct Case {
        const char* what;
        QStringList statements;
        bool forgetFreePages;  // the header's list of free pages emptied: each such page is never used
        qint64 mostFileBytes;  // the bound in force; 0: the real one
        const char* reason;
    };
    const Case cases[] = {
        {"pages of the file used nowhere", pagesDropped, true, 0, "손상"},
        {"more columns than one call of a function takes",
         {QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, DONG TEXT, BUNJI TEXT, ")
              + manyColumns.join(QStringLiteral(", ")) + QLatin1Char(')'),
          oneRow},
         false,
         0,
         "열이 너무 많습니다"},
        {"a column a search reads missing",
         {QStringLiteral("CREATE TABLE Post (ZIPCODE TEXT, SIDO TEXT, GUGUN TEXT, BUNJI TEXT)"),
          QStringLiteral("INSERT INTO Post VALUES ('06234', '서울', '강남구', '1')")},
         false,
         0,
         "DONG 열이 없습니다"},
        {"a file beyond the size bound, damaged beyond it", pagesDropped, true, 1 << 20, "파일이 너무 큽니다"},
    };
    const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dbFile());
        PostDatabaseBuilder::writeMadeBy(dbFile(), c.statements);
        if (c.forgetFreePages) {
            QFile file(dbFile());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(32));
            file.write(QByteArray(8, '\0'));
        }
        PostRepo::Bounds bounds;
        if (c.mostFileBytes > 0)
            bounds.mostFileBytes = c.mostFileBytes;
        PostRepo::setBounds(bounds);
        restart();
        EXPECT_FALSE(lookup(QStringLiteral("06234")));
        expectRefused(c.reason);
        const QString reason = reasonIn(testMessages().boxTexts().value(0));
        EXPECT_FALSE(reason.contains(QLatin1Char('\n')) || reason.contains(QLatin1Char('\r'))) << reason.toStdString();
        EXPECT_LE(reason.size(), 60) << reason.toStdString();
        QString words = reason;
        for (const char* name : {"Post", "DONG", "MB"})
            words.remove(QLatin1String(name));
        EXPECT_FALSE(words.contains(englishWord)) << reason.toStdString();
    }
}

// An update into a "DBS" folder that cannot be written answered with a bare "실패": it says that no new
// file can be made there, and where.
TEST_F(ZipCodeFileTest, AnUpdateIntoAFolderThatCannotBeWrittenSaysWhy)
{
    writeOneRow();
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"),
                QUrl::fromLocalFile(folder.filePath(QStringLiteral("served"))).toString());
    const QString dbs = folder.filePath(QStringLiteral("DBS"));
    const UnwritableFolder unwritable(folder.path(), dbs);
    ASSERT_TRUE(unwritable.refusesFiles());
    DialogService::pushDriver([](QDialog& d) {
        testMessages().answer(vbYes);
        d.findChild<QPushButton*>(QStringLiteral("btnDBUpdate"))->click();
        d.reject();
    });
    lookup(QString());
    EXPECT_EQ(
        QStringLiteral(
            "우편번호 최신 업그레이드 실패하였습니다.\r\n\r\n우편번호 DB 폴더에 새 파일을 만들 수 없습니다. (쓰기 권한이 없거나 "
            "디스크가 가득 찼습니다.)\r\n")
            + QDir::toNativeSeparators(dbs),
        testMessages().boxTexts().value(1));
}

}  // namespace
