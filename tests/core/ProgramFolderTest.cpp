/*
 * Tests how the program folder is chosen from the command line, an environment text and the
 * executable's folder, and how paths below it are built. Choosing takes its inputs as arguments,
 * whereas the path functions read one folder set beforehand for the whole process.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/ProgramFolder.h"

namespace {

TEST(ProgramFolderTest, ResolutionOrder)
{
    QTemporaryDir exeDir;
    ASSERT_TRUE(exeDir.isValid());
    const QString exe = exeDir.path();

    struct Case {
        const char* name;
        QStringList args;
        QString env;
        QString expected;
    };
    // The closing slash of /opt/a/ is dropped from the result. In the last case no word follows
    // the option, so the choice moves on to /env.
    const Case cases[] = {
        {"option with equals wins", {"prog", "--program-folder=/opt/a/"}, "/env", "/opt/a"},
        {"option as two words", {"prog", "--program-folder", "/opt/b"}, "/env", "/opt/b"},
        {"environment next", {"prog"}, "/env/x", "/env/x"},
        {"writable executable folder last", {"prog"}, "", exe},
        {"option without value is ignored", {"prog", "--program-folder"}, "/env", "/env"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ProgramFolder::resolve(c.args, c.env, exe)) << c.name;
}

TEST(ProgramFolderTest, UnwritableExecutableFolderFallsBackToUserData)
{
    const QString resolved = ProgramFolder::resolve({QStringLiteral("prog")}, {}, QStringLiteral("/nonexistent/folder"));
    // Only the last path component is checked, because the part before it depends on the machine
    // and user.
    EXPECT_TRUE(resolved.endsWith(QStringLiteral("/EquipCenter"))) << resolved.toStdString();
    EXPECT_NE(QStringLiteral("/nonexistent/folder"), resolved);
}

TEST(ProgramFolderTest, PathsBelowTheFolder)
{
    QTemporaryDir dir;
    ProgramFolder::set(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(dir.path(), ProgramFolder::path());
    EXPECT_EQ(dir.path() + QStringLiteral("/DBS"), ProgramFolder::dbsFolder());
    EXPECT_EQ(dir.path() + QStringLiteral("/FormIni/a.ini"), ProgramFolder::filePath(QStringLiteral("FormIni/a.ini")));
    const QString made = ProgramFolder::ensureFolder(QStringLiteral("ExpExcel"));
    EXPECT_TRUE(QDir(made).exists());
    // Clears the shared folder, so later tests in this process do not see the temporary one.
    ProgramFolder::set({});
}

}  // namespace
