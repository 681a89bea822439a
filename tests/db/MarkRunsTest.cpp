// The marks that processes of several PCs hold in runs of bytes of a file beside the database, as another
// process finds and judges them: each where it stands, whether the file system names the holder's lock or
// only the range asked (as over a share); a mark seen standing noted for the other processes, and never
// taken for standing again once its holder moves it, however long after the look before.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/ByteLocks.h"
#include "db/MarkRuns.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/TestProgramFolder.h"

namespace {

using Clock = MarkRuns::Clock;
using namespace std::chrono_literals;

/// The marks of the cases: eight runs of sixteen bytes from byte 16, their notes past them, then their
/// watches and the runs' pledges.
constexpr MarkRuns::Area kArea{16, 8, 16, 16 + 8 * 16, 16 + 2 * 8 * 16, 16 + 3 * 8 * 16};

/// A lock of another process: `length` bytes from `start`.
struct Held {
    long long start;
    long long length;
};

class MarkRunsTest : public testing::Test, public LockAnswers {
protected:
    void SetUp() override
    {
        QFile made(sideFile());
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    QString sideFile() const { return m_folder.filePath(QStringLiteral("dbMain.mdb-readers")); }

    /// Another process holding shared locks on the side file, until it ends.
    std::unique_ptr<ProcessHoldingLocks> holding(const std::vector<Held>& locks) const
    {
        return std::make_unique<ProcessHoldingLocks>(
            [file = QFile::encodeName(sideFile()), locks] {
                const int fd = ::open(file.constData(), O_RDONLY);
                bool locked = fd >= 0;
                for (const Held& held : locks)
                    locked = locked && ProcessHoldingLocks::lockBytes(fd, F_RDLCK, held.start, held.length);
                return locked;
            },
            [] { ::pause(); });
    }

private:
    TestProgramFolder m_folder;
};

/// Locks that other processes hold, and the runs in which marks are to be found; `own`: bytes that the
/// looking process marks itself meanwhile (its own mark, its notes), which are no other's.
struct Planted {
    const char* name;
    std::vector<Held> locks;
    std::set<long long> runs;
    std::vector<long long> own = {};
};

std::string bytesOf(const std::vector<long long>& bytes)
{
    std::string text;
    for (const long long byte : bytes)
        text += std::to_string(byte) + " ";
    return text;
}

// Whatever the file system names when asked, every run that another process marks is found once, on a
// byte that it holds, and nothing else is taken for a mark: the looker's own marks neither, also where the
// system names them as another's.
TEST_P(MarkRunsTest, EveryMarkOfAnotherProcessIsFoundOnAByteItHolds)
{
    const Planted cases[] = {
        {"no mark", {}, {}},
        {"one mark within a run", {{16 + 3 * 16 + 5, 1}}, {3}},
        {"the first and the last byte of the runs", {{16, 1}, {16 + 8 * 16 - 1, 1}}, {0, 7}},
        {"marks in several runs", {{16 + 16 + 15, 1}, {16 + 4 * 16, 1}, {16 + 6 * 16 + 7, 1}}, {1, 4, 6}},
        {"a mark in every run",
         {{16 + 2, 1}, {32 + 3, 1}, {48 + 5, 1}, {64 + 7, 1}, {80 + 11, 1}, {96 + 13, 1}, {112, 1}, {128 + 15, 1}},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a holder moving its mark holds two bytes of its run", {{16 + 2 * 16 + 3, 1}, {16 + 2 * 16 + 9, 1}}, {2}},
        {"a lock over two whole runs", {{16 + 16, 32}}, {1, 2}},
        {"locks before the runs and on their notes", {{0, 1}, {15, 1}, {kArea.notes, 1}, {kArea.notes + 40, 3}}, {}},
        {"the looker's own mark alone", {}, {}, {16 + 2 * 16 + 7}},
        {"the looker's own mark and another's in one run", {{16 + 5 * 16 + 1, 1}}, {5}, {16 + 5 * 16 + 12}},
        {"the looker's own marks beside others' in other runs",
         {{16 + 3, 1}, {16 + 7 * 16 + 15, 1}},
         {0, 7},
         {16 + 16 + 4, 16 + 4 * 16, 16 + 6 * 16 + 15, kArea.notes + 9}},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        const auto other = holding(c.locks);
        ASSERT_TRUE(other->locked());
        const int fd = ByteLocks::openSideFile(sideFile());
        ASSERT_GE(fd, 0);
        for (const long long byte : c.own)
            ASSERT_TRUE(ByteLocks::setLock(fd, ByteLocks::Lock::Shared, byte, 1));
        const std::vector<long long> found = MarkRuns::othersMarks(fd, kArea, {}, 256);
        ByteLocks::closeSideFile(fd);
        std::set<long long> runs;
        for (const long long byte : found) {
            EXPECT_TRUE(runs.insert(kArea.runOf(byte)).second) << "two marks in one run: " << bytesOf(found);
            EXPECT_TRUE(std::any_of(c.locks.begin(), c.locks.end(),
                                    [byte](const Held& held) { return byte >= held.start && byte < held.start + held.length; }))
                << byte << " is held by no one";
        }
        EXPECT_EQ(c.runs, runs) << "found " << bytesOf(found);
    }
}

// A mark is taken in a run that no other process marks, wherever that run lies (two marks in one run are
// found as one: a live mark would hide a standing one beside it); where every run is marked, in any.
TEST_P(MarkRunsTest, AMarkIsTakenInARunThatNoOtherProcessMarks)
{
    for (const long long freeRun : {0LL, 3LL, kArea.runs - 1LL, -1LL}) {
        SCOPED_TRACE(freeRun < 0 ? std::string("every run marked") : "run " + std::to_string(freeRun) + " free");
        std::vector<Held> marks;
        for (long long run = 0; run < kArea.runs; ++run) {
            if (run != freeRun)
                marks.push_back({kArea.first + run * kArea.runBytes + run % kArea.runBytes, 1});
        }
        const auto others = holding(marks);
        ASSERT_TRUE(others->locked());
        const int fd = ByteLocks::openSideFile(sideFile());
        ASSERT_GE(fd, 0);
        for (unsigned seed = 1; seed <= 24; ++seed) {
            std::minstd_rand random(seed);
            MarkRuns::OwnMark mark;
            ASSERT_TRUE(mark.take(fd, kArea, random));
            EXPECT_TRUE(mark.byte() >= kArea.first && mark.byte() < kArea.end()) << mark.byte();
            if (freeRun >= 0) {
                EXPECT_EQ(freeRun, kArea.runOf(mark.byte())) << "seed " << seed;
            }
            mark.release();
        }
        ByteLocks::closeSideFile(fd);
    }
}

/// A mark of another process, taken and moved as the program's holders do (MarkRuns::OwnMark) at the test's
/// word: a forked child that answers each request through a pipe.
class MarkHolder {
public:
    explicit MarkHolder(const QString& file)
    {
        int requests[2];
        int answers[2];
        if (::pipe(requests) != 0 || ::pipe(answers) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(requests[1]);
            ::close(answers[0]);
            serve(file, requests[0], answers[1]);
        }
        ::close(requests[0]);
        ::close(answers[1]);
        m_requests = requests[1];
        m_answers = answers[0];
    }
    ~MarkHolder()
    {
        ::close(m_requests);
        ::close(m_answers);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    MarkHolder(const MarkHolder&) = delete;
    MarkHolder& operator=(const MarkHolder&) = delete;

    /// The byte of the mark (-1 when it was not taken).
    long long byte() { return ask('b', 0); }
    /// Moves the mark once; the byte it is on then.
    long long move() { return ask('m', 0); }
    /// Whether another process than the holder notes the mark on `byte` as standing.
    bool noted(long long byte) { return ask('n', byte) == 1; }
    /// Whether another process than the holder watches `byte`.
    bool watched(long long byte) { return ask('w', byte) == 1; }

private:
    struct Request {
        char what;
        long long byte;
    };

    long long ask(char what, long long byte)
    {
        const Request request{what, byte};
        long long answer = -2;
        if (::write(m_requests, &request, sizeof request) != sizeof request
            || ::read(m_answers, &answer, sizeof answer) != sizeof answer)
            return -2;
        return answer;
    }

    [[noreturn]] static void serve(const QString& file, int requests, int answers)
    {
        const int fd = ByteLocks::openSideFile(file);
        std::minstd_rand random(unsigned(::getpid()));
        MarkRuns::OwnMark mark;
        const bool taken = fd >= 0 && mark.take(fd, kArea, random);
        Request request{};
        while (::read(requests, &request, sizeof request) == sizeof request) {
            long long answer = -1;
            if (request.what == 'm' && taken)
                mark.move(random);
            if ((request.what == 'm' || request.what == 'b') && taken)
                answer = mark.byte();
            if (request.what == 'n')
                answer = MarkRuns::notedByAnother(fd, kArea, request.byte) ? 1 : 0;
            if (request.what == 'w')
                answer = MarkRuns::watchedByAnother(fd, kArea, request.byte) ? 1 : 0;
            if (::write(answers, &answer, sizeof answer) != sizeof answer)
                break;
        }
        ::_exit(0);
    }

    pid_t m_child = -1;
    int m_requests = -1;
    int m_answers = -1;
};

// A mark that stood for its time is found standing and noted, for the holder and every other process to
// see; once its holder moves it, it never comes back to the noted byte, so a look however long after the
// one before finds it moved (a live mark), not standing (once in sixteen times, before). The note is let go
// when the mark has left its byte.
TEST_P(MarkRunsTest, AMarkSeenStandingIsNotedAndFoundMovedOnceItsHolderMovesItHoweverLongAfter)
{
    MarkHolder holder(sideFile());
    const long long stood = holder.byte();
    ASSERT_GE(stood, kArea.first) << "the holder took no mark";
    const int fd = ByteLocks::openSideFile(sideFile());
    ASSERT_GE(fd, 0);
    // Looks a twentieth of a second apart, on the test's own clock, for as long as a mark may stand, and a
    // while more (the stand counts from the first look's end).
    const auto start = Clock::now();
    std::vector<MarkRuns::Standing> seen;
    auto last = start - 1h;
    for (auto now = start; now <= start + 1500ms; now += 50ms) {
        seen = MarkRuns::lookAgain(fd, kArea, seen, last, now, 1s, 256);
        last = now;
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(stood, seen[0].byte);
        if (now - start < 1s) {
            EXPECT_FALSE(seen[0].stands) << "at " << (now - start) / 1ms << " ms";
        }
    }
    EXPECT_TRUE(seen[0].stands);
    EXPECT_TRUE(seen[0].noted);
    EXPECT_TRUE(holder.noted(stood)) << "the note is not to be seen by another process";

    // The holder works on: it moves its mark time and again, and never onto the noted byte.
    long long at = stood;
    for (int moves = 0; moves < 300 && (moves == 0 || at != stood); ++moves)
        at = holder.move();
    EXPECT_NE(stood, at) << "the holder came back to the byte noted standing";
    seen = MarkRuns::lookAgain(fd, kArea, seen, last, last + 1h, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(at, seen[0].byte);
    EXPECT_TRUE(seen[0].moved);
    EXPECT_FALSE(seen[0].stands) << "the live mark is taken for one that stands";
    EXPECT_FALSE(holder.noted(stood)) << "the note outlived the mark's stand";
    ByteLocks::closeSideFile(fd);
}

// What one process learns of a standing mark serves another: a process that looks at the mark for the
// first time, once the first has noted it, finds it standing at once, and notes it too, so that the note
// outlives the first process's; a mark that moved since is no longer taken for standing.
TEST_P(MarkRunsTest, AMarkThatAnotherProcessNotesStandsAtTheFirstLook)
{
    MarkHolder holder(sideFile());
    const long long stood = holder.byte();
    ASSERT_GE(stood, kArea.first) << "the holder took no mark";
    // The first looker, in a process of its own, watches the mark stand and notes it.
    const ProcessHoldingLocks first(
        [file = sideFile()] {
            const int fd = ByteLocks::openSideFile(file);
            std::vector<MarkRuns::Standing> seen;
            const auto start = Clock::now();
            for (auto now = start; now <= start + 1500ms; now += 50ms)
                seen = MarkRuns::lookAgain(fd, kArea, seen, now - 50ms, now, 1s, 256);
            return seen.size() == 1 && seen[0].noted;
        },
        [] { ::pause(); });
    ASSERT_TRUE(first.locked()) << "the first looker did not note the mark";

    const int fd = ByteLocks::openSideFile(sideFile());
    ASSERT_GE(fd, 0);
    const auto now = Clock::now();
    std::vector<MarkRuns::Standing> seen =
        MarkRuns::lookAgain(fd, kArea, std::vector<MarkRuns::Standing>{}, now - 1h, now, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_TRUE(seen[0].stands) << "the other process's note was not taken";
    EXPECT_TRUE(seen[0].noted);
    const long long moved = holder.move();
    seen = MarkRuns::lookAgain(fd, kArea, seen, now, now + 50ms, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(moved, seen[0].byte);
    EXPECT_FALSE(seen[0].stands);
    ByteLocks::closeSideFile(fd);
}

/// Looks at a mark that stands still, so far apart on the looker's clock, and whether the mark is then
/// to be seen standing once it has stood a second.
struct LooksApart {
    const char* name;
    std::chrono::milliseconds apart;
    /// A holder of this build (which pledges its run), or of a build before the pledges.
    bool pledged;
    bool standsAfterASecond;
};

// A mark that stands still is seen standing once it has stood a second, however far apart the looks (a
// loaded PC looks seldom; the time between two looks counts up to half a second), where its holder pledges
// to keep off watched bytes; a mark of an earlier build, which may leave its byte and come back between two
// looks, only where the looks come close enough to see every move. Before, looks a tenth of a second apart
// or more never found a mark standing.
TEST_P(MarkRunsTest, AMarkThatStandsStillIsSeenStandingAfterASecondHoweverFarApartTheLooks)
{
    const LooksApart cases[] = {
        {"a holder of this build, looks 50 ms apart", 50ms, true, true},
        {"a holder of this build, looks 150 ms apart", 150ms, true, true},
        {"a holder of this build, looks 400 ms apart", 400ms, true, true},
        {"a holder of this build, looks an hour apart", 1h, true, true},
        {"a holder of an earlier build, looks 50 ms apart", 50ms, false, true},
        {"a holder of an earlier build, looks 150 ms apart", 150ms, false, false},
    };
    for (const LooksApart& c : cases) {
        SCOPED_TRACE(c.name);
        const long long earlierBuildsMark = kArea.first + 5 * kArea.runBytes + 9;
        std::unique_ptr<MarkHolder> holder;
        std::unique_ptr<ProcessHoldingLocks> earlierBuild;
        if (c.pledged)
            holder = std::make_unique<MarkHolder>(sideFile());
        else
            earlierBuild = holding({{earlierBuildsMark, 1}});
        const long long stood = holder ? holder->byte() : earlierBuildsMark;
        ASSERT_GE(stood, kArea.first) << "the holder took no mark";
        const int fd = ByteLocks::openSideFile(sideFile());
        ASSERT_GE(fd, 0);
        const auto start = Clock::now();
        std::vector<MarkRuns::Standing> seen;
        auto last = start - 1h;
        Clock::duration counted{};
        for (auto now = start; now <= start + std::max<Clock::duration>(3 * c.apart, 3s); now += c.apart) {
            seen = MarkRuns::lookAgain(fd, kArea, seen, last, now, 1s, 256);
            if (now > start)
                counted += std::min<Clock::duration>(now - last, 500ms);
            last = now;
            ASSERT_EQ(1u, seen.size());
            EXPECT_EQ(stood, seen[0].byte);
            // The stand counts from the end of the first look, a moment after its start.
            if (counted < 1s || counted >= 1500ms) {
                EXPECT_EQ(counted >= 1s && c.standsAfterASecond, seen[0].stands) << "at " << (now - start) / 1ms << " ms";
            }
        }
        ByteLocks::closeSideFile(fd);
    }
}

// A holder never comes back to a byte that another process watches (nor takes it anew), so that a mark
// found there again at any later look has stood there all along; the watch follows the mark to its new
// byte and is let go of its old one.
TEST_P(MarkRunsTest, AHolderNeverComesBackToAByteThatAnotherProcessWatches)
{
    MarkHolder holder(sideFile());
    const long long first = holder.byte();
    ASSERT_GE(first, kArea.first) << "the holder took no mark";
    const int fd = ByteLocks::openSideFile(sideFile());
    ASSERT_GE(fd, 0);
    const auto start = Clock::now();
    std::vector<MarkRuns::Standing> seen =
        MarkRuns::lookAgain(fd, kArea, std::vector<MarkRuns::Standing>{}, start - 1h, start, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_TRUE(seen[0].watched);
    EXPECT_TRUE(holder.watched(first)) << "the watch is not to be seen by another process";

    long long at = first;
    for (int moves = 0; moves < 300 && (moves == 0 || at != first); ++moves)
        at = holder.move();
    EXPECT_NE(first, at) << "the holder came back to the watched byte";
    seen = MarkRuns::lookAgain(fd, kArea, seen, start, start + 1h, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(at, seen[0].byte);
    EXPECT_TRUE(seen[0].moved);
    EXPECT_FALSE(seen[0].stands) << "the live mark is taken for one that stands";
    EXPECT_TRUE(holder.watched(at));
    EXPECT_FALSE(holder.watched(first)) << "the watch outlived the mark's stay";
    ByteLocks::closeSideFile(fd);
}

// A looker held up for a while, and the holder with it (processes of one PC, a machine paused), finds the
// mark where it was at its next look: the holder is given time to move once both go on, and its mark, moved
// then, is never taken for one that stands. (Counted in full, a pause of two seconds was a stand of two.)
TEST_P(MarkRunsTest, AMarkFoundUnmovedAfterTheLookerWasHeldUpIsGivenTimeToMove)
{
    MarkHolder holder(sideFile());
    const long long first = holder.byte();
    ASSERT_GE(first, kArea.first) << "the holder took no mark";
    const int fd = ByteLocks::openSideFile(sideFile());
    ASSERT_GE(fd, 0);
    const auto start = Clock::now();
    std::vector<MarkRuns::Standing> seen =
        MarkRuns::lookAgain(fd, kArea, std::vector<MarkRuns::Standing>{}, start - 1h, start, 1s, 256);
    seen = MarkRuns::lookAgain(fd, kArea, seen, start, start + 2s, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(first, seen[0].byte);
    EXPECT_FALSE(seen[0].stands) << "taken for standing at the first look after the pause";
    const long long moved = holder.move();
    seen = MarkRuns::lookAgain(fd, kArea, seen, start + 2s, start + 2s + 300ms, 1s, 256);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(moved, seen[0].byte);
    EXPECT_FALSE(seen[0].stands);
    ByteLocks::closeSideFile(fd);
}

/// The bytes of one run that other processes watch and note: every one but the one left free.
struct Barred {
    const char* name;
    bool watched;
    bool noted;
};

// A mark is taken on a byte that no other process watches or notes, however few of them are left in the
// run that no other process marks, and its run is pledged for the other processes to see. Before, a few
// tries at random passed over noted bytes only, and most often found none free.
TEST_P(MarkRunsTest, AMarkIsTakenOnAByteThatNoOtherProcessWatchesOrNotesAndItsRunIsPledged)
{
    const Barred cases[] = {
        {"watched", true, false},
        {"noted", false, true},
        {"watched and noted", true, true},
    };
    constexpr long long kFreeRun = 5;
    for (const Barred& c : cases) {
        SCOPED_TRACE(c.name);
        for (const long long freeByte : {0LL, 7LL, kArea.runBytes - 1LL}) {
            SCOPED_TRACE("byte " + std::to_string(freeByte) + " free");
            std::vector<Held> locks;
            for (long long run = 0; run < kArea.runs; ++run) {
                if (run != kFreeRun)
                    locks.push_back({kArea.runStart(run) + run, 1});
            }
            for (long long byte = kArea.runStart(kFreeRun); byte < kArea.runStart(kFreeRun + 1); ++byte) {
                if (byte == kArea.runStart(kFreeRun) + freeByte)
                    continue;
                if (c.watched)
                    locks.push_back({kArea.watchOf(byte), 1});
                if (c.noted)
                    locks.push_back({kArea.noteOf(byte), 1});
            }
            const auto others = holding(locks);
            ASSERT_TRUE(others->locked());
            const int fd = ByteLocks::openSideFile(sideFile());
            ASSERT_GE(fd, 0);
            for (unsigned seed = 1; seed <= 8; ++seed) {
                std::minstd_rand random(seed);
                MarkRuns::OwnMark mark;
                ASSERT_TRUE(mark.take(fd, kArea, random));
                EXPECT_EQ(kArea.runStart(kFreeRun) + freeByte, mark.byte()) << "seed " << seed;
                if (seed == 1) {
                    const ProcessHoldingLocks pledge(
                        [file = sideFile()] {
                            const int other = ByteLocks::openSideFile(file);
                            return MarkRuns::pledgedByAnother(other, kArea, kFreeRun);
                        },
                        [] { ::pause(); });
                    EXPECT_TRUE(pledge.locked()) << "the run is not pledged";
                }
                mark.release();
            }
            ByteLocks::closeSideFile(fd);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, MarkRunsTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
