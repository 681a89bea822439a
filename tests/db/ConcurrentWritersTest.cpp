// Several PCs saving into one database file at once: every writer gets its turn at the write lock.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <fcntl.h>
#include <signal.h>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockingProcess.h"

namespace {

struct WriterTally {
    int saved = 0;
    int refused = 0;
    int longestWaitMs = 0;
};

class ConcurrentWritersTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (writer INTEGER, n INTEGER)"));
    }

    /// One save of one row by the writer in a transaction of its own; false (with the reason) when refused.
    static bool saveOnce(int writer, QString* refusal = nullptr)
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (writer, n) VALUES (?, 1)"), {writer}, DBExecOption::Raise);
            transaction.commit();
            return true;
        } catch (const AppError& error) {
            if (refusal)
                *refusal = error.description();
            return false;
        }
    }

    /// One writer, in a child process of its own as on another PC: saves as fast as it can for the
    /// given time, each save a transaction of two statements, and writes its tally into the pipe.
    [[noreturn]] void writeUntil(int writer, int milliseconds, int out)
    {
        WriterTally tally;
        if (!DBConnect(dbPath(), QString(), false, false))
            ::_exit(2);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QElapsedTimer attempt;
            attempt.start();
            try {
                DBTransaction transaction;
                DBExecute(QStringLiteral("INSERT INTO saves (writer, n) VALUES (?, ?)"), {writer, tally.saved},
                          DBExecOption::Raise | DBExecOption::NoMessage);
                DBExecute(QStringLiteral("UPDATE saves SET n = n WHERE writer = ? AND n = ?"), {writer, tally.saved},
                          DBExecOption::Raise | DBExecOption::NoMessage);
                transaction.commit();
                ++tally.saved;
            } catch (const AppError&) {
                ++tally.refused;
            }
            tally.longestWaitMs = std::max(tally.longestWaitMs, int(attempt.elapsed()));
        }
        DBTerminate();
        const bool written = ::write(out, &tally, sizeof tally) == sizeof tally;
        ::_exit(written ? 0 : 3);
    }
};

// Three PCs saving without pause for a while (EQUIP_WRITERS_SECONDS, 6 s by default): each gets its saves
// through. None spends the run failing each save after the busy time-out while the others save hundreds,
// though the engine's own wait polls ever more slowly and the writer that just committed takes the lock
// again at once.
TEST_F(ConcurrentWritersTest, ThreeWritersSavingWithoutPauseEachGetTheirSavesThrough)
{
    const int seconds =
        qEnvironmentVariableIsEmpty("EQUIP_WRITERS_SECONDS") ? 6 : qEnvironmentVariableIntValue("EQUIP_WRITERS_SECONDS");
    DBTerminate();
    // The program's own busy time-out, not the fixture's short one.
    SetDBBusyTimeout(3000);
    constexpr int kWriters = 3;
    std::vector<pid_t> children(kWriters);
    std::vector<int> pipes(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        int ends[2];
        ASSERT_EQ(0, ::pipe(ends));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            writeUntil(w + 1, seconds * 1000, ends[1]);
        }
        ::close(ends[1]);
        children[size_t(w)] = child;
        pipes[size_t(w)] = ends[0];
    }
    std::vector<WriterTally> tallies(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        const bool read = ::read(pipes[size_t(w)], &tallies[size_t(w)], sizeof(WriterTally)) == sizeof(WriterTally);
        ::close(pipes[size_t(w)]);
        int status = 0;
        ::waitpid(children[size_t(w)], &status, 0);
        ASSERT_TRUE(read) << "writer " << w + 1 << " ended with status " << status;
    }
    int total = 0;
    for (const WriterTally& tally : tallies)
        total += tally.saved;
    for (int w = 0; w < kWriters; ++w) {
        const WriterTally& tally = tallies[size_t(w)];
        std::printf("writer %d: %d saved, %d refused, longest wait %d ms\n", w + 1, tally.saved, tally.refused,
                    tally.longestWaitMs);
        SCOPED_TRACE(w + 1);
        // Turns: each writer saves at least a fifth of all saves (a third is an even share), and no save
        // waits out the busy time-out.
        EXPECT_GE(tally.saved * 5, total);
        EXPECT_EQ(0, tally.refused);
    }
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    EXPECT_EQ(total, DBGetCount(QStringLiteral("saves"), QString()));
}

/// Another PC's writer that announced its wait for the write lock and never takes its turn (hung, or a PC
/// whose lock the share keeps): it holds the waiting mark of the turns file until it is ended.
class HungWaiter : public LockingProcess {
public:
    explicit HungWaiter(const QString& databaseFile) : LockingProcess(databaseFile + QStringLiteral("-writers"), F_RDLCK, 0, 1) {}
};

// A writer that announced its wait and then hung (or a PC whose lock the share keeps) holds the others
// back for at most the busy time-out: then they take the write lock as before.
TEST_F(ConcurrentWritersTest, AWaiterThatNeverTakesItsTurnHoldsTheOthersBackForTheBusyTimeOutOnly)
{
    constexpr int kTimeoutMs = 150;
    SetDBBusyTimeout(kTimeoutMs);
    // A save first, so that the turns file is there for the waiter to lock.
    ASSERT_TRUE(saveOnce(1));
    QElapsedTimer clock;
    bool saved = false;
    QString refusal;
    {
        const HungWaiter waiter(dbPath());
        ASSERT_TRUE(waiter.locked()) << "the waiter could not lock the turns file";
        clock.start();
        saved = saveOnce(2, &refusal);
    }
    const qint64 waited = clock.elapsed();

    EXPECT_TRUE(saved) << refusal.toStdString();
    // It let the announced waiter go first, and went on when the time-out had passed.
    EXPECT_GE(waited, kTimeoutMs);
    EXPECT_LT(waited, 10 * kTimeoutMs);
}

// Letting others go first and waiting for the lock share one busy time-out: while another PC writes and a
// third waits, a save gives up after the busy time-out, not after twice that.
TEST_F(ConcurrentWritersTest, ASaveWaitsNoLongerThanTheBusyTimeOutInAll)
{
    constexpr int kTimeoutMs = 400;
    SetDBBusyTimeout(kTimeoutMs);
    ASSERT_TRUE(saveOnce(1));
    OtherPc writing(dbPath());
    writing.exec("BEGIN EXCLUSIVE");
    const HungWaiter waiter(dbPath());
    ASSERT_TRUE(waiter.locked()) << "the waiter could not lock the turns file";

    QElapsedTimer clock;
    clock.start();
    const bool saved = saveOnce(2);
    const qint64 waited = clock.elapsed();
    writing.exec("ROLLBACK");

    EXPECT_FALSE(saved);
    EXPECT_GE(waited, kTimeoutMs);
    EXPECT_LT(waited, kTimeoutMs * 3 / 2);
}

}  // namespace
