// A PC frozen in the middle of a read holds the file's read lock, and a clerk's save here waits for it to
// commit. The save keeps other PCs' reads out of the file only for a moment at a time: their plain reads,
// their reports' reads on several threads and a program's start (the file opened, its schema read) go on
// behind the frozen PC while the save waits, and no other PC's save slips in before it. The save commits once
// the frozen PC goes on, with nothing lost; the clerk who stops it saves nothing. So whether the save waits
// patiently (its window left alone) or only the busy time-out, and however the file system answers the
// questions about its locks.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/Readiness.h"

namespace {

using Clock = std::chrono::steady_clock;

/// How long another PC's read, report or start may wait behind the frozen PC and the waiting save: a
/// moment, with room for a loaded machine.
constexpr qint64 kServedWithinMs = 2000;
/// How long the other PC's reads wait for a lock at most, and how long its save tries: past them a read
/// counts as kept out, a save as refused.
constexpr int kOthersBusyMs = 5000;
constexpr int kOthersSaveTriesMs = 1500;
/// How long the test waits for the other PC to tell what became of a piece of work, at most: a guard against
/// a hang only, however loaded the machine.
constexpr auto kToldWithin = std::chrono::milliseconds(Readiness::kCeilingMs);

/// What another PC does while the save here waits, and what it then finds.
enum class Work : char {
    /// A plain read of the saves (as a list window reads).
    Read = 'r',
    /// A report's reads: statements on two threads' read connections and on the program's connection at
    /// once, several on each.
    Report = 'p',
    /// A start of the program: the file opened anew, its schema read, then a read of the saves.
    Start = 's',
    /// A save of one row.
    Save = 'w',
};

/// What became of it: whether it was done, in how long, and the saves it counted (-1: the counts differed).
struct Done {
    char ok = 0;
    qint64 ms = -1;
    qint64 saves = -1;
    /// The failure's number where it failed.
    long failure = 0;
};

/// The saves' count on `connection` (the program's when null).
qint64 savesOn(DBReadConnection* connection)
{
    qint64 count = -1;
    DBQueryRowsOn(connection, QStringLiteral("SELECT count(*) FROM saves"), {},
                  [&count](const QueryRow& row) { count = row.fieldInteger(0); });
    return count;
}

/// A report's reads: every connection reads the saves `kStatements` times, those of the threads at once with
/// the program's; the count where they all agree.
qint64 reportsReads()
{
    constexpr int kThreads = 2;
    constexpr int kStatements = 4;
    std::vector<std::unique_ptr<DBReadConnection>> connections = DBReadConnection::take(kThreads);
    std::vector<qint64> counts(kThreads * kStatements, -2);
    std::vector<std::exception_ptr> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int s = 0; s < kStatements; ++s)
                    counts[size_t(t * kStatements + s)] = savesOn(connections[size_t(t)].get());
            } catch (...) {
                failures[size_t(t)] = std::current_exception();
            }
        });
    }
    std::vector<qint64> here;
    std::exception_ptr failure;
    try {
        for (int s = 0; s < kStatements; ++s)
            here.push_back(savesOn(nullptr));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& thrown : failures) {
        if (thrown && !failure)
            failure = thrown;
    }
    if (failure)
        std::rethrow_exception(failure);
    counts.insert(counts.end(), here.begin(), here.end());
    return std::all_of(counts.begin(), counts.end(), [&](qint64 count) { return count == counts.front(); }) ? counts.front() : -1;
}

/// Another PC of this build, without a window to show its waits (its reads wait the busy time-out at most), in
/// a process of its own that connects at once: at each word it does a piece of work and tells what became of
/// it. Started while the calling process's connection is closed (a forked child must not share it).
class WorkingPc {
public:
    explicit WorkingPc(const QString& database)
    {
        int word[2];
        int done[2];
        if (::pipe(word) != 0 || ::pipe(done) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(word[1]);
            ::close(done[0]);
            setWaitNotice(nullptr);
            SetDBBusyTimeout(kOthersBusyMs);
            SetDBConnectTimeout(kOthersBusyMs);
            const char connected = DBConnect(database, QString()) ? 1 : 0;
            if (::write(done[1], &connected, 1) != 1 || !connected)
                ::_exit(2);
            for (char asked = 0; ::read(word[0], &asked, 1) == 1;) {
                Done told;
                QElapsedTimer clock;
                clock.start();
                try {
                    told.saves = work(Work(asked), database);
                    told.ok = 1;
                } catch (const AppError& error) {
                    told.failure = error.number();
                }
                told.ms = clock.elapsed();
                if (::write(done[1], &told, sizeof told) != sizeof told)
                    ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(word[0]);
        ::close(done[1]);
        m_word = word[1];
        m_done = done[0];
        pollfd ready{m_done, POLLIN, 0};
        char connected = 0;
        m_connected = ::poll(&ready, 1, 10000) == 1 && ::read(m_done, &connected, 1) == 1 && connected == 1;
    }
    ~WorkingPc()
    {
        ::close(m_word);
        ::close(m_done);
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    WorkingPc(const WorkingPc&) = delete;
    WorkingPc& operator=(const WorkingPc&) = delete;

    /// True once the PC has connected to the file.
    bool connected() const { return m_connected; }
    /// Asks for a piece of work; false when the word did not reach the PC.
    bool ask(Work work)
    {
        const char word = char(work);
        return ::write(m_word, &word, 1) == 1;
    }
    /// What became of the work asked, once it is told (never waits).
    std::optional<Done> told()
    {
        pollfd ready{m_done, POLLIN, 0};
        Done done;
        if (::poll(&ready, 1, 0) == 1 && ::read(m_done, &done, sizeof done) == sizeof done)
            return done;
        return std::nullopt;
    }

private:
    static qint64 work(Work work, const QString& database)
    {
        switch (work) {
        case Work::Read: return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong();
        case Work::Report: return reportsReads();
        case Work::Start:
            DBTerminate();
            if (!DBConnect(database, QString()))
                throw AppError(DBError::kLocked, QStringLiteral("the file did not open"));
            return savesOn(nullptr);
        case Work::Save: {
            SetDBBusyTimeout(kOthersSaveTriesMs);
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (2)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            SetDBBusyTimeout(kOthersBusyMs);
            return savesOn(nullptr);
        }
        }
        return -1;
    }

    pid_t m_child = -1;
    int m_word = -1;
    int m_done = -1;
    bool m_connected = false;
};

/// The other PC's work asked while the save here waits, and whether it is to be done behind the save.
struct Beside {
    const char* name;
    Work work;
    bool done;
};
const Beside kBeside[] = {
    {"a plain read", Work::Read, true},
    {"a report's reads on several threads", Work::Report, true},
    {"a start: the file opened, its schema read", Work::Start, true},
    // The save here holds the write lock all the while it waits.
    {"a save, which must not slip in before the waiting one", Work::Save, false},
};

/// How the save here waits, and how it ends.
struct SaveWaits {
    const char* name;
    /// Patiently, its window (a scripted notice) left alone; else without a notice, the busy time-out only.
    bool patient;
    /// The clerk stops it once the other PC's work is done; else the frozen PC goes on.
    bool stopped;
};
const SaveWaits kSaveWaits[] = {
    {"patiently, the frozen PC going on", true, false},
    {"patiently, the clerk stopping the save", true, true},
    {"without a window, the busy time-out only", false, false},
};

/// A notice that answers as the test says.
class ScriptedNotice final : public WaitNotice {
public:
    std::function<bool()> answer;
    bool waiting(qint64) override { return answer(); }
    void over() override {}
};

/// Asks the other PC for each piece of work in turn while the save waits, one after the other, from the
/// pauses of the save's wait (never holding it up); then lets the frozen PC go on.
class WhileTheSaveWaits {
public:
    WhileTheSaveWaits(WorkingPc& other, FrozenReader& frozen) : m_other(other), m_frozen(frozen) {}

    /// Called at every pause of the save's wait; false once the clerk is to stop the save.
    bool pause(bool stopping)
    {
        if (m_next < std::size(kBeside)) {
            if (!m_asked) {
                m_asked = m_other.ask(kBeside[m_next].work);
                m_askedAt = Clock::now();
                if (!m_asked)
                    m_next = std::size(kBeside);
            } else if (const std::optional<Done> done = m_other.told()) {
                m_done.push_back(*done);
                m_asked = false;
                ++m_next;
            } else if (Clock::now() - m_askedAt > kToldWithin) {
                m_next = std::size(kBeside);  // the other PC says nothing more: the frozen PC goes on
            }
            return true;
        }
        if (stopping)
            return false;
        if (!m_letGo) {
            m_letGo = Clock::now();
            m_wentOn = m_frozen.goOn();
        }
        return true;
    }

    const std::vector<Done>& done() const { return m_done; }
    bool frozenWentOn() const { return m_wentOn; }
    std::optional<Clock::time_point> letGo() const { return m_letGo; }

private:
    WorkingPc& m_other;
    FrozenReader& m_frozen;
    size_t m_next = 0;
    bool m_asked = false;
    Clock::time_point m_askedAt;
    std::vector<Done> m_done;
    std::optional<Clock::time_point> m_letGo;
    bool m_wentOn = false;
};

class FrozenReaderTest : public DbFixture, public LockAnswers {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
        exec(QStringLiteral("INSERT INTO saves (n) VALUES (0), (0), (0)"));
    }
    void TearDown() override
    {
        setWaitNotice(nullptr);
        DbFixture::TearDown();
    }
    qint64 saved() { return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong(); }
};

TEST_P(FrozenReaderTest, OtherPcsReadReportAndStartBehindAFrozenReaderWhileASaveWaitsForIt)
{
    for (const SaveWaits& way : kSaveWaits) {
        SCOPED_TRACE(way.name);
        const qint64 before = saved();
        // The other PCs start while this one has no connection: a forked process must not share it.
        DBTerminate();
        WorkingPc other(dbPath());
        ASSERT_TRUE(other.connected()) << "the other PC did not open the file";
        FrozenReader frozen(dbPath(), "SELECT n FROM saves");
        ASSERT_TRUE(frozen.frozen()) << "the frozen PC does not hold the file";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));

        WhileTheSaveWaits meanwhile(other, frozen);
        ScriptedNotice notice;
        notice.answer = [&] { return meanwhile.pause(way.stopped); };
        setWaitNotice(way.patient ? &notice : nullptr);
        SetDBBusyTimeout(way.patient ? 20 : 60000);
        long failure = 0;
        Clock::time_point ended;
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            if (!way.patient)
                SqliteSupport::setWhileBusy(DBNativeHandle(), [&] { meanwhile.pause(false); });
            transaction.commit();
        } catch (const AppError& error) {
            failure = error.number();
        }
        ended = Clock::now();
        SqliteSupport::setWhileBusy(DBNativeHandle(), {});
        setWaitNotice(nullptr);
        SetDBBusyTimeout(20);

        const std::vector<Done>& done = meanwhile.done();
        ASSERT_EQ(std::size(kBeside), done.size())
            << "the save did not wait for the other PC's work to end (it ended with " << failure << ")";
        for (size_t i = 0; i < done.size(); ++i) {
            SCOPED_TRACE(kBeside[i].name);
            if (kBeside[i].done) {
                EXPECT_TRUE(done[i].ok) << "failed (" << done[i].failure << ") after " << done[i].ms << " ms";
                EXPECT_LT(done[i].ms, kServedWithinMs) << "kept out behind the frozen PC";
                EXPECT_EQ(before, done[i].saves) << "did not see the saves as they stand";
            } else {
                EXPECT_FALSE(done[i].ok) << "slipped in before the waiting save";
                EXPECT_EQ(DBError::kLocked, done[i].failure);
            }
        }
        if (way.stopped) {
            EXPECT_EQ(DBError::kCancelled, failure);
            EXPECT_FALSE(DBInTransaction());
            EXPECT_TRUE(frozen.goOn()) << "the frozen PC did not end its read";
            EXPECT_EQ(before, saved()) << "a save the clerk stopped stored something";
        } else {
            EXPECT_EQ(0, failure) << "the save was not made";
            EXPECT_TRUE(meanwhile.frozenWentOn()) << "the frozen PC did not end its read";
            ASSERT_TRUE(meanwhile.letGo());
            EXPECT_LT(ended - *meanwhile.letGo(), std::chrono::seconds(10))
                << "the save did not commit once the frozen PC went on";
            EXPECT_EQ(before + 1, saved()) << "the save was lost, or more was stored";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, FrozenReaderTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
