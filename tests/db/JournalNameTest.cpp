// What stands under the name of the database file's rollback journal in the shared folder, where it is no
// journal the engine wrote (a pipe, a folder, a link): before, a pipe there hung every PC (the engine's look
// for an unfinished journal, which every read begins with, opened it and waited for a writer for ever), and
// a folder or a link made every start and save fail with the engine's words, "unable to open database file"
// or "disk I/O error", naming nothing. Now the start, a read and a save are refused at once, in the user's
// words, naming the journal's file and what stands there (the start's box without the engine's number, which
// tells the clerk nothing more); once it is gone, all goes on as before.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/JournalInTheWay.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace std::chrono_literals;

class JournalNameTest : public DbFixture {
protected:
    QString journal() const { return dbPath() + QStringLiteral("-journal"); }

    /// Whether a text tells the user of what stands under the journal's name, and where.
    static testing::AssertionResult tells(const QString& text, const InTheJournalsPlace& thing, const QString& journal)
    {
        if (text.contains(QDir::toNativeSeparators(journal)) && text.contains(QString::fromUtf8(thing.told)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "told: " << text.toStdString();
    }

    /// A save of one row; what it was refused with, or empty when saved.
    static QString save()
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }
    /// A read; what it was refused with, or empty when it read.
    static QString read()
    {
        try {
            DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }
};

TEST_F(JournalNameTest, WhatStandsUnderTheJournalsNameIsToldAtOnceAtAReadASaveAndAStart)
{
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    int saved = 0;
    for (const InTheJournalsPlace& thing : kInTheJournalsPlace) {
        SCOPED_TRACE(thing.name);
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        ASSERT_TRUE(thing.make(QFile::encodeName(journal())));
        {
            // A case whose read waits on the pipe fails after a while rather than hanging.
            const PipeUnblocker unblocker(journal(), 5s);
            const QString readRefused = read();
            EXPECT_TRUE(tells(readRefused, thing, journal())) << "a read";
            const QString saveRefused = save();
            EXPECT_TRUE(tells(saveRefused, thing, journal())) << "a save";
            DBTerminate();
            testMessages().clear();
            EXPECT_FALSE(DBConnect(dbPath(), QString(), false, false));
            ASSERT_EQ(1u, testMessages().records().size());
            EXPECT_TRUE(tells(testMessages().lastBox().text, thing, journal())) << "a start";
            EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("DB 연결 실패\r\n자료 파일의 저널")))
                << "a start's box shows the engine's number: " << testMessages().lastBox().text.toStdString();
            EXPECT_FALSE(unblocker.hung()) << "the program waited on the pipe";
        }
        clearJournalsPlace(journal());
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        EXPECT_EQ(QString(), save());
        ++saved;
        EXPECT_EQ(QString(), read());
    }
    EXPECT_EQ(saved, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt());
}

// A pipe that another program renames over the journal's name after the layer looked there and before the
// engine opens it is refused at the open, at once: before, a start or a read whose look found a journal
// there opened the pipe and waited for a writer for ever, and a save wrote its journal into the pipe.
TEST_F(JournalNameTest, APipeSwappedUnderTheJournalsNameBeforeItIsOpenedIsRefusedAtOnce)
{
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    // A start's or a read's look opens a journal it finds (one left with nothing to play back here); a save
    // opens the journal it writes.
    enum class Moment { Start, Read, Save };
    const struct {
        const char* name;
        Moment moment;
        bool journalLeft;
    } cases[] = {
        {"a start", Moment::Start, true},
        {"a read", Moment::Read, true},
        {"a save", Moment::Save, false},
    };
    const InTheJournalsPlace& pipe = kInTheJournalsPlace[0];
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        if (c.journalLeft) {
            QFile left(journal());
            ASSERT_TRUE(left.open(QIODevice::WriteOnly));
            ASSERT_EQ(512, left.write(QByteArray(512, '\0')));
        }
        {
            const PipeSwappedIn swapped(journal());
            ASSERT_TRUE(swapped.made());
            // A case whose open waits on the pipe fails after a while rather than hanging.
            const PipeUnblocker unblocker(journal(), 5s);
            QString refused;
            switch (c.moment) {
            case Moment::Start:
                DBTerminate();
                testMessages().clear();
                if (!DBConnect(dbPath(), QString(), false, false))
                    refused = testMessages().lastBox().text;
                break;
            case Moment::Read: refused = read(); break;
            case Moment::Save: refused = save(); break;
            }
            EXPECT_FALSE(unblocker.hung()) << "the open waited on the pipe";
            EXPECT_TRUE(swapped.swapped());
            EXPECT_TRUE(tells(refused, pipe, journal()));
        }
        DBTerminate();
        clearJournalsPlace(journal());
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        EXPECT_EQ(QString(), save());
        ++saved;
    }
    EXPECT_EQ(saved, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt());
}

// A pipe and a file that another program renames over the journal's name in turn, again and again, never
// hold up a start: whichever the engine meets at its look and at its open, a start goes on, or is refused
// at once naming the pipe, even where the file stands there again by the time the user is told. Before, a
// start that found the file at its look and the pipe at its open waited for a writer for ever.
TEST_F(JournalNameTest, APipeAndAFileRenamedInTurnOverTheJournalsNameNeverHoldUpAStart)
{
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    const QByteArray name = QFile::encodeName(journal());
    // The pipe keeps a name of its own beside the journal's, from where a start held up on it is let go;
    // each turn renames a new link to it, or a new file, over the journal's name, which is never empty.
    const QByteArray pipeAside = name + ".pipe";
    const QByteArray pipeLink = name + ".link";
    const QByteArray fileAside = name + ".file";
    ASSERT_EQ(0, ::mkfifo(pipeAside.constData(), 0666));
    std::atomic<bool> done{false};
    std::thread renaming([&] {
        while (!done) {
            if (::link(pipeAside.constData(), pipeLink.constData()) == 0)
                ::rename(pipeLink.constData(), name.constData());
            QFile file(QFile::decodeName(fileAside));
            if (file.open(QIODevice::WriteOnly) && file.write(QByteArray(512, '\0')) == 512) {
                file.close();
                ::rename(fileAside.constData(), name.constData());
            }
        }
    });
    const InTheJournalsPlace& pipe = kInTheJournalsPlace[0];
    int starts = 0;
    int refused = 0;
    int hung = 0;
    int toldOtherwise = 0;
    QString firstToldOtherwise;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 2000) {
        const PipeUnblocker unblocker(QFile::decodeName(pipeAside), 1s);
        DBTerminate();
        testMessages().clear();
        ++starts;
        if (!DBConnect(dbPath(), QString(), false, false)) {
            ++refused;
            const QString text = testMessages().lastBox().text;
            if (!tells(text, pipe, journal()) && toldOtherwise++ == 0)
                firstToldOtherwise = text;
        }
        if (unblocker.hung())
            ++hung;
    }
    done = true;
    renaming.join();
    EXPECT_EQ(0, hung) << "starts that waited on the pipe, of " << starts;
    EXPECT_EQ(0, toldOtherwise) << "of " << refused << " starts refused, of " << starts
                                << "; the first told: " << firstToldOtherwise.toStdString();
    DBTerminate();
    clearJournalsPlace(journal());
    ::unlink(pipeAside.constData());
    ::unlink(pipeLink.constData());
    ::unlink(fileAside.constData());
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    EXPECT_EQ(QString(), save());
}

}  // namespace
