// The questions about other processes' byte-range locks, whatever way the file system under the files
// answers them: a local disk never names the asking process's own locks; the Linux SMB client on a share
// without POSIX semantics names them as well, those the engine sets among them. The program learns which
// way its file system answers, leaves out of its questions the locks it set itself, and says that it cannot
// tell whether another holds a range that it holds itself.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "db/ByteLocks.h"
#include "db/LockCalls.h"
#include "db/OwnLocks.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/TestProgramFolder.h"

namespace ByteLocks {
/// How a case's failure names what is known of the others.
inline void PrintTo(Others others, std::ostream* out)
{
    *out << (others == Others::Free ? "free" : others == Others::Hold ? "held by another" : "not known");
}
}  // namespace ByteLocks

namespace {

using ByteLocks::Others;
using LockCalls::Answers;

/// Every way a file system may answer, and whether it names the asking process's own locks.
struct Way {
    Answers answers;
    bool namesOwnLocks;
};
const Way kWays[] = {
    {Answers::System, false},
    {Answers::RangeAsked, false},
    {Answers::RangeAskedOwnToo, true},
    {Answers::None, false},
};

class ByteLocksTest : public testing::Test {
protected:
    void SetUp() override
    {
        QFile made(file());
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    void TearDown() override { LockCalls::answerAs(Answers::System); }
    QString file() const { return m_folder.filePath(QStringLiteral("dbMain.mdb-readers")); }
    QByteArray fileName() const { return QFile::encodeName(file()); }

    /// A descriptor of the file for reading, as the program's questions use (closed with closeSideFile).
    int openToAsk() const { return ::open(fileName().constData(), O_RDONLY | O_CLOEXEC); }

private:
    TestProgramFolder m_folder;
};

/// True when a process of its own finds no lock at all on the file.
bool noLockLeft(const QByteArray& file)
{
    const ProcessHoldingLocks looker(
        [file] {
            const int fd = ::open(file.constData(), O_RDONLY);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            return fd >= 0 && ::fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type == F_UNLCK;
        },
        [] { ::pause(); });
    return looker.locked();
}

// Each way of answering is told apart by its verdict, on a file the process holds no lock of (the probe's
// own lock set and let go on the same descriptor, which no one else finds left behind).
TEST_F(ByteLocksTest, TheProbeTellsWhetherTheFileSystemNamesTheProcesssOwnLocks)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(testing::PrintToString(way.answers));
        LockCalls::answerAs(way.answers);
        const int fd = openToAsk();
        ASSERT_GE(fd, 0);
        OwnLocks::FileId id;
        ASSERT_TRUE(OwnLocks::fileOf(fd, &id));
        {
            OwnLocks::Book& book = OwnLocks::book();
            const std::lock_guard<std::mutex> guard(book.mutex);
            EXPECT_EQ(way.namesOwnLocks, book.namesOwnLocks(fd, id));
        }
        ByteLocks::closeSideFile(fd);
        EXPECT_TRUE(noLockLeft(fileName())) << "the probe left a lock behind";
    }
}

/// A question about the side file: the range asked, and whether another is to be found holding it.
struct Question {
    const char* name;
    long long start;
    long long length;
    bool heldByAnother;
};

// The locks this process set itself are left out of every question, whichever way the system answers: a
// range that only they cover is held by no other, one where another's lock lies beside them is, and the
// lock named lies within the range asked. (Without them left out, on a share that names the process's own
// locks, a writer would take its own waiting mark for another's, a save its own notes.)
TEST_F(ByteLocksTest, AQuestionLeavesOutTheLocksThisProcessSetItself)
{
    const Question questions[] = {
        {"its own byte alone", 5, 1, false},
        {"its own three bytes", 10, 3, false},
        {"a range that holds only its own bytes", 0, 16, false},
        {"a range with another's byte beside its own", 10, 12, true},
        {"another's byte alone", 20, 1, true},
        {"the whole file", 0, 0, true},
        {"a range past every lock", 21, 100, false},
    };
    const ProcessHoldingLocks another(
        [file = fileName()] {
            const int fd = ::open(file.constData(), O_RDONLY);
            return fd >= 0 && ProcessHoldingLocks::lockBytes(fd, F_RDLCK, 20, 1);
        },
        [] { ::pause(); });
    ASSERT_TRUE(another.locked());
    for (const Way& way : kWays) {
        if (way.answers == Answers::None)
            continue;
        SCOPED_TRACE(testing::PrintToString(way.answers));
        LockCalls::answerAs(way.answers);
        const int fd = ByteLocks::openSideFile(file());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(ByteLocks::setLock(fd, ByteLocks::Lock::Shared, 5, 1));
        ASSERT_TRUE(ByteLocks::setLock(fd, ByteLocks::Lock::Shared, 10, 3));
        for (const Question& q : questions) {
            SCOPED_TRACE(q.name);
            ByteLocks::Range held{-1, -1};
            EXPECT_EQ(q.heldByAnother, ByteLocks::heldByAnother(fd, q.start, q.length, &held));
            if (q.heldByAnother) {
                EXPECT_TRUE(held.start <= 20 && (held.length == 0 || held.start + held.length > 20))
                    << "named " << held.start << "+" << held.length;
            }
        }
        // A byte let go of is asked about again.
        ASSERT_TRUE(ByteLocks::setLock(fd, ByteLocks::Lock::None, 10, 3));
        EXPECT_FALSE(ByteLocks::heldByAnother(fd, 10, 3));
        ByteLocks::closeSideFile(fd);
    }
}

// Closing a descriptor lets go of every lock the process holds on the file: none of them is left out of a
// question after, so that a byte another process has taken since is found held.
TEST_F(ByteLocksTest, LocksLetGoOfByAClosedDescriptorAreNoLongerLeftOut)
{
    for (const Way& way : kWays) {
        if (way.answers == Answers::None)
            continue;
        SCOPED_TRACE(testing::PrintToString(way.answers));
        LockCalls::answerAs(way.answers);
        const int first = ByteLocks::openSideFile(file());
        ASSERT_GE(first, 0);
        ASSERT_TRUE(ByteLocks::setLock(first, ByteLocks::Lock::Shared, 7, 1));
        ByteLocks::closeSideFile(first);
        const LockingProcess another(file(), F_RDLCK, 7, 1);
        ASSERT_TRUE(another.locked()) << "this process's lock outlived its descriptor";
        const int fd = ByteLocks::openSideFile(file());
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(ByteLocks::heldByAnother(fd, 7, 1));
        ByteLocks::closeSideFile(fd);
    }
}

/// Who holds a range of a file that the process locks otherwise than through ByteLocks (as the engine
/// locks the database file), and what is known of the others, as a local disk and as a share that names
/// the process's own locks answer.
struct Holders {
    const char* name;
    bool ownLock;
    std::optional<short> anothersLock;
    Others onALocalDisk;
    Others overAShareNamingOwnLocks;
};

// Whether another holds a range that this process holds itself cannot be told where the system names the
// process's own locks (a save's own read lock on the database file is every commit's): the answer says so,
// and is as before wherever it can be told.
TEST_F(ByteLocksTest, WhetherAnotherHoldsARangeThatThisProcessLocksItselfIsNotKnownWhereItsOwnLocksAreNamed)
{
    constexpr long long kStart = 1000;
    constexpr long long kLength = 510;
    const Holders cases[] = {
        {"no one", false, std::nullopt, Others::Free, Others::Free},
        {"another's shared lock", false, F_RDLCK, Others::Hold, Others::Hold},
        {"this process's lock alone", true, std::nullopt, Others::Free, Others::NotKnown},
        {"this process's lock and another's shared lock", true, F_RDLCK, Others::Hold, Others::NotKnown},
    };
    for (const Holders& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<LockingProcess> another;
        if (c.anothersLock) {
            another.emplace(file(), *c.anothersLock, kStart, kLength);
            ASSERT_TRUE(another->locked());
        }
        // The process's own lock, as the engine sets it: through a descriptor of its own, past ByteLocks.
        const int engine = ::open(fileName().constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(engine, 0);
        if (c.ownLock) {
            ASSERT_TRUE(ProcessHoldingLocks::lockBytes(engine, F_RDLCK, kStart, kLength));
        }
        const int fd = openToAsk();
        ASSERT_GE(fd, 0);
        for (const Way& way : kWays) {
            if (way.answers == Answers::None)
                continue;
            SCOPED_TRACE(testing::PrintToString(way.answers));
            LockCalls::answerAs(way.answers);
            EXPECT_EQ(way.namesOwnLocks ? c.overAShareNamingOwnLocks : c.onALocalDisk, ByteLocks::othersOn(fd, kStart, kLength));
            // A range beside the process's own lock is known.
            EXPECT_EQ(Others::Free, ByteLocks::othersOn(fd, kStart + kLength, 10));
        }
        LockCalls::answerAs(Answers::System);
        ::close(fd);
        ::close(engine);
    }
}

}  // namespace
