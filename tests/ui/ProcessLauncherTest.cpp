// The real process launcher: argument lists reach the program untouched, and a program that cannot
// start returns at once.
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
// output is the null device, not a pipe that would break once this side is gone.
TEST(ProcessLauncherTest, AQuietProgramsExitCodeAndOutputToNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd/1")))
        GTEST_SKIP() << "no /proc on this machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seen = dir.filePath(QStringLiteral("output"));
    QProcessLauncher launcher;
    const ProcessLauncher::Captured ended = launcher.startQuietly(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); "
                                              "printf '%s\\n%s' \"$o\" \"$e\" > \"$1\"; echo shown; exit 3"),
                               QStringLiteral("sh"), seen},
        dir.path());
    EXPECT_TRUE(ended.started);
    EXPECT_EQ(3, ended.exitCode);
    EXPECT_EQ(QString(), ended.output);
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("/dev/null\n/dev/null"), file.readAll().trimmed());

    EXPECT_FALSE(launcher.startQuietly(dir.filePath(QStringLiteral("FirstCheck")), {}, dir.path()).started);
}

}  // namespace
