#include <gtest/gtest.h>

#include "core/SettingsStore.h"
#include "support/TestProgramFolder.h"

namespace {

class SettingsStoreTest : public testing::Test {
protected:
    TestProgramFolder folder;
};

TEST_F(SettingsStoreTest, MissingValueReadsAsDefault)
{
    EXPECT_EQ(QStringLiteral("0"), GetSetting(QStringLiteral("앱"), QStringLiteral("환경설정"), QStringLiteral("CSType"), QStringLiteral("0")));
    EXPECT_EQ(QString(), GetSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("AppPath")));
}

TEST_F(SettingsStoreTest, KoreanNamesRoundTrip)
{
    SaveSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상"), QStringLiteral("12640511"));
    SaveSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("DB경로"), QStringLiteral("/srv/프로그램/DBS"));
    EXPECT_EQ(QStringLiteral("12640511"), GetSetting(QStringLiteral("탈보공통"), QStringLiteral("메인배경"), QStringLiteral("배경색상")));
    EXPECT_EQ(QStringLiteral("/srv/프로그램/DBS"), GetSetting(QStringLiteral("앱"), QStringLiteral("Config"), QStringLiteral("DB경로")));
}

TEST_F(SettingsStoreTest, SectionAndKeyNamesIgnoreCase)
{
    SaveSetting(QStringLiteral("App"), QStringLiteral("Config"), QStringLiteral("RecentID"), QStringLiteral("kim"));
    EXPECT_EQ(QStringLiteral("kim"), GetSetting(QStringLiteral("App"), QStringLiteral("CONFIG"), QStringLiteral("recentid")));
    // A write under another spelling replaces the value instead of adding a twin.
    SaveSetting(QStringLiteral("App"), QStringLiteral("config"), QStringLiteral("RECENTID"), QStringLiteral("lee"));
    EXPECT_EQ(QStringLiteral("lee"), GetSetting(QStringLiteral("App"), QStringLiteral("Config"), QStringLiteral("RecentID")));
    EXPECT_EQ(QStringList{QStringLiteral("RecentID")}, GetSettingKeys(QStringLiteral("App"), QStringLiteral("CoNfIg")));
}

TEST_F(SettingsStoreTest, ApplicationsAreSeparate)
{
    SaveSetting(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("1"), GetSetting(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")));
    EXPECT_EQ(QStringLiteral("none"), GetSetting(QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")));
}

TEST_F(SettingsStoreTest, DeleteKeyAndSection)
{
    const QString app = QStringLiteral("App");
    SaveSetting(app, QStringLiteral("Win"), QStringLiteral("a"), QStringLiteral("1"));
    SaveSetting(app, QStringLiteral("Win"), QStringLiteral("b"), QStringLiteral("2"));
    SaveSetting(app, QStringLiteral("Other"), QStringLiteral("a"), QStringLiteral("3"));
    DeleteSetting(app, QStringLiteral("WIN"), QStringLiteral("A"));
    EXPECT_EQ(QStringLiteral("-"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("a"), QStringLiteral("-")));
    EXPECT_EQ(QStringLiteral("2"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("b")));
    DeleteSetting(app, QStringLiteral("win"));
    EXPECT_EQ(QStringLiteral("-"), GetSetting(app, QStringLiteral("Win"), QStringLiteral("b"), QStringLiteral("-")));
    EXPECT_EQ(QStringLiteral("3"), GetSetting(app, QStringLiteral("Other"), QStringLiteral("a")));
    DeleteSetting(app, QStringLiteral("Nothing"), QStringLiteral("x"));
}

TEST_F(SettingsStoreTest, NamesWithSeparatorsStayWhole)
{
    // Application, section and key names are names: slashes neither nest groups nor leave the store.
    SaveSetting(QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("c\\d"), QStringLiteral("v"));
    EXPECT_EQ(QStringLiteral("v"), GetSetting(QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("c\\d")));
    EXPECT_EQ(QString(), GetSetting(QStringLiteral("../evil"), QStringLiteral("a"), QStringLiteral("b/c\\d")));
    EXPECT_EQ(QStringList{QStringLiteral("c\\d")}, GetSettingKeys(QStringLiteral("../evil"), QStringLiteral("a/b")));
}

}  // namespace
