/*
 * Tests the settings store at two levels. The first group saves, reads, lists and deletes values
 * by application, section and key, and checks how those names are compared and kept whole. The
 * second group opens stores for two program folders under one base folder and checks that their
 * values stay apart, that a folder is recognised however its path is written, and that a shared
 * store passes to its owner. The free functions work on whichever root was set or opened last, so
 * the order of the opening calls decides what each read sees.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "support/TestProgramFolder.h"

namespace {

class SettingsStoreTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this member is also made anew and
    // values saved by one test are not meant to reach the next.
    TestProgramFolder folder;
};

TEST_F(SettingsStoreTest, MissingValueReadsAsDefault)
{
    EXPECT_EQ(QStringLiteral("0"),
              GetSetting(QStringLiteral("앱"), QStringLiteral("환경설정"), QStringLiteral("CSType"), QStringLiteral("0")));
    // Without a fourth argument a missing value reads as an empty string. QString compares null
    // and empty as equal, so this check accepts either.
    EXPECT_EQ(QString(), GetSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("AppPath")));
}

TEST_F(SettingsStoreTest, KoreanNamesRoundTrip)
{
    SaveSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상"), QStringLiteral("12640511"));
    // The value holds slashes and Korean text as well, and has to come back unchanged.
    SaveSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("/srv/프로그램/DBS"));
    EXPECT_EQ(QStringLiteral("12640511"),
              GetSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상")));
    EXPECT_EQ(QStringLiteral("/srv/프로그램/DBS"),
              GetSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("DB경로")));
}

TEST_F(SettingsStoreTest, SectionAndKeyNamesIgnoreCase)
{
    SaveSetting(QStringLiteral("App"), QStringLiteral("Config"), QStringLiteral("RecentID"), QStringLiteral("kim"));
    EXPECT_EQ(QStringLiteral("kim"), GetSetting(QStringLiteral("App"), QStringLiteral("CONFIG"), QStringLiteral("recentid")));
    // A write under another spelling replaces the value instead of adding a twin.
    SaveSetting(QStringLiteral("App"), QStringLiteral("config"), QStringLiteral("RECENTID"), QStringLiteral("lee"));
    EXPECT_EQ(QStringLiteral("lee"), GetSetting(QStringLiteral("App"), QStringLiteral("Config"), QStringLiteral("RecentID")));
    // The key list shows which spelling survives: the first write stored RecentID, the later write
    // as RECENTID changed only the value, and a single entry remains.
    EXPECT_EQ(QStringList{QStringLiteral("RecentID")}, GetSettingKeys(QStringLiteral("App"), QStringLiteral("CoNfIg")));
}

TEST_F(SettingsStoreTest, ApplicationsAreSeparate)
{
    SaveSetting(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("1"),
              GetSetting(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")));
    // The same section and key under another application must give the caller's default, not the 1
    // stored for A.
    EXPECT_EQ(QStringLiteral("none"),
              GetSetting(QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")));
}

TEST_F(SettingsStoreTest, DeleteKeyAndSection)
{
    const QString app = QStringLiteral("App");
    SaveSetting(app, QStringLiteral("Win"), QStringLiteral("a"), QStringLiteral("1"));
    SaveSetting(app, QStringLiteral("Win"), QStringLiteral("b"), QStringLiteral("2"));
    SaveSetting(app, QStringLiteral("Other"), QStringLiteral("a"), QStringLiteral("3"));
    // Section and key are spelled in another case than when stored, so deletion has to match names
    // the way reading does. Only a goes; b in the same section stays.
    DeleteSetting(app, QStringLiteral("WIN"), QStringLiteral("A"));
    EXPECT_EQ(QStringLiteral("-"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("a"), QStringLiteral("-")));
    EXPECT_EQ(QStringLiteral("2"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("b")));
    // Without a key the whole section is removed. The key a in Other shows that neighbouring
    // sections are untouched.
    DeleteSetting(app, QStringLiteral("win"));
    EXPECT_EQ(QStringLiteral("-"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("b"), QStringLiteral("-")));
    EXPECT_EQ(QStringLiteral("3"), GetSetting(app, QStringLiteral("Other"), QStringLiteral("a")));
    // Deleting from a section that was never written must simply return; there is no result to
    // check.
    DeleteSetting(app, QStringLiteral("Nothing"), QStringLiteral("x"));
}

// Several values written at once follow the same name rules as one: another spelling of a stored key
// replaces it, a key given twice keeps the last value.
TEST_F(SettingsStoreTest, SeveralValuesInOneWrite)
{
    const QString app = QStringLiteral("App");
    SaveSetting(app, QStringLiteral("Cols"), QStringLiteral("Key_단    위"), QStringLiteral("True"));
    SaveSettings(app, QStringLiteral("COLS"),
                 {{QStringLiteral("KEY_단    위"), QStringLiteral("False")},
                  {QStringLiteral("Key_물 품 명"), QStringLiteral("True")},
                  {QStringLiteral("key_물 품 명"), QStringLiteral("False")},
                  {QStringLiteral("a/b"), QStringLiteral("1")}});
    EXPECT_EQ(QStringLiteral("False"), GetSetting(app, QStringLiteral("Cols"), QStringLiteral("Key_단    위")));
    EXPECT_EQ(QStringLiteral("False"), GetSetting(app, QStringLiteral("Cols"), QStringLiteral("Key_물 품 명")));
    EXPECT_EQ(QStringLiteral("1"), GetSetting(app, QStringLiteral("Cols"), QStringLiteral("A/B")));
    // Five writes leave three keys: the unit key was stored as True and then replaced by False,
    // the two spellings of the item name count as one with the later False, and a/b is the third.
    EXPECT_EQ(3, GetSettingKeys(app, QStringLiteral("Cols")).size());
}

TEST_F(SettingsStoreTest, NamesWithSeparatorsStayWhole)
{
    // Application, section and key names are names: slashes neither nest groups nor leave the store.
    SaveSetting(QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("c\\d"), QStringLiteral("v"));
    EXPECT_EQ(QStringLiteral("v"), GetSetting(QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("c\\d")));
    // Joined with plain slashes, section a/b with key c\d and section a with key b/c\d would both
    // become a/b/c\d. The empty result shows that the boundary between section and key is kept.
    EXPECT_EQ(QString(), GetSetting(QStringLiteral("../evil"), QStringLiteral("a"), QStringLiteral("b/c\\d")));
    EXPECT_EQ(QStringList{QStringLiteral("c\\d")}, GetSettingKeys(QStringLiteral("../evil"), QStringLiteral("a/b")));
}

// Two program folders on one machine are two installations: what one stores (its database folder
// above all) is never what the other reads.
class InstallationStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folders are really created, since the tests also reach one of them through a
        // symbolic link.
        ASSERT_TRUE(QDir().mkpath(serverA()));
        ASSERT_TRUE(QDir().mkpath(serverB()));
    }
    // Both servers end in the same folder name and differ only in the parent, so a store named
    // after the last component alone would mix them up.
    QString serverA() const { return dir.filePath(QStringLiteral("a/장비자재관리")); }
    QString serverB() const { return dir.filePath(QStringLiteral("b/장비자재관리")); }
    QString base() const { return dir.filePath(QStringLiteral("config")); }
    QString dbPath() const
    {
        // The marker default tells a value that was never stored from one stored as empty.
        return GetSetting(app, QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("<default>"));
    }

    const QString app = QStringLiteral("장비자재관리");
    // Declared before folder and therefore destroyed after it: the temporary directory is removed
    // only once folder has done its own cleanup.
    QTemporaryDir dir;
    TestProgramFolder folder;  // puts the program folder and the store back under it afterwards
};

TEST_F(InstallationStoreTest, EachProgramFolderKeepsItsOwnSettings)
{
    SettingsStore::openForInstallation(serverA(), app, base());
    SaveSetting(app, QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("/srv/a/DBS"));
    SaveSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상"), QStringLiteral("255"));

    SettingsStore::openForInstallation(serverB(), app, base());
    EXPECT_EQ(QStringLiteral("<default>"), dbPath()) << "the other installation's database is not opened";
    // A second application name is checked too, because the separation must cover everything an
    // installation stores, not just its main application.
    EXPECT_EQ(QString(), GetSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상")));

    // Going back to the first folder shows that its value was kept on disk while the other store
    // was open.
    SettingsStore::openForInstallation(serverA(), app, base());
    EXPECT_EQ(QStringLiteral("/srv/a/DBS"), dbPath());
}

TEST_F(InstallationStoreTest, NameFollowsTheFolderNotTheWayItIsWritten)
{
    using SettingsStore::installationName;
    EXPECT_NE(installationName(serverA()), installationName(serverB())) << "same folder name, other folder";
    EXPECT_EQ(installationName(serverA()), installationName(serverA() + QStringLiteral("/")));
    // The folder x does not exist, so the dot parts have to be resolved in the path text; asking
    // the file system to walk through x would fail.
    EXPECT_EQ(installationName(serverA()), installationName(dir.filePath(QStringLiteral("a/./x/../장비자재관리"))));
    ASSERT_TRUE(QFile::link(serverA(), dir.filePath(QStringLiteral("link"))));
    EXPECT_EQ(installationName(serverA()), installationName(dir.filePath(QStringLiteral("link"))));
    // The name begins with the last folder component for readability, and what follows the hyphen
    // has to tell apart folders that share it.
    EXPECT_TRUE(installationName(serverA()).startsWith(QStringLiteral("장비자재관리-")));
    // The root folder has no last component to start the name with, and its slash must not end up
    // in the name.
    EXPECT_FALSE(installationName(QStringLiteral("/")).contains(QLatin1Char('/')));
}

TEST_F(InstallationStoreTest, DefaultRootFollowsTheProgramFolder)
{
    // An empty root drops the explicit one, so root() follows the program folder. Changing that
    // folder twice shows the answer is worked out again rather than remembered.
    SettingsStore::setRoot(QString());
    ProgramFolder::set(serverA());
    EXPECT_EQ(SettingsStore::installationRoot(serverA()), SettingsStore::root());
    ProgramFolder::set(serverB());
    EXPECT_EQ(SettingsStore::installationRoot(serverB()), SettingsStore::root());
    // Sets an explicit root again, so the store no longer depends on the program folder.
    SettingsStore::setRoot(folder.filePath(QStringLiteral(".settings")));
}

// Earlier versions kept one shared store: the installation it belongs to (its "AppPath") takes it over;
// another installation starts afresh and never sees its database path.
TEST_F(InstallationStoreTest, SharedStoreOfEarlierVersionsGoesToItsOwnInstallationOnly)
{
    const QString shared = base() + QStringLiteral("/settings");
    ASSERT_TRUE(QDir().mkpath(shared));
    {
        SettingsStore::setRoot(shared);
        // The owner's path is written under lower-case names, so finding the owner also has to
        // ignore letter case.
        SaveSetting(app, QStringLiteral("config"), QStringLiteral("apppath"), serverA());
        SaveSetting(app, QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("/srv/a/DBS"));
        SaveSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상"), QStringLiteral("255"));
    }

    // The folder that does not own the shared store is opened first on purpose: had it taken the
    // files, the owner would find nothing afterwards.
    SettingsStore::openForInstallation(serverB(), app, base());
    EXPECT_EQ(QStringLiteral("<default>"), dbPath());
    EXPECT_TRUE(QFile::exists(shared + QLatin1Char('/') + app + QStringLiteral(".ini"))) << "not taken by another installation";

    SettingsStore::openForInstallation(serverA(), app, base());
    EXPECT_EQ(QStringLiteral("/srv/a/DBS"), dbPath());
    // This value belongs to another application, whose settings hold no owner path of their own;
    // it has to move along with the rest.
    EXPECT_EQ(QStringLiteral("255"),
              GetSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상")));
    EXPECT_TRUE(QDir(shared).entryList(QDir::Files).isEmpty()) << "moved, so nothing stays behind in the shared folder";

    // Once the installation has its own store, it is what counts.
    SaveSetting(app, QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("/srv/a/DBS2"));
    SettingsStore::openForInstallation(serverA(), app, base());
    EXPECT_EQ(QStringLiteral("/srv/a/DBS2"), dbPath());
}

}  // namespace
