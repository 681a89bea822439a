// The end of a save's rollback journal, where another program (a sync, backup or antivirus tool) moves the
// journal away while the save goes on. Before, the engine deleted whatever stood under the journal's name
// as the save committed: the journal itself, once put back, was taken for a save left half done and the
// next start rolled the committed save back, without a word; and where nothing stood there, the save that
// was written was told as failed. Now the file the program wrote is ended wherever it is, and what stands
// under its name is left alone; a save killed before its end is still undone at the next start.
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/EngineJournals.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/JournalInTheWay.h"
#include "support/KilledWriter.h"

namespace {

using namespace std::chrono_literals;

class JournalEndTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    }

    /// A save of row n, `meanwhile` run once the save wrote its journal and before it commits; what it was
    /// refused with, or empty when saved.
    static QString save(int n, const std::function<void()>& meanwhile = {})
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (?)"), {n}, DBExecOption::Raise | DBExecOption::NoMessage);
            if (meanwhile)
                meanwhile();
            transaction.commit();
            return {};
        } catch (const AppError& error) {
            return error.description();
        }
    }
    /// The rows saved, as a new start of the program finds them.
    int savedAfterAStart()
    {
        DBTerminate();
        if (!DBConnect(dbPath(), QString(), false, false))
            return -1;
        return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt();
    }
    QByteArray journal() const { return QFile::encodeName(dbPath() + QStringLiteral("-journal")); }
};

TEST_F(JournalEndTest, AJournalMovedAwayDuringASaveUndoesNothingWhenItIsPutBack)
{
    const struct {
        const char* name;
        /// Whether the other program leaves an empty file under the journal's name while it holds the journal.
        bool emptyFileInItsPlace;
    } cases[] = {
        {"an empty file in its place", true},
        {"nothing in its place", false},
    };
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray aside = journal() + ".moved";
        const QString refused = save(saved + 1, [&] {
            ASSERT_EQ(0, ::rename(journal().constData(), aside.constData()));
            if (c.emptyFileInItsPlace) {
                const int fd = ::open(journal().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ::close(fd);
            }
        });
        EXPECT_EQ(QString(), refused);
        ++saved;
        EXPECT_EQ(saved, savedAfterAStart()) << "before the journal is put back";
        // The other program puts the journal back where it found it, over what stands there by then.
        ASSERT_EQ(0, ::rename(aside.constData(), journal().constData()));
        EXPECT_EQ(saved, savedAfterAStart()) << "after the journal was put back";
        EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
    }
    // Saves go on as before.
    EXPECT_EQ(QString(), save(saved + 1));
    EXPECT_EQ(saved + 1, savedAfterAStart());
}

/// The program's process that is killed at the end of a save's journal: it tells, and waits there.
std::function<void()> s_tellAtTheEnd;
void tellAndWait(const char*)
{
    s_tellAtTheEnd();
    for (;;)
        ::pause();
}

// A save killed as its journal is about to be ended (the database file holds the save's pages by then) is
// undone at the next start: the journal is ended only as the engine deletes it, never when it closes it.
TEST_F(JournalEndTest, ASaveKilledAtItsJournalsEndIsUndoneAtTheNextStart)
{
    EXPECT_EQ(QString(), save(1));
    DBTerminate();
    ASSERT_TRUE(KillWorkerAfter(dbPath(), 1, [](const std::function<void()>& tell) {
        s_tellAtTheEnd = tell;
        EngineJournals::beforeEndsForTests(tellAndWait);
        save(2);
    }));
    EXPECT_GT(QFile(QFile::decodeName(journal())).size(), 0) << "the killed save left its journal";
    EXPECT_EQ(1, savedAfterAStart());
    EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
    EXPECT_EQ(QString(), save(2));
    EXPECT_EQ(2, savedAfterAStart());
}

// The database's folder swapped with a pipe while a save holds the file's write lock (another program moves
// the folder away and makes a pipe under its name): the engine's open of the folder, to sync the new
// journal's name there, waited for a writer to the pipe for ever, and every other PC's save after it waited
// for the lock and failed. Now the save goes on at once and is kept once the folder is back.
TEST_F(JournalEndTest, ADatabaseFolderSwappedWithAPipeDuringASaveHoldsNothingUp)
{
    DBTerminate();
    const QString folderName = folder().filePath(QStringLiteral("shared"));
    const QByteArray shared = QFile::encodeName(folderName);
    const QByteArray aside = shared + ".moved";
    ASSERT_EQ(0, ::mkdir(shared.constData(), 0777));
    const QString file = folderName + QStringLiteral("/dbMain.mdb");
    ASSERT_TRUE(QFile::copy(dbPath(), file));
    ASSERT_TRUE(DBConnect(file, QString(), false, false));
    bool swapped = false;
    QString refused;
    {
        // A save whose open waits on the pipe goes on after a while rather than hanging the tests.
        const PipeUnblocker unblocker(folderName, 5s);
        refused = save(1, [&] {
            swapped = ::rename(shared.constData(), aside.constData()) == 0 && ::mkfifo(shared.constData(), 0666) == 0;
        });
        EXPECT_FALSE(unblocker.hung()) << "the save waited on the pipe";
    }
    ::unlink(shared.constData());
    ASSERT_EQ(0, ::rename(aside.constData(), shared.constData()));
    ASSERT_TRUE(swapped);
    EXPECT_EQ(QString(), refused);
    DBTerminate();
    ASSERT_TRUE(DBConnect(file, QString(), false, false));
    EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt());
}

}  // namespace
