/*
 * Tests modReInst::GoReInst, which asks the user, copies the reinstall manager and its library
 * into a target folder, stores settings for the manager and starts it. The fixture supplies a
 * temporary program folder, the target path and a short start delay. Each test lays out files,
 * queues the answer to the question, makes the call, then checks messages, settings, copied files
 * and recorded launches. In all but the last test a RecordingLauncher catches the start.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/RecordingLauncher.h"
#include "tools/modReInst.h"

namespace {

class ReinstallTest : public testing::Test {
protected:
    // The title must be set before SaveSetting, because it is the name the folder setting is
    // stored under. The target's parent folder "data" is not created here, so a test can tell from
    // the missing target that nothing was copied. The start delay outlives the fixture, which is
    // why TearDown sets it to 1000 again.
    void SetUp() override
    {
        g_sAppTitle = QStringLiteral("장비자재관리");
        m_target = m_folder.filePath(QStringLiteral("data/TLSoft"));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ReinstallFolder"), m_target);
        modReInst::setStartDelay(5);
    }
    void TearDown() override
    {
        // GoReInst stores its values under the manager's own name, not the application title, so
        // both places are cleared. Values left here would break the tests that expect them to be
        // empty.
        DeleteSetting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"));
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ReinstallFolder"));
        modReInst::setStartDelay(1000);
    }
    void write(const QString& path, const QByteArray& content) const
    {
        QFile f(path);
        // A fatal assertion leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void makeFiles(bool manager, bool library) const
    {
        // The contents end in "v2" so that a fresh copy can be told from the "v1" files of an
        // earlier reinstall.
        if (manager)
            write(m_folder.filePath(QStringLiteral("VuDeveVerez.exe")), "manager v2");
        if (library)
            write(m_folder.filePath(QStringLiteral("libmySQL.dll")), "library v2");
    }
    static QString setting(const char* key)
    {
        return GetSetting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), QString::fromLatin1(key));
    }

    TestProgramFolder m_folder;
    QString m_target;
};

TEST_F(ReinstallTest, MissingFilesAreNamedAndNothingIsTouched)
{
    struct Case {
        bool manager;
        bool library;
        const char* message;
    };
    // The last row lacks both files and expects only the manager to be named, which fixes the
    // order of the checks: manager first, then library.
    const Case cases[] = {
        {false, true, "재설치관리자(VuDeveVerez.exe)를 찾을 수 없습니다."},
        {true, false, "DB라이브러리(libmySQL.dll)를 찾을 수 없습니다."},
        {false, false, "재설치관리자(VuDeveVerez.exe)를 찾을 수 없습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Rows share one folder. Without this, the library made for the first row would still be
        // there in the second, which needs it missing.
        QFile::remove(m_folder.filePath(QStringLiteral("VuDeveVerez.exe")));
        QFile::remove(m_folder.filePath(QStringLiteral("libmySQL.dll")));
        makeFiles(c.manager, c.library);
        testMessages().clear();
        RecordingLauncher launcher;
        EXPECT_FALSE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));
        EXPECT_EQ(QStringList{QString::fromUtf8(c.message)}, testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_TRUE(launcher.calls.empty());
        EXPECT_FALSE(QFileInfo::exists(m_target));
        EXPECT_TRUE(setting("FileURL").isEmpty());
    }
}

TEST_F(ReinstallTest, AnsweringNoChangesNothing)
{
    makeFiles(true, true);
    RecordingLauncher launcher;
    // The answer is queued before the call because GoReInst asks its question while it runs.
    testMessages().answer(vbNo);
    EXPECT_FALSE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));
    const auto question = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("정말 재설치 하시겠습니까?\r\n[") + QDir::toNativeSeparators(m_folder.path())
                  + QStringLiteral("]경로내 모든 파일 삭제됨(DB제외)\r\n\r\n※ 개발자는 소스삭제 주의요함"),
              question.text);
    EXPECT_EQ(MsgIcon::Question, question.icon);
    // No is the default answer, so a careless Enter does not start a reinstall that deletes files.
    EXPECT_EQ(vbNo, question.defaultAnswer);
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_FALSE(QFileInfo::exists(m_target));
    EXPECT_TRUE(setting("DestAppPath").isEmpty());
}

TEST_F(ReinstallTest, CopiesReplaceOlderOnesAndTheManagerStartsWithZero)
{
    makeFiles(true, true);
    // Older copies are put in the way first: both files go from "v1" to "v2" only if the copy step
    // replaces existing files.
    ASSERT_TRUE(QDir().mkpath(m_target));
    write(m_target + QStringLiteral("/VuDeveVerez.exe"), "manager v1");
    write(m_target + QStringLiteral("/libmySQL.dll"), "library v1");
    RecordingLauncher launcher;
    testMessages().answer(vbYes);
    ASSERT_TRUE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));

    // Must be fatal, since the lines below index calls[0].
    ASSERT_EQ(1u, launcher.calls.size());
    EXPECT_EQ(m_target + QStringLiteral("/VuDeveVerez.exe"), launcher.calls[0].program);
    EXPECT_EQ(QStringList{QStringLiteral("0")}, launcher.calls[0].arguments);
    EXPECT_TRUE(launcher.calls[0].detached);
    for (const char* name : {"VuDeveVerez.exe", "libmySQL.dll"}) {
        QFile f(m_target + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().endsWith("v2")) << name;
    }
    // The second argument arrives as FileURL and the first as DBFoldName; DestAppPath is the
    // program folder with native separators.
    EXPECT_EQ(QStringLiteral("duvane.exe"), setting("FileURL"));
    EXPECT_EQ(QDir::toNativeSeparators(m_folder.path()), setting("DestAppPath"));
    EXPECT_EQ(QStringLiteral("DBS"), setting("DBFoldName"));
}

TEST_F(ReinstallTest, AStepThatFailsStopsTheReinstallBeforeTheManagerStarts)
{
    makeFiles(true, true);
    // The target folder cannot be made: a file stands in its place.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_target).absolutePath()));
    write(m_target, "in the way");
    RecordingLauncher launcher;
    testMessages().answer(vbYes);
    EXPECT_FALSE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));
    EXPECT_TRUE(launcher.calls.empty());
    // Only the fixed tail is compared; the text before it depends on the error.
    EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral(") in procedure GoReInst of Module modReInst")));
    // Still empty, so the settings are not written ahead of the step that failed.
    EXPECT_TRUE(setting("FileURL").isEmpty());

    // The manager that cannot be started is reported as well, and the call gives false.
    QFile::remove(m_target);
    // With the blocking file gone, the same call gets as far as the launcher, which now refuses.
    // The list was empty until here, so the single entry below is this attempt.
    launcher.startable = false;
    testMessages().answer(vbYes);
    EXPECT_FALSE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));
    EXPECT_EQ(1u, launcher.calls.size());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("재설치관리자(VuDeveVerez.exe)를 실행할 수 없습니다.")));
}

TEST_F(ReinstallTest, AManagerThisComputerCannotRunIsSaidSo)
{
    // The real launcher: the copied manager is there, but it is no program of this computer.
    makeFiles(true, true);
    // No RecordingLauncher is installed here. The copied "program" holds just the text "manager
    // v2", so the system cannot execute it.
    testMessages().answer(vbYes);
    EXPECT_FALSE(modReInst::GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe")));
    // The copy comes before the start, so the file stays in the target although the call gives
    // false.
    ASSERT_TRUE(QFileInfo::exists(m_target + QStringLiteral("/VuDeveVerez.exe")));
    EXPECT_EQ(QStringLiteral("재설치관리자(VuDeveVerez.exe)를 실행할 수 없습니다.\r\n[")
                  + QDir::toNativeSeparators(m_target + QStringLiteral("/VuDeveVerez.exe"))
                  + QStringLiteral("]\r\n이 컴퓨터에서 실행할 수 있는 프로그램이 아니거나 실행 권한이 없습니다.\r\n"
                                   "재설치는 진행되지 않았습니다."),
              testMessages().lastBox().text);
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
}

}  // namespace
