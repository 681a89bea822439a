// The real process launcher: argument lists reach the program untouched, and a program that cannot
// start returns at once.
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/QtWarnings.h"
#include "ui/ProcessLauncher.h"

namespace {

TEST(ProcessLauncherTest, AnArgumentWithBlanksAndShellCharactersStaysOneArgument)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        GTEST_SKIP() << "no touch program on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("a b; touch injected|options");

    QProcessLauncher launcher;
    ASSERT_TRUE(launcher.startAndWait(touch, {name}, dir.path(), ProcessLauncher::WindowMode::Normal));

    EXPECT_TRUE(QFileInfo::exists(dir.filePath(name)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
}

TEST(ProcessLauncherTest, MissingProgramReturnsFalseAtOnce)
{
    QTemporaryDir dir;
    QProcessLauncher launcher;
    EXPECT_FALSE(
        launcher.startAndWait(dir.filePath(QStringLiteral("FirstCheck")), {}, dir.path(), ProcessLauncher::WindowMode::Hidden));
}

// A program run quietly tells how it ended, and what it starts in turn writes to nothing of ours: its
// output is the null device, not a pipe that would break once this side is gone. Qt has nothing to say
// about it on the console.
TEST(ProcessLauncherTest, AQuietProgramsExitCodeAndOutputToNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd/1")))
        GTEST_SKIP() << "no /proc on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seen = dir.filePath(QStringLiteral("output"));
    QProcessLauncher launcher;
    const QtWarnings warnings;
    const ProcessLauncher::Captured ended =
        launcher.startQuietly(QStringLiteral("sh"),
                              {QStringLiteral("-c"),
                               QStringLiteral("o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); "
                                              "printf '%s\\n%s' \"$o\" \"$e\" > \"$1\"; echo shown; exit 3"),
                               QStringLiteral("sh"), seen},
                              dir.path(), -1);
    EXPECT_TRUE(ended.started);
    EXPECT_FALSE(ended.timedOut);
    EXPECT_EQ(3, ended.exitCode);
    EXPECT_EQ(QString(), ended.output);
    EXPECT_EQ(QStringList(), warnings.containing(QString()));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("/dev/null\n/dev/null"), file.readAll().trimmed());

    EXPECT_FALSE(launcher.startQuietly(dir.filePath(QStringLiteral("FirstCheck")), {}, dir.path(), -1).started);
}

// A quiet program that has not ended within its time limit is stopped then: the call returns, says so
// and knows no exit code. The program would wait on its input for half a minute.
TEST(ProcessLauncherTest, AQuietProgramPastItsTimeLimitIsStopped)
{
    const QString timeout = QStandardPaths::findExecutable(QStringLiteral("timeout"));
    if (timeout.isEmpty())
        GTEST_SKIP() << "no timeout program on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessLauncher launcher;
    const QtWarnings warnings;
    const ProcessLauncher::Captured ended =
        launcher.startQuietly(timeout, {QStringLiteral("30"), QStringLiteral("cat")}, dir.path(), 300);
    EXPECT_TRUE(ended.started);
    EXPECT_TRUE(ended.timedOut);
    EXPECT_EQ(-1, ended.exitCode);
    EXPECT_EQ(QStringList(), warnings.containing(QString())) << "no process is left running";
}

}  // namespace
