#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "tools/RecordingLauncher.h"
#include "tools/frmMsgBackUp.h"
#include "tools/modBackUp.h"
#include "ui/DialogService.h"

namespace {

class BackupTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        modBackUp::resetForTests();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sDBFile = dbPath();
        g_sDBPath = QFileInfo(dbPath()).absolutePath();
        m_backups = folder().filePath(QStringLiteral("backups"));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), m_backups);
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        exec(QStringLiteral("CREATE TABLE kept (n INTEGER)"));
        exec(QStringLiteral("INSERT INTO kept (n) VALUES (1), (2), (3)"));
    }
    void TearDown() override
    {
        Clock::reset();
        modBackUp::resetForTests();
        DbFixture::TearDown();
    }

    QStringList backupFiles() const { return QDir(m_backups).entryList(QDir::Files | QDir::Hidden); }
    QString programFile() const { return folder().filePath(QStringLiteral("데이터압축.EXE")); }
    void makeBackupProgram() const
    {
        QFile f(programFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    static void pressInDialog(int index)
    {
        DialogService::pushDriver([index](QDialog& d) {
            if (index < 0) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return;
            }
            auto* b = d.findChild<QPushButton*>(QStringLiteral("cmdResult_%1").arg(index));
            ASSERT_NE(nullptr, b);
            QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    // Opens a copy through the program's own open path and reads what it holds.
    static void expectCopyHolds(const QString& file, const QString& password, qlonglong rows)
    {
        ASSERT_TRUE(DBConnect(file, password, true, false)) << file.toStdString();
        EXPECT_EQ(QStringLiteral("ok"), DBGetValue(QStringLiteral("PRAGMA integrity_check")).toString());
        EXPECT_EQ(rows, DBGetValue(QStringLiteral("SELECT COUNT(*) FROM kept")).toLongLong());
        DBTerminate();
    }

    QString m_backups;
};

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
    };
    const Case cases[] = {
        {"server backup", 0, true, true, 0, 1, false},
        {"server backup without the program", 0, false, true, 0, 0, true},
        {"hard backup", 1, true, true, 1, 0, false},
        {"hard backup without the program", 1, false, true, 1, 0, false},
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
        EXPECT_EQ(c.notFoundMessage, testMessages().boxTexts().contains(QStringLiteral("데이터백업 프로그램을 찾을 수 없습니다.\r\n경로) ")
                                                                        + QDir::toNativeSeparators(programFile())));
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
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder"), blocker.fileName() + QStringLiteral("/sub"));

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
    EXPECT_EQ(otherFolder + QLatin1Char('/'), GetSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로")));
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
        {"종 료", [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdResult_2")), Qt::LeftButton); }, 2},
        {"서버백업", [](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdResult_0")), Qt::LeftButton); }, 0},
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
    const QStringList captions = {QStringLiteral("서버백업"), QStringLiteral("하드백업"), QStringLiteral("종 료"), QStringLiteral("취 소")};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(captions[i], dialog.findChild<QPushButton*>(QStringLiteral("cmdResult_%1").arg(i))->text());
    if (qEnvironmentVariableIsSet("EQUIP_GRAB"))
        dialog.grab().save(qEnvironmentVariable("EQUIP_GRAB") + QStringLiteral("/frmMsgBackUp.png"));
}

}  // namespace
