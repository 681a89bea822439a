/*
 * Checks the web link commands from the question they ask to the address they hand over. Commands
 * run by name through ChildWindowRegistry, a scripted message service supplies the answers, and a
 * replaced URL opener records each address instead of starting a browser.
 */
#include <QUrl>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "shell/ChildWindowRegistry.h"
#include "support/ScriptedMessageService.h"
#include "tools/Register.h"
#include "tools/modGoURL.h"

namespace {

class WebLinksTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = QStringLiteral("장비자재관리");
        // The opener captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        modGoURL::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        RegisterToolsWindows();
    }
    void TearDown() override
    {
        modGoURL::setUrlOpener({});
        // Saved settings would outlast the test, and the test without a server needs both of them
        // absent.
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"));
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost"));
        ChildWindowRegistry::clear();
    }
    QStringList opened;
};

TEST_F(WebLinksTest, EachLinkAsksAndOpensItsPageOnYes)
{
    struct Case {
        const char* command;
        const char* server;
        const char* host;
        int answer;
        const char* question;
        const char* expected;  // nullptr: nothing opened
    };
    const Case cases[] = {
        {"GoHomePage", "https://www.example.com/", "", vbYes, "고객지원센터 홈페이지로 이동하시겠습니까?", "https://www.example.com/"},
        {"GoRemoteSupport", "https://www.example.com", "", vbYes, "원격지원서비스를 실행하시겠습니까?",
         "https://www.example.com/support.php"},
        {"GoRemoteSupport", "", "help.example.org", vbYes, "원격지원서비스를 실행하시겠습니까?", "https://help.example.org/support.php"},
        {"GoHomePage", "https://www.example.com", "", vbNo, "고객지원센터 홈페이지로 이동하시겠습니까?", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // All cases share one fixture, so addresses left from the previous case would spoil the
        // comparison.
        opened.clear();
        testMessages().clear();
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), QString::fromUtf8(c.server));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost"), QString::fromUtf8(c.host));
        // The answer must be in place before the command runs, since the question is asked during
        // that call.
        testMessages().answer(c.answer);
        ASSERT_TRUE(ChildWindowRegistry::runCommand(QString::fromLatin1(c.command), nullptr));
        const auto question = testMessages().lastBox();
        EXPECT_EQ(QString::fromUtf8(c.question), question.text);
        EXPECT_EQ(MsgIcon::Question, question.icon);
        EXPECT_EQ(vbYes, question.defaultAnswer);
        // After vbNo the expected value is nullptr, which becomes an empty list: the question was
        // shown but no address reached the opener.
        EXPECT_EQ(c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList{}, opened);
    }
}

TEST_F(WebLinksTest, WithoutAServerTheLinksSaySoAndOpenNothing)
{
    for (const char* command : {"GoHomePage", "GoRemoteSupport"}) {
        testMessages().clear();
        ASSERT_TRUE(ChildWindowRegistry::runCommand(QString::fromLatin1(command), nullptr));
        // Exactly one record means the notice came alone, with no question before or after it.
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
        EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("웹 서버 주소가 설정되지 않았습니다.")));
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebLinksTest, OnlyWebAddressesAreOpened)
{
    modGoURL::OpenURL(QStringLiteral("file:///etc/passwd"));
    modGoURL::OpenURL(QStringLiteral("javascript:alert(1)"));
    modGoURL::OpenURL(QStringLiteral("http://www.example.com/a?b=c"));
    // Comparing the whole list shows that the file and javascript addresses were dropped and that
    // the http one kept its query.
    EXPECT_EQ(QStringList{QStringLiteral("http://www.example.com/a?b=c")}, opened);
}

}  // namespace
