// Several PCs saving into one database file at once: every writer gets its turn at the write lock.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBTransaction.h"
#include "db/LockCalls.h"
#include "db/Recordset.h"
#include "db/WriterTurns.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/Readiness.h"
#include "support/SavingWriter.h"
#include "support/ScriptedMessageService.h"

namespace {

class ConcurrentWritersTest : public DbFixture, public LockAnswers {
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

    /// Saves `count` rows of the writer 2, each in a transaction of its own and each to go through; how
    /// long each took (milliseconds).
    static std::vector<qint64> timedSaves(int count)
    {
        std::vector<qint64> times;
        for (int i = 0; i < count; ++i) {
            QElapsedTimer clock;
            clock.start();
            QString refusal;
            EXPECT_TRUE(saveOnce(2, &refusal)) << refusal.toStdString();
            times.push_back(clock.elapsed());
        }
        return times;
    }

    /// How many of the saves took `ms` milliseconds or longer, with their times for a failure's message.
    static long longerThan(const std::vector<qint64>& times, qint64 ms, std::string* all)
    {
        for (const qint64 t : times)
            *all += std::to_string(t) + " ";
        return long(std::count_if(times.begin(), times.end(), [ms](qint64 t) { return t >= ms; }));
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
        while (clock.elapsed() < milliseconds)
            tally.saveOnce(writer);
        DBTerminate();
        const bool written = ::write(out, &tally, sizeof tally) == sizeof tally;
        ::_exit(written ? 0 : 3);
    }

    /// Runs the writers, each in a process of its own, saving without pause for the given time with the
    /// program's own busy time-out, and gathers their tallies.
    std::vector<WriterTally> runWriters(int writers, int seconds)
    {
        std::vector<pid_t> children(size_t(writers), -1);
        std::vector<int> pipes(size_t(writers), -1);
        for (int w = 0; w < writers; ++w) {
            int ends[2];
            if (::pipe(ends) != 0) {
                ADD_FAILURE() << "no pipe for writer " << w + 1;
                break;
            }
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ends[0]);
                writeUntil(w + 1, seconds * 1000, ends[1]);
            }
            ::close(ends[1]);
            children[size_t(w)] = child;
            pipes[size_t(w)] = ends[0];
        }
        std::vector<WriterTally> tallies(static_cast<size_t>(writers));
        for (int w = 0; w < writers; ++w) {
            if (children[size_t(w)] <= 0) {
                ADD_FAILURE() << "writer " << w + 1 << " did not start";
                continue;
            }
            const bool read = ::read(pipes[size_t(w)], &tallies[size_t(w)], sizeof(WriterTally)) == sizeof(WriterTally);
            ::close(pipes[size_t(w)]);
            int status = 0;
            ::waitpid(children[size_t(w)], &status, 0);
            EXPECT_TRUE(read) << "writer " << w + 1 << " ended with status " << status;
        }
        for (int w = 0; w < writers; ++w) {
            const WriterTally& tally = tallies[size_t(w)];
            std::printf("writer %d: %d saved, %d refused, longest wait %d ms\n", w + 1, tally.saved, tally.refused,
                        tally.longestWaitMs);
        }
        return tallies;
    }

    static int writersSeconds(int fallback)
    {
        return qEnvironmentVariableIsEmpty("EQUIP_WRITERS_SECONDS") ? fallback
                                                                    : qEnvironmentVariableIntValue("EQUIP_WRITERS_SECONDS");
    }

    /// Turns: each writer saves at least a fifth of all saves (a third is an even share), and no save
    /// waits out the busy time-out. The file holds every save.
    void expectEachGotItsTurns(const std::vector<WriterTally>& tallies)
    {
        int total = 0;
        for (const WriterTally& tally : tallies)
            total += tally.saved;
        for (size_t w = 0; w < tallies.size(); ++w) {
            SCOPED_TRACE(w + 1);
            EXPECT_GE(tallies[w].saved * 5, total);
            EXPECT_EQ(0, tallies[w].refused);
        }
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        EXPECT_EQ(total, DBGetCount(QStringLiteral("saves"), QString()));
    }
};

// Three PCs saving without pause for a while (EQUIP_WRITERS_SECONDS, 6 s by default): none of them
// spends the run failing each save after the busy time-out while the others save hundreds, though the
// engine's own wait polls ever more slowly and the writer that just committed takes the lock again at
// once.
TEST_P(ConcurrentWritersTest, ThreeWritersSavingWithoutPauseEachGetTheirSavesThrough)
{
    DBTerminate();
    // The program's own busy time-out, not the fixture's short one.
    SetDBBusyTimeout(3000);
    expectEachGotItsTurns(runWriters(3, writersSeconds(6)));
}

/// Another PC's writer that announced its wait for the write lock and never takes its turn (hung, or a PC
/// whose lock the share keeps): it holds the waiting mark of the turns file until it is ended.
class HungWaiter : public LockingProcess {
public:
    explicit HungWaiter(const QString& databaseFile) : LockingProcess(databaseFile + QStringLiteral("-writers"), F_RDLCK, 0, 1) {}
};

// A writer that announced its wait and then hung (or a PC whose lock the share keeps) holds a save back
// only for a moment while the database is free, and the saves after it not at all. Were it not passed
// over, each save would let it go first for half the busy time-out (a second here); were it passed over
// anew at every save, each would wait a fifth of a second for it. (On a busy machine a save may take that
// long of its own now and then, but not most of them.)
TEST_P(ConcurrentWritersTest, AWaiterThatNeverTakesItsTurnHoldsNoSaveBack)
{
    SetDBBusyTimeout(2000);
    constexpr int kSaves = 10;
    const HungWaiter waiter(dbPath());
    ASSERT_TRUE(waiter.locked()) << "the waiter could not lock the turns file";
    const std::vector<qint64> times = timedSaves(kSaves);
    std::string all;
    EXPECT_LT(times.front(), 1000) << "the first save let the hung waiter go first for half the busy time-out";
    EXPECT_LT(longerThan({times.begin() + 1, times.end()}, 200, &all), kSaves / 2) << "saves: " << all << "ms";
}

// Three PCs saving without pause while a fourth hangs with its waiting mark held from the start: each
// gets its share of the saves and none is refused. (How long their saves wait beside it is measured by
// the writers' benchmark: a bound on it here would fail on a busy machine.)
TEST_P(ConcurrentWritersTest, ThreeWritersBesideAWaiterThatNeverTakesItsTurnEachGetTheirSavesThrough)
{
    DBTerminate();
    SetDBBusyTimeout(3000);
    const HungWaiter waiter(dbPath());
    ASSERT_TRUE(waiter.locked()) << "the waiter could not lock the turns file";
    expectEachGotItsTurns(runWriters(3, writersSeconds(6)));
}

// A writer of another PC that goes on moving its waiting mark (within its run of bytes, as a waiting
// writer does) and never takes its turn shows another byte at every look: it is let go for one moment,
// not at every save of this PC. Were it let go at every save, each would wait for the write lock to lie
// free a while (50 ms) first.
TEST_P(ConcurrentWritersTest, AWaiterThatMovesItsMarkButNeverTakesItsTurnIsLetGoOnceNotAtEverySave)
{
    SetDBBusyTimeout(3000);
    constexpr int kSaves = 40;
    const MovingLockProcess waiter(dbPath() + QStringLiteral("-writers"), 7 * WriterTurns::kMarksOfAWaiter,
                                   WriterTurns::kMarksOfAWaiter, 5);
    ASSERT_TRUE(waiter.locked()) << "the waiter could not lock the turns file";
    // On a busy machine a save may take 50 ms of its own now and then, but not most of them. (A bound
    // against the same saves alone does not hold when the machine's disk is busy in one of the two runs
    // only.)
    std::string all;
    EXPECT_LT(longerThan(timedSaves(kSaves), 50, &all), kSaves / 2) << "saves: " << all << "ms";
}

// Letting others go first and waiting for the lock share one busy time-out: while another PC writes and a
// third waits, a save gives up after the busy time-out, not after twice that.
TEST_P(ConcurrentWritersTest, ASaveWaitsNoLongerThanTheBusyTimeOutInAll)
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

/// True once another process holds a lock on the waiting marks of the turns file (false when none did
/// within the ceiling of a test's waits).
bool anotherWaits(const QString& databaseFile)
{
    const int fd = ::open(QFile::encodeName(databaseFile + QStringLiteral("-writers")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool waits = false;
    while (!waits && clock.elapsed() < Readiness::kCeilingMs) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = WriterTurns::kWaitingMarks;
        waits = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        std::this_thread::yield();
    }
    ::close(fd);
    return waits;
}

// A writer of another PC that has waited for the write lock longer than a mark may stand on one byte is
// still let go first when the lock comes free: it keeps its mark fresh while it waits.
TEST_P(ConcurrentWritersTest, AWriterWaitingLongerThanAMarkStandsIsStillLetGoFirst)
{
    constexpr int kTimeoutMs = 1200;
    // Both connect while the file is free; then the other PC writes, and the waiter starts its save.
    int connected[2];
    int go[2];
    ASSERT_EQ(0, ::pipe(connected));
    ASSERT_EQ(0, ::pipe(go));
    DBTerminate();
    const pid_t waiter = ::fork();
    ASSERT_GE(waiter, 0);
    if (waiter == 0) {
        ::close(connected[0]);
        ::close(go[1]);
        SetDBBusyTimeout(10000);
        char byte = 1;
        if (!DBConnect(dbPath(), QString(), false, false) || ::write(connected[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(2);
        ::_exit(saveOnce(2) ? 0 : 1);
    }
    ::close(connected[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(1, ::read(connected[0], &byte, 1));
    SetDBBusyTimeout(kTimeoutMs);
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    OtherPc writing(dbPath());
    writing.exec("BEGIN EXCLUSIVE");
    ASSERT_EQ(1, ::write(go[1], &byte, 1));
    ::close(connected[0]);
    ::close(go[1]);
    const bool waits = anotherWaits(dbPath());
    // While the other PC still writes, a save of this one gives up after its busy time-out: by then the
    // waiter has waited longer than a mark may stand on one byte.
    QElapsedTimer clock;
    clock.start();
    const bool savedWhileWriting = saveOnce(1);
    const qint64 waited = clock.elapsed();
    writing.exec("ROLLBACK");
    // The other PC's writer goes first, and its save may take a while on a busy machine: this one waits
    // for it as long as it needs.
    SetDBBusyTimeout(10000);
    const bool savedAfter = saveOnce(1);
    int status = 0;
    ::waitpid(waiter, &status, 0);

    ASSERT_TRUE(waits) << "the other PC's writer did not wait";
    EXPECT_FALSE(savedWhileWriting);
    EXPECT_GE(waited, kTimeoutMs * 9 / 10);
    EXPECT_TRUE(savedAfter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the waiting writer's save failed";
    Recordset rs;
    ASSERT_GT(DBOpenRecordset(rs, QStringLiteral("SELECT writer FROM saves ORDER BY rowid")), 0);
    QList<int> order;
    for (; !rs.eof(); rs.moveNext())
        order.append(rs.field("writer").toInt());
    CloseRecordset(rs);
    EXPECT_EQ((QList<int>{2, 1}), order);
}

/// Opens a pipe for writing after a few seconds unless ended before: an open for reading that waits for a
/// writer then returns, so that such a wait fails the test instead of hanging it.
class PipeWriterLater {
public:
    explicit PipeWriterLater(const QString& pipe)
        : m_thread([this, path = QFile::encodeName(pipe)] {
              std::unique_lock<std::mutex> lock(m_lock);
              if (m_ended.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
                  return;
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~PipeWriterLater()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    PipeWriterLater(const PipeWriterLater&) = delete;
    PipeWriterLater& operator=(const PipeWriterLater&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

/// While it lives, the calling thread keeps to the permissions of files as any user does, a superuser too
/// (whose powers to read and write past them are taken back when it ends).
class KeepingToPermissions {
public:
    KeepingToPermissions()
    {
        if (::syscall(SYS_capget, &m_header, m_kept) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_kept[0], m_kept[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~KeepingToPermissions()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_kept);
    }
    KeepingToPermissions(const KeepingToPermissions&) = delete;
    KeepingToPermissions& operator=(const KeepingToPermissions&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_kept[2]{};
    bool m_lowered = false;
};

// Whatever stands beside the database under the name of the file of the marks of several PCs (the writers'
// turns): only a regular file of the folder that the program may read serves.
// Anything else never stops the program (a pipe would wait for a writer without end), is never followed
// out of the folder nor made there, and the saves go on without the file, the user told once, and why.
TEST_P(ConcurrentWritersTest, ASideFileThatIsNoRegularFileOfTheFolderIsLeftAloneAndSavesGoOn)
{
    const QString outside = folder().filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString missing = outside + QStringLiteral("/made-by-the-open");
    const QString existing = outside + QStringLiteral("/someone's file");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    const struct SideFile {
        const char* suffix;
        QString cannotUse;  // the warning's first line
    } sideFiles[] = {
        {"-writers", QStringLiteral("여러 PC의 저장 차례를 맞추는 파일을 쓸 수 없습니다.")},
    };
    const QString link = QStringLiteral("링크입니다. 링크는 따라가지 않습니다.");
    const struct Case {
        const char* name;
        std::function<bool(const QString& side)> plant;
        QString reason;  // empty: no warning
    } cases[] = {
        {"a regular file", [](const QString& side) { return QFile(side).open(QIODevice::WriteOnly); }, {}},
        {"a pipe", [](const QString& side) { return ::mkfifo(QFile::encodeName(side).constData(), 0666) == 0; },
         QStringLiteral("같은 이름의 파이프가 있습니다.")},
        {"a link to no file", [&](const QString& side) { return QFile::link(missing, side); }, link},
        {"a link to a file elsewhere", [&](const QString& side) { return QFile::link(existing, side); }, link},
        {"a folder", [](const QString& side) { return QDir().mkdir(side); }, QStringLiteral("같은 이름의 폴더가 있습니다.")},
        {"a file no one may read",
         [](const QString& side) {
             return QFile(side).open(QIODevice::WriteOnly) && ::chmod(QFile::encodeName(side).constData(), 0) == 0;
         },
         QStringLiteral("이 파일을 만들거나 읽고 쓸 권한이 없습니다.")},
    };
    DBTerminate();
    int n = 0;
    for (const SideFile& sideFile : sideFiles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sideFile.suffix) + ": " + c.name);
            // A database of its own for each case: the warning is given once for each file in a run.
            const QString database = folder().filePath(QStringLiteral("case%1/dbMain.mdb").arg(++n));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
            ASSERT_NO_THROW(CreateNewDatabase(database, QString()));
            const QString side = database + QLatin1String(sideFile.suffix);
            ASSERT_TRUE(c.plant(side));
            testMessages().clear();
            for (int connect = 0; connect < 2; ++connect) {
                SCOPED_TRACE(connect == 0 ? "first connection" : "second connection");
                QElapsedTimer clock;
                clock.start();
                bool connected = false;
                {
                    const PipeWriterLater unblock(side);
                    const KeepingToPermissions asAnyUser;
                    connected = DBConnect(database, QString(), false, false);
                }
                EXPECT_LT(clock.elapsed(), 4000) << "the open waited";
                ASSERT_TRUE(connected);
                if (connect == 0)
                    exec(QStringLiteral("CREATE TABLE saves (writer INTEGER, n INTEGER)"));
                QString refusal;
                EXPECT_TRUE(saveOnce(1, &refusal)) << refusal.toStdString();
                // Said at the first connection only, with the reason in the user's words (no system text
                // in English).
                const bool warned = connect == 0 && !c.reason.isEmpty();
                EXPECT_EQ(warned ? 1u : 0u, testMessages().records().size());
                if (warned && !testMessages().records().empty()) {
                    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
                    const QStringList lines = testMessages().lastBox().text.split(QStringLiteral("\r\n"));
                    EXPECT_EQ(sideFile.cannotUse, lines.value(0));
                    EXPECT_TRUE(lines.contains(QStringLiteral("파일) ") + QDir::toNativeSeparators(side)));
                    EXPECT_TRUE(lines.contains(QStringLiteral("이유) ") + c.reason))
                        << lines.join(QLatin1Char('|')).toStdString();
                }
                testMessages().clear();
                DBTerminate();
            }
            EXPECT_FALSE(QFileInfo::exists(missing));
            QFile kept(existing);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(QByteArray("kept"), kept.readAll());
        }
    }
}

// On a file system that takes no byte-range locks (a share whose lock service does not answer), the file of
// the writers' turns beside the database is of no use: the user is told once, and why, and saves go on
// without it.
TEST_P(ConcurrentWritersTest, SideFilesWhoseLocksTheSystemRefusesAreToldOfOnceAndSavesGoOn)
{
    const QStringList cannotUse = {QStringLiteral("여러 PC의 저장 차례를 맞추는 파일을 쓸 수 없습니다.")};
    const QString reason = QStringLiteral("이유) 이 파일이 있는 폴더(공유 폴더)가 파일 잠금을 받지 않습니다. 서버의 공유 "
                                          "설정에서 잠금을 쓸 수 있게 해야 합니다.");
    DBTerminate();
    LockCalls::answerAs(LockCalls::Answers::None);
    for (int connect = 0; connect < 2; ++connect) {
        SCOPED_TRACE(connect == 0 ? "first connection" : "second connection");
        testMessages().clear();
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        QString refusal;
        EXPECT_TRUE(saveOnce(1, &refusal)) << refusal.toStdString();
        QStringList firstLines;
        for (const ScriptedMessageService::Record& record : testMessages().records()) {
            const QStringList lines = record.text.split(QStringLiteral("\r\n"));
            firstLines.append(lines.value(0));
            EXPECT_EQ(MsgIcon::Warning, record.icon);
            EXPECT_TRUE(lines.contains(reason)) << lines.join(QLatin1Char('|')).toStdString();
        }
        firstLines.sort();
        QStringList expected = connect == 0 ? cannotUse : QStringList();
        expected.sort();
        EXPECT_EQ(expected, firstLines);
        DBTerminate();
    }
    LockCalls::answerAs(GetParam());
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    EXPECT_EQ(2, DBGetCount(QStringLiteral("saves"), QString()));
}

INSTANTIATE_TEST_SUITE_P(Locks, ConcurrentWritersTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
