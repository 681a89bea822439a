// The real process launcher: argument lists reach the program untouched, and a program that cannot
// start returns at once.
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

}  // namespace
