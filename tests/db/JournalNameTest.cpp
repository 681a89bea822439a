// What stands under the name of the database file's rollback journal in the shared folder, where it is no
// journal the engine wrote (a pipe, a folder, a link): before, a pipe there hung every PC (the engine's look
// for an unfinished journal, which every read begins with, opened it and waited for a writer for ever), and
// a folder or a link made every start and save fail with the engine's words, "unable to open database file"
// or "disk I/O error", naming nothing. Now the start, a read and a save are refused at once, in the user's
// words, naming the journal's file and what stands there; once it is gone, all goes on as before.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
