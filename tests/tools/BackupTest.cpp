#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/WaitNotice.h"
#include "db/BackupCopy.h"
#include "db/LockCalls.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/KilledWriter.h"
#include "support/LockingProcess.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "tools/BackupFixture.h"
#include "tools/RecordingLauncher.h"
#include "tools/frmMsgBackUp.h"
#include "tools/modBackUp.h"
#include "ui/DialogService.h"
#include "ui/FrmWaitForOthers.h"

namespace {

TEST_F(BackupTest, MenuBackupAnsweredNoMakesNothingAndTheClosingStillOffersTheDialog)
{
    testMessages().answer(vbNo);
    EXPECT_FALSE(modBackUp::ExecBackUp(0, false, QString()));
    ASSERT_EQ(1u, testMessages().records().size());
    const auto question = testMessages().records().front();
    EXPECT_EQ(QStringLiteral("안전한 백업을 위하여 현재 사용중인 장비자재관리 프로그램을 종료합니다.\r\n계속하시겠습니까?"),
              question.text);
    EXPECT_EQ(QStringLiteral("데이터 백업(하드)"), question.title);
    EXPECT_EQ(MsgIcon::Question, question.icon);
    EXPECT_EQ(vbYes, question.defaultAnswer);
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_FALSE(modBackUp::backupStarted());

    pressInDialog(3);
    EXPECT_FALSE(modBackUp::ExecBackUpAuto(modBackUp::currentDatabaseFolder()));
}

TEST_F(BackupTest, MenuBackupAnsweredYesMakesADatedCopyAndIsNotOfferedAgain)
{
    testMessages().answer(vbYes);
    ASSERT_TRUE(modBackUp::ExecBackUp(0, false, QString()));
    EXPECT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
    EXPECT_TRUE(testMessages().lastBox().text.contains(QStringLiteral("dbMain_20261215_103000.mdb")));
    EXPECT_EQ(QFileInfo(dbPath()).absolutePath() + QLatin1Char('/'),
              GetSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로")));

    // No dialog on the way out (none is queued: one shown would fail the test), no second backup.
    EXPECT_TRUE(modBackUp::ExecBackUpAuto(modBackUp::currentDatabaseFolder()));
    EXPECT_FALSE(modBackUp::ExecBackUp(0, true, QString()));
    EXPECT_EQ(1, backupFiles().size());

    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), 3);
}

TEST_F(BackupTest, ClosingFollowsTheButtonPressed)
{
    struct Case {
        const char* name;
        int button;  // -1: Esc
        bool programPresent;
        bool closes;
        int copies;
        int started;
        bool notFoundMessage;
        const char* folderSetting = nullptr;  // the backup folder setting; nullptr: a usable folder
    };
    // A backup that did not happen keeps the program open, so that the data is not left without one.
    const Case cases[] = {
        {"server backup", 0, true, true, 0, 1, false},
        {"server backup without the program", 0, false, false, 0, 0, true},
        {"hard backup", 1, true, true, 1, 0, false},
        {"hard backup without the program", 1, false, true, 1, 0, false},
        {"hard backup into a Windows folder", 1, true, false, 0, 0, false, "C:\\백업"},
        {"close", 2, true, true, 0, 0, false},
        {"cancel", 3, true, false, 0, 0, false},
        {"Esc", -1, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modBackUp::resetForTests();
        testMessages().clear();
        QDir(m_backups).removeRecursively();
        QFile::remove(programFile());
        DeleteSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"));
        if (c.programPresent)
            makeBackupProgram();
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"),
                    c.folderSetting ? QString::fromUtf8(c.folderSetting) : m_backups);
        RecordingLauncher launcher;

        pressInDialog(c.button);
        EXPECT_EQ(c.closes, modBackUp::ExecBackUpAuto(modBackUp::currentDatabaseFolder()));

        EXPECT_EQ(c.copies, backupFiles().size());
        ASSERT_EQ(size_t(c.started), launcher.calls.size());
        if (c.started) {
            EXPECT_EQ(programFile(), launcher.calls[0].program);
            EXPECT_EQ(QStringList{QStringLiteral("SERVERUP")}, launcher.calls[0].arguments);
            EXPECT_TRUE(launcher.calls[0].detached);
        }
        const bool asked = std::any_of(testMessages().records().begin(), testMessages().records().end(),
                                       [](const auto& r) { return r.icon == MsgIcon::Question; });
        EXPECT_FALSE(asked);
        EXPECT_EQ(c.notFoundMessage,
                  testMessages().boxTexts().contains(QStringLiteral("데이터백업 프로그램을 찾을 수 없습니다.\r\n경로) ")
                                                     + QDir::toNativeSeparators(programFile())));
        if (c.copies) {
            EXPECT_EQ(QStringLiteral("데이터를 백업하였습니다.\r\n폴더) ") + m_backups
                          + QStringLiteral("\r\n파일) dbMain_20261215_103000.mdb"),
                      testMessages().lastBox().text);
            EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
        }
        const bool wrote = !GetSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로")).isEmpty();
        EXPECT_EQ(c.copies + c.started > 0, wrote);
        EXPECT_EQ(c.copies + c.started > 0, modBackUp::backupStarted());
    }
}

TEST_F(BackupTest, FailedBackupIsReportedAndLeavesTheProgramOpen)
{
    // The backup folder cannot be made: a file stands where its parent should be.
    QFile blocker(folder().filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"),
                blocker.fileName() + QStringLiteral("/sub"));

    testMessages().answer(vbYes);
    EXPECT_FALSE(modBackUp::ExecBackUp(0, false, QString()));
    EXPECT_FALSE(modBackUp::backupStarted());
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("데이터를 백업하지 못했습니다.")));

    // A later try, with a usable folder, still works.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), m_backups);
    EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    EXPECT_EQ(1, backupFiles().size());
}

TEST_F(BackupTest, CopyTakenWhileAnotherPcWritesHoldsExactlyTheCommittedRows)
{
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO kept (n) VALUES (4)");
    ASSERT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    other.exec("COMMIT");
    ASSERT_EQ(1, backupFiles().size());
    // No half-written file is left beside the copy.
    EXPECT_FALSE(backupFiles().front().startsWith(QLatin1Char('.')));
    expectCopyHolds(m_backups + QLatin1Char('/') + backupFiles().front(), QString(), 3);
}

TEST_F(BackupTest, CopyIsReadableByItsOwnerOnly)
{
    // The copy holds the whole database: the usual umask would leave it readable by every user.
    const mode_t previous = umask(022);
    const bool made = modBackUp::ExecBackUp(0, true, QString());
    umask(previous);
    ASSERT_TRUE(made);
    ASSERT_EQ(1, backupFiles().size());
    struct stat st {};
    ASSERT_EQ(0, stat(QFile::encodeName(m_backups + QLatin1Char('/') + backupFiles().front()).constData(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

// A backup ended while copying (the program killed) leaves its hidden partial copy and its journal: the
// next backup removes those of earlier copies, and nothing else of the folder.
TEST_F(BackupTest, NextBackupRemovesThePartialCopiesOfEarlierBackups)
{
    ASSERT_TRUE(QDir().mkpath(m_backups));
    const QStringList partials = {QStringLiteral(".dbMain_20261214_090000.mdb.part"),
                                  QStringLiteral(".dbMain_20261214_090000.mdb.part-journal"),
                                  QStringLiteral(".dbMain_20261213_080000_2.mdb.part")};
    const QStringList kept = {QStringLiteral("dbMain_20261213_080000.mdb"), QStringLiteral(".notes.txt.part"),
                              QStringLiteral(".dbPost_20261214_090000.mdb.part"), QStringLiteral("report.part")};
    for (const QString& name : partials + kept) {
        QFile f(m_backups + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }

    ASSERT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    QStringList expected = kept;
    expected << QStringLiteral("dbMain_20261215_103000.mdb");
    expected.sort();
    QStringList files = backupFiles();
    files.sort();
    EXPECT_EQ(expected, files);
}

// Two PCs backing up into one shared folder: the partial copy of a backup still at work on the other PC
// (it holds a lock on it) is left alone, be it of an earlier moment or of the very name this backup would
// take; only those no one holds any more are removed.
TEST_F(BackupTest, APartialCopyAnotherPcIsStillWritingIsLeftAlone)
{
    const struct {
        const char* name;
        const char* busy;  // the other PC's partial copy
        const char* copy;  // the copy this backup makes
    } cases[] = {
        {"a copy of an earlier second", ".dbMain_20261215_102959.mdb.part", "dbMain_20261215_103000.mdb"},
        {"a copy of the same second", ".dbMain_20261215_103000.mdb.part", "dbMain_20261215_103000_2.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modBackUp::resetForTests();
        QDir(m_backups).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_backups));
        const QString busy = QString::fromUtf8(c.busy);
        const QStringList names = {busy, busy + QStringLiteral("-journal"), QStringLiteral(".dbMain_20261214_090000.mdb.part"),
                                   QStringLiteral(".dbMain_20261214_090000.mdb.part-journal")};
        for (const QString& name : names) {
            QFile f(m_backups + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("SQLite format 3");
        }
        bool made = false;
        {
            // The other PC's backup: a process that locks a byte of its partial copy as the engine does.
            const LockingProcess otherPc(m_backups + QLatin1Char('/') + busy, F_WRLCK, 0x40000001, 1);
            ASSERT_TRUE(otherPc.locked()) << "the other PC could not lock its partial copy";
            made = modBackUp::ExecBackUp(0, true, QString());
        }
        EXPECT_TRUE(made);
        QStringList files = backupFiles();
        files.sort();
        QStringList expected{busy, busy + QStringLiteral("-journal"), QString::fromUtf8(c.copy)};
        expected.sort();
        EXPECT_EQ(expected, files);
        QFile other(m_backups + QLatin1Char('/') + busy);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray("SQLite format 3"), other.readAll()) << "the other PC's partial copy is untouched";
    }
}

// A backup folder on a file system that takes no byte-range locks (a share whose lock service does not
// run): the backup is made all the same, as the files beside the database go on without their locks, and
// again at the next backup. With no lock to ask about, a partial copy that changed a short while ago may be
// another PC's backup at work, and stays; an older one, which no backup writes any more, is removed.
TEST_F(BackupTest, ABackupIntoAFolderWithoutLocksIsMadeAndLeavesAFreshPartialCopyAlone)
{
    const struct AnswersAfter {
        ~AnswersAfter() { LockCalls::answerAs(LockCalls::Answers::System); }
    } systemAnswers;
    LockCalls::answerAs(LockCalls::Answers::None);
    ASSERT_TRUE(QDir().mkpath(m_backups));
    const QString fresh = QStringLiteral(".dbMain_20261215_102959.mdb.part");
    const QString old = QStringLiteral(".dbMain_20261214_090000.mdb.part");
    for (const QString& name : {fresh, old}) {
        QFile f(m_backups + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    {
        QFile f(m_backups + QLatin1Char('/') + old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString())) << testMessages().lastBox().text.toStdString();
    Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 31, 0)));
    modBackUp::resetForTests();
    EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString())) << testMessages().lastBox().text.toStdString();

    QStringList files = backupFiles();
    files.sort();
    QStringList expected{fresh, QStringLiteral("dbMain_20261215_103000.mdb"), QStringLiteral("dbMain_20261215_103100.mdb")};
    expected.sort();
    EXPECT_EQ(expected, files);
    LockCalls::answerAs(LockCalls::Answers::System);
    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103100.mdb"), QString(), 3);
}

// A backup that waits for another PC's save keeps its partial copy, though the engine holds no lock on it
// yet: the clean-up of a backup on a third PC meanwhile leaves it alone, and the backup completes.
TEST_F(BackupTest, ABackupWaitingForAnotherPcsSaveKeepsItsPartialCopyFromAnotherBackupsCleanUp)
{
    SetDBBusyTimeout(10000);
    ASSERT_TRUE(QDir().mkpath(m_backups));
    OtherPc other(dbPath());
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO kept (n) VALUES (4)");
    // The third PC: once the backup waits for the other PC's save (its partial copy made and held), it
    // cleans the folder up as a backup does and tells how many files it removed (-1: the backup never
    // waited, -4: it found no partial copy to leave alone).
    int go[2];
    int result[2];
    ASSERT_EQ(0, ::pipe(go));
    ASSERT_EQ(0, ::pipe(result));
    const QString backups = m_backups;
    const pid_t cleaner = ::fork();
    ASSERT_GE(cleaner, 0);
    if (cleaner == 0) {
        ::close(go[1]);
        ::close(result[0]);
        int removed = -1;
        pollfd told{go[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&told, 1, Readiness::kCeilingMs) == 1 && ::read(go[0], &byte, 1) == 1) {
            removed = QDir(backups).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty()
                          ? -4
                          : DBRemoveBackupPartials(backups, QRegularExpression(QStringLiteral("dbMain_[0-9_]+\\.mdb")));
        }
        ::_exit(::write(result[1], &removed, sizeof removed) == sizeof removed ? 0 : 1);
    }
    ::close(go[0]);
    ::close(result[1]);
    // The backup tells the program's window that it waits: the third PC goes on then.
    struct Waits final : WaitNotice {
        explicit Waits(int to) : to(to) {}
        bool waiting(qint64) override { return true; }
        void waitingFor(const WaitCause&) override
        {
            if (to >= 0 && ::write(to, "w", 1) == 1)
                to = -1;
        }
        void over() override {}
        int to;
    } waits(go[1]);
    WaitNotice* const before = setWaitNotice(&waits);
    // The other PC's save ends once the clean-up has run (or the third PC has given up).
    int removed = -2;
    std::thread otherPcEnds([&] {
        if (::read(result[0], &removed, sizeof removed) != sizeof removed)
            removed = -3;
        other.tryExec("ROLLBACK");
    });
    const bool made = modBackUp::ExecBackUp(0, true, QString());
    setWaitNotice(before);
    ::close(go[1]);
    otherPcEnds.join();
    ::waitpid(cleaner, nullptr, 0);
    ::close(result[0]);

    EXPECT_EQ(0, removed);
    EXPECT_TRUE(made) << testMessages().lastBox().text.toStdString();
    ASSERT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), 3);
}

// Other PCs save between the steps of a backup without waiting (the copy holds no lock then), and the
// copy holds the state of one moment with their saves in it.
TEST_F(BackupTest, OtherPcsSaveBetweenTheStepsOfABackupAndTheCopyHoldsTheirSaves)
{
    OtherPc other(dbPath());
    std::vector<int> results;
    DBBackupPace pace;
    pace.bytesPerStep = 8 * 4096;
    pace.afterStep = [&](qint64, qint64) {
        if (results.size() >= 2)
            return;
        // No busy time-out on the other PC: a save that would have to wait fails at once.
        const QByteArray insert = "INSERT INTO kept (n) VALUES (" + QByteArray::number(10 + int(results.size())) + ")";
        results.push_back(other.tryExec(insert.constData()));
    };
    SetDBBackupPace(pace);

    ASSERT_TRUE(modBackUp::ExecBackUp(0, true, QString())) << testMessages().lastBox().text.toStdString();
    EXPECT_EQ((std::vector<int>{SQLITE_OK, SQLITE_OK}), results);
    ASSERT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), 5);
}

/// A save of another PC under way for a short moment: it holds the write lock from its start until
/// end() (or the object goes), which a thread of its own calls a few milliseconds after the start.
class ShortSave {
public:
    ShortSave(OtherPc& pc, int n) : m_pc(pc)
    {
        m_pc.exec("BEGIN EXCLUSIVE");
        m_pc.exec(("INSERT INTO kept (n) VALUES (" + QByteArray::number(n) + ")").constData());
        m_thread = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_pc.exec("COMMIT");
        });
    }
    ~ShortSave() { m_thread.join(); }
    ShortSave(const ShortSave&) = delete;
    ShortSave& operator=(const ShortSave&) = delete;

private:
    OtherPc& m_pc;
    std::thread m_thread;
};

// Another PC saves now and then, each save a short moment: the backup waits for each save it meets, and
// for a later one as for the first, though the first wait began longer ago than a save's busy time-out.
TEST_F(BackupTest, ABackupWaitsForEachShortSaveOfAnotherPcItMeets)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("INSERT INTO filler (b) VALUES (zeroblob(400000))"));
    SetDBBusyTimeout(40);
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    OtherPc other(dbPath());
    std::vector<std::unique_ptr<ShortSave>> saves;
    QElapsedTimer sinceFirst;
    DBBackupPace pace;
    pace.bytesPerStep = 4096;
    pace.afterStep = [&](qint64, qint64) {
        // The first save right after the first step, which the next step waits for; the second one once
        // the busy time-out has passed twice since.
        if (saves.empty()) {
            sinceFirst.start();
        } else if (saves.size() == 1) {
            QTest::qWait(int(std::max<qint64>(0, 2 * DBBusyTimeout() - sinceFirst.elapsed())));
        } else {
            return;
        }
        saves.push_back(std::make_unique<ShortSave>(other, 100 + int(saves.size())));
    };
    SetDBBackupPace(pace);

    const bool made = modBackUp::ExecBackUp(0, true, QString());
    saves.clear();
    EXPECT_TRUE(made) << testMessages().lastBox().text.toStdString();
    ASSERT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), 5);
}

// Saves that keep coming change the file during every pass in steps: the last pass mends the copy under
// one hold of the read lock, and the copy is whole, with every save made before it. A backup set to no
// passes in steps copies under one hold at once.
TEST_F(BackupTest, ABackupThatOtherPcsKeepSavingIntoIsFinishedUnderOneLock)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 64) "
                        "INSERT INTO filler (b) SELECT randomblob(8000) FROM n"));
    for (const int passes : {3, 0}) {
        SCOPED_TRACE(passes);
        modBackUp::resetForTests();
        QDir(m_backups).removeRecursively();
        OtherPc other(dbPath());
        const qlonglong before = DBGetValue(QStringLiteral("SELECT COUNT(*) FROM kept")).toLongLong();
        int saves = 0;
        DBBackupPace pace;
        pace.bytesPerStep = 64 * 1024;
        pace.passes = passes;
        pace.afterStep = [&](qint64, qint64) {
            // A save that changes the filler too, so that the pages differ all over the file.
            const QByteArray save =
                "BEGIN; INSERT INTO kept (n) VALUES (" + QByteArray::number(100 + saves)
                + "); UPDATE filler SET b = randomblob(8000) WHERE rowid % 4 = " + QByteArray::number(saves % 4) + "; COMMIT";
            EXPECT_EQ(SQLITE_OK, other.tryExec(save.constData()));
            ++saves;
        };
        SetDBBackupPace(pace);

        EXPECT_TRUE(modBackUp::ExecBackUp(0, true, QString())) << testMessages().lastBox().text.toStdString();
        if (passes == 0)
            EXPECT_EQ(0, saves);
        else
            EXPECT_GE(saves, 3 * 8) << "a save after each step of the three passes";
        ASSERT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
        expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), before + saves);
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    }
}

// Another PC holds the write lock all along: the backup waits for it as long as it is set to (short
// here) and then says that nothing was copied, instead of waiting as long as the other PC writes.
TEST_F(BackupTest, BackupWhileAnotherPcNeverLetsGoOfTheFileGivesUpWithAWord)
{
    constexpr int kWaitMs = 600;
    DBBackupPace pace;
    pace.lockWaitMs = kWaitMs;
    SetDBBackupPace(pace);
    OtherPc other(dbPath());
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO kept (n) VALUES (4)");
    // Ends the other PC's write after 10 s, should the backup wait without limit, so that such a wait
    // fails this test rather than hangs it.
    std::mutex lock;
    std::condition_variable backupReturned;
    bool returned = false;
    std::thread otherPcEnds([&] {
        std::unique_lock<std::mutex> l(lock);
        if (!backupReturned.wait_for(l, std::chrono::seconds(10), [&] { return returned; }))
            other.tryExec("ROLLBACK");
    });
    QElapsedTimer waited;
    waited.start();
    const bool made = modBackUp::ExecBackUp(0, true, QString());
    const qint64 elapsed = waited.elapsed();
    {
        const std::lock_guard<std::mutex> l(lock);
        returned = true;
    }
    backupReturned.notify_one();
    otherPcEnds.join();

    EXPECT_FALSE(made);
    EXPECT_GE(elapsed, kWaitMs);
    EXPECT_LT(elapsed, 5000);
    EXPECT_FALSE(modBackUp::backupStarted());
    EXPECT_TRUE(backupFiles().isEmpty()) << "neither a copy nor a partial one";
    EXPECT_EQ(QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어 백업하지 못했습니다.\r\n복사된 자료는 없습니다. "
                             "잠시 후 다시 백업하세요."),
              testMessages().lastBox().text);
    EXPECT_EQ(MsgIcon::Warning, testMessages().lastBox().icon);

    // Once the other PC is done, the backup goes through.
    other.tryExec("ROLLBACK");
    ASSERT_TRUE(modBackUp::ExecBackUp(0, true, QString()));
    EXPECT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
}

/// A window that counts its paints: the main window below the backup's question.
class PaintedWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

/// The program's window of a wait for another PC, installed as the program installs it, through which the
/// test looks at what it shows and acts while it shows. Each look moves the backup's clock on by a quarter
/// of a second, so the window shows from the fifth look on.
class WatchedBackupWait final : public WaitNotice {
public:
    explicit WatchedBackupWait(std::chrono::steady_clock::time_point& clock) : m_clock(clock) { m_before = setWaitNotice(this); }
    ~WatchedBackupWait() override { setWaitNotice(m_before); }
    WatchedBackupWait(const WatchedBackupWait&) = delete;
    WatchedBackupWait& operator=(const WatchedBackupWait&) = delete;

    bool waiting(qint64 waitedMs) override
    {
        m_clock += std::chrono::milliseconds(250);
        const bool goOn = window.waiting(waitedMs);
        if (window.isVisible()) {
            if (title.isEmpty()) {
                title = window.windowTitle();
                text = window.findChild<QLabel*>(QStringLiteral("lblWait"))->text();
            }
            if (whileShown)
                whileShown();
        }
        return goOn;
    }
    void waitingFor(const WaitCause& cause) override
    {
        if (atFirstWait)
            atFirstWait();
        window.waitingFor(cause);
    }
    void over() override { window.over(); }

    FrmWaitForOthers window;
    std::function<void()> atFirstWait;
    std::function<void()> whileShown;
    QString title;
    QString text;

private:
    std::chrono::steady_clock::time_point& m_clock;
    WaitNotice* m_before = nullptr;
};

// A backup while another program of this PC holds the database file (its save under way): after 예 the
// windows below are painted again before the backup waits (before, the closed question's picture stayed for
// the whole wait), and the wait shows in the program's wait window as a save's does, saying "다른 PC나 다른
// 프로그램". Its stop ends the backup with a word and no copy; a program that lets go has the backup made; one
// that never does has the backup given up, as before, with the same words.
TEST_F(BackupTest, ABackupThatAnotherProgramKeepsWaitingShowsItsWaitWindow)
{
    enum class Other { LetsGo, Stopped, NeverLetsGo };
    const struct {
        const char* name;
        Other other;
        bool made;
        const char* box;
        MsgIcon icon;
    } cases[] = {
        {"the clerk stops waiting", Other::Stopped, false,
         "다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 백업을 그만두었습니다. 복사된 자료는 없습니다.\r\n잠시 후 다시 "
         "백업하세요.",
         MsgIcon::Information},
        {"the other program never lets go", Other::NeverLetsGo, false,
         "다른 PC나 다른 프로그램이 자료를 저장하고 있어 백업하지 못했습니다.\r\n복사된 자료는 없습니다. 잠시 후 다시 "
         "백업하세요.",
         MsgIcon::Warning},
        {"the other program lets go", Other::LetsGo, true, "데이터를 백업하였습니다.", MsgIcon::Information},
    };
    PaintedWindow below;
    below.resize(400, 300);
    below.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return below.paints > 0; }, 60000)) << "the window below never painted";
    std::chrono::steady_clock::time_point now{};
    DBBackupPace pace;
    pace.lockWaitMs = 10000;
    pace.longestPauseMs = 20;
    pace.clock = [&now] { return now; };
    SetDBBackupPace(pace);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modBackUp::resetForTests();
        testMessages().clear();
        auto otherProgram = std::make_unique<LockingProcess>(dbPath(), F_WRLCK, 0x40000000, 512);
        ASSERT_TRUE(otherProgram->locked());
        WatchedBackupWait notice(now);
        const int paintsBefore = below.paints;
        int paintsAtTheWait = -1;
        notice.atFirstWait = [&] {
            if (paintsAtTheWait < 0)
                paintsAtTheWait = below.paints;
        };
        notice.whileShown = [&] {
            if (c.other == Other::Stopped)
                QTest::mouseClick(notice.window.findChild<QPushButton*>(QStringLiteral("cmdStop")), Qt::LeftButton);
            else if (c.other == Other::LetsGo)
                otherProgram.reset();
        };
        testMessages().answer(vbYes);

        EXPECT_EQ(c.made, modBackUp::ExecBackUp(0, false, QString()));
        otherProgram.reset();
        EXPECT_GT(paintsAtTheWait, paintsBefore) << "the window below was not painted before the wait";
        EXPECT_EQ(QStringLiteral("백업 대기"), notice.title) << "the backup waited without a word";
        EXPECT_TRUE(notice.text.startsWith(QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어, 그 저장이 끝나기를 "
                                                          "기다리고 있습니다.\n끝나는 대로 백업합니다.")))
            << notice.text.toStdString();
        EXPECT_FALSE(notice.window.isVisible()) << "the wait window stayed";
        ASSERT_EQ(2, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(testMessages().lastBox().text.startsWith(QString::fromUtf8(c.box)))
            << testMessages().lastBox().text.toStdString();
        EXPECT_EQ(c.icon, testMessages().lastBox().icon);
        EXPECT_EQ(c.made ? QStringList{QStringLiteral("dbMain_20261215_103000.mdb")} : QStringList(), backupFiles());
    }
}

// Another PC saves twice during a backup, each save holding the file for most of the time a wait for the
// read lock is allowed, the two together for longer: each wait has the whole time from its own start, so
// the backup waits out both. The waits are measured by a clock of the test's own, moved on at each save;
// a save ends once the backup has met it and paused.
TEST_F(BackupTest, EachWaitForTheReadLockIsAllowedItsWholeTimeFromItsOwnStart)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("INSERT INTO filler (b) VALUES (zeroblob(100000))"));
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    OtherPc other(dbPath());
    std::mutex lock;
    std::condition_variable clockRead;
    std::chrono::steady_clock::time_point now{};
    int reads = 0;
    bool backupReturned = false;
    int saves = 0;
    std::thread saveEnds;
    DBBackupPace pace;
    pace.bytesPerStep = 4 * 4096;
    pace.lockWaitMs = 1000;
    pace.clock = [&] {
        const std::lock_guard<std::mutex> l(lock);
        ++reads;
        clockRead.notify_all();
        return now;
    };
    pace.afterStep = [&](qint64, qint64) {
        if (saves == 2)
            return;
        if (saveEnds.joinable())
            saveEnds.join();
        ++saves;
        other.exec("BEGIN EXCLUSIVE");
        other.exec(("INSERT INTO kept (n) VALUES (" + QByteArray::number(100 + saves) + ")").constData());
        int readsBefore = 0;
        {
            const std::lock_guard<std::mutex> l(lock);
            now += std::chrono::milliseconds(700);
            readsBefore = reads;
        }
        // Two reads: the start of the backup's wait and its first pause.
        saveEnds = std::thread([&, readsBefore] {
            std::unique_lock<std::mutex> l(lock);
            clockRead.wait(l, [&] { return reads >= readsBefore + 2 || backupReturned; });
            l.unlock();
            other.exec("COMMIT");
        });
    };
    SetDBBackupPace(pace);

    const bool made = modBackUp::ExecBackUp(0, true, QString());
    {
        const std::lock_guard<std::mutex> l(lock);
        backupReturned = true;
    }
    clockRead.notify_all();
    if (saveEnds.joinable())
        saveEnds.join();

    EXPECT_EQ(2, saves);
    EXPECT_TRUE(made) << testMessages().lastBox().text.toStdString();
    ASSERT_EQ(QStringList{QStringLiteral("dbMain_20261215_103000.mdb")}, backupFiles());
    expectCopyHolds(m_backups + QStringLiteral("/dbMain_20261215_103000.mdb"), QString(), 5);
}

// The backup reads the file beside the program's connection without ever letting go of that
// connection's locks: a read the program holds still keeps other PCs from writing after the backup.
TEST_F(BackupTest, TheProgramsOwnReadLockOutlastsTheBackup)
{
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(DBNativeHandle(), "BEGIN; SELECT COUNT(*) FROM kept", nullptr, nullptr, nullptr));
    const bool made = modBackUp::ExecBackUp(0, true, QString());
    OtherPc other(dbPath());
    const int writing = other.tryExec("BEGIN EXCLUSIVE");
    if (writing == SQLITE_OK)
        other.tryExec("ROLLBACK");
    sqlite3_exec(DBNativeHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_TRUE(made) << testMessages().lastBox().text.toStdString();
    EXPECT_EQ(SQLITE_BUSY, writing);
}

// A PC stopped in the middle of a save that had already written into the file: the backup copies the
// file as it was before that save (the engine undoes the save first), not the half-written pages.
TEST_F(BackupTest, ASaveCutShortInTheFileIsNotInTheCopy)
{
    exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                        "INSERT INTO filler (b) SELECT randomblob(3000) FROM n"));
    DBTerminate();
    const bool killed = KillWorkerAfter(dbPath(), 1, [](const std::function<void()>& tell) {
        // A small cache makes the engine write the changed pages into the file before the commit.
        DBExecute(QStringLiteral("PRAGMA cache_size = 8"));
        DBExecute(QStringLiteral("BEGIN IMMEDIATE"));
        DBExecute(QStringLiteral("INSERT INTO kept (n) VALUES (9)"));
        DBExecute(QStringLiteral("UPDATE filler SET b = randomblob(3000)"));
        tell();
        for (;;)
            ::pause();
    });
    ASSERT_TRUE(killed);
    ASSERT_TRUE(QFileInfo::exists(dbPath() + QStringLiteral("-journal"))) << "the save left nothing to undo";
    const QString copy = m_backups + QStringLiteral("/cut.mdb");
    ASSERT_TRUE(QDir().mkpath(m_backups));
    ASSERT_NO_THROW(BackupCopy::copyDatabaseFile(dbPath(), QString(), false, copy));
    expectCopyHolds(copy, QString(), 3);
    ASSERT_TRUE(DBConnect(copy, QString(), true, false));
    EXPECT_EQ(200, DBGetValue(QStringLiteral("SELECT COUNT(*) FROM filler")).toLongLong());
    DBTerminate();
}

TEST(BackupFolderTest, SettingIsTakenAsAFolderOfThisComputer)
{
    const QString home = QStringLiteral("/home/kim");
    const struct {
        const char* setting;
        const char* folder;  // empty: refused
    } cases[] = {
        {"", "/home/kim/백업"},
        {"  ", "/home/kim/백업"},
        {"~", "/home/kim"},
        {"~/백업", "/home/kim/백업"},
        {" ~/백업/2026/ ", "/home/kim/백업/2026"},
        {"백업", "/home/kim/백업"},
        {"자료/백업", "/home/kim/자료/백업"},
        {"../공용/백업", "/home/공용/백업"},
        {"/srv/백업", "/srv/백업"},
        {"/srv/백업/../old", "/srv/old"},
        {"C:\\백업", ""},
        {"c:/백업", ""},
        {"D:", ""},
        {"\\\\SRV\\백업", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        QString refusal;
        EXPECT_EQ(QString::fromUtf8(c.folder), modBackUp::resolveBackupFolder(QString::fromUtf8(c.setting), home, &refusal));
        if (*c.folder) {
            EXPECT_TRUE(refusal.isEmpty());
        } else {
            EXPECT_EQ(
                QStringLiteral("백업 폴더 \"") + QString::fromUtf8(c.setting).trimmed()
                    + QStringLiteral("\"은(는) 이 컴퓨터에서 쓸 수 없는 윈도우 경로입니다.\r\n"
                                     "환경설정의 백업 폴더(Config / BackupFolder)를 이 컴퓨터의 폴더(예: ~/백업)로 바꾸세요."),
                refusal);
        }
    }
}

// The folders as a user types them, through the menu backup: a relative folder lands in the home folder
// (and the message names it), never below the working folder; a Windows path is refused before asking.
TEST_F(BackupTest, MenuBackupWritesIntoTheFolderAsTypedForThisComputer)
{
    const QString home = folder().filePath(QStringLiteral("home"));
    const QString work = folder().filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(work));
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousWork = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(home));
    QDir::setCurrent(work);

    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), QStringLiteral("백업"));
    testMessages().answer(vbYes);
    const bool relativeMade = modBackUp::ExecBackUp(0, false, QString());
    const QString relativeMessage = testMessages().lastBox().text;

    modBackUp::resetForTests();
    testMessages().clear();
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), QStringLiteral("C:\\백업"));
    const bool windowsMade = modBackUp::ExecBackUp(0, false, QString());

    QDir::setCurrent(previousWork);
    qputenv("HOME", previousHome);

    EXPECT_TRUE(relativeMade);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/백업/dbMain_20261215_103000.mdb")));
    EXPECT_EQ(QStringLiteral("데이터를 백업하였습니다.\r\n폴더) ") + home
                  + QStringLiteral("/백업\r\n파일) dbMain_20261215_103000.mdb"),
              relativeMessage);
    EXPECT_FALSE(windowsMade);
    ASSERT_EQ(1u, testMessages().records().size()) << "refused before the question";
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("백업 폴더 \"C:\\백업\"은(는)")));
    EXPECT_TRUE(QDir(work).isEmpty()) << "nothing lands below the working folder";
}

TEST_F(BackupTest, CopyOfAnEncryptedDatabaseKeepsItsPasswordAndComesFromTheDatabaseInUse)
{
    // A switch to another database folder (a client on the server's share): the copy is of that one,
    // and the backup program is told that folder.
    const QString otherFolder = folder().filePath(QStringLiteral("server/DBS"));
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    const QString otherFile = otherFolder + QStringLiteral("/dbMain.mdb");
    ASSERT_NO_THROW(CreateNewDatabase(otherFile, QStringLiteral("s3cret")));
    ASSERT_TRUE(DBConnect(otherFile, QStringLiteral("s3cret"), false, false));
    g_sDBFile = otherFile;
    g_sDBPath = otherFolder;
    exec(QStringLiteral("CREATE TABLE kept (n INTEGER)"));
    exec(QStringLiteral("INSERT INTO kept (n) VALUES (7)"));

    ASSERT_TRUE(modBackUp::ExecBackUp(0, true, QStringLiteral("/stale/folder/")));
    EXPECT_EQ(otherFolder + QLatin1Char('/'),
              GetSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로")));
    ASSERT_EQ(1, backupFiles().size());
    const QString copy = m_backups + QLatin1Char('/') + backupFiles().front();
    expectCopyHolds(copy, QStringLiteral("s3cret"), 1);
    testMessages().clear();
    EXPECT_FALSE(DBConnect(copy, QString(), true, false));
}

TEST_F(BackupTest, DialogAnswersEnterWithTheHardBackupAndEscWithCancel)
{
    struct Case {
        const char* name;
        std::function<void(QDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"Enter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, 1},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 3},
        {"closed", [](QDialog& d) { d.close(); }, 3},
        {"종 료", [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdResult_2")), Qt::LeftButton); },
         2},
        {"서버백업",
         [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdResult_0")), Qt::LeftButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMsgBackUp dialog(QStringLiteral("/home/user/백업"));
        EXPECT_EQ(3, dialog.Result());
        DialogService::pushDriver(c.act);
        ExecDialog(dialog);
        EXPECT_EQ(c.result, dialog.Result());
    }
    frmMsgBackUp dialog(QStringLiteral("/home/user/백업"));
    const QStringList captions = {QStringLiteral("서버백업"), QStringLiteral("하드백업"), QStringLiteral("종 료"),
                                  QStringLiteral("취 소")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(captions[i], dialog.findChild<QPushButton*>(QStringLiteral("cmdResult_%1").arg(i))->text());
    if (qEnvironmentVariableIsSet("EQUIP_GRAB"))
        dialog.grab().save(qEnvironmentVariable("EQUIP_GRAB") + QStringLiteral("/frmMsgBackUp.png"));
}

}  // namespace
