// The site and client lookup pair of the report filters over the real search windows: Enter with no,
// one and several matches, the client going with the site, the same site chosen again, the clients
// limited to the site's assignments, and answers from other windows.
#include <QDialog>

#include "ReportsFixture.h"
#include "TestReport.h"
#include "controls/DUText.h"
#include "masters/repo/ClientSiteRepo.h"
#include "shell/SearchWindow.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"

namespace {

class LookupPairTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
        busan = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
        SiteBuilder().name(QStringLiteral("숨은 현장")).hidden().insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        minguk = ClientBuilder().name(QStringLiteral("민국토건")).insert();
        ASSERT_EQ(1, ClientSiteRepo::assign(daehan, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(minguk, seoul));
        ASSERT_EQ(1, ClientSiteRepo::assign(minguk, busan));
        // The search windows answer the report windows by name.
        report = &open(new TestReport(QStringLiteral("FrmReport_1")));
    }

    DUText& site() { return *report->pair().siteBox(); }
    DUText& client() { return *report->pair().clientBox(); }
    /// Writes the text into the box and presses Enter there (the box's move to the next field done).
    void enterIn(DUText& box, const QString& text)
    {
        box.setText(text);
        // A search window shown before took the activation with it.
        QApplication::setActiveWindow(box.window());
        box.setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    /// The state of the pair: "site text|site tag|client text|client tag|client enabled".
    QString pair()
    {
        return QStringList({site().Text(), site().Tag(), client().Text(), client().Tag(), client().isEnabled() ? "on" : "off"})
            .join(QLatin1Char('|'));
    }
    static QString n(qint64 code) { return QString::number(code); }

    TestReport* report = nullptr;
    qint64 seoul = 0, busan = 0, daehan = 0, minguk = 0;
};

TEST_F(LookupPairTest, EnterInTheSiteBoxTakesOneMatchShowsSeveralAndReportsNone)
{
    // None: the box's message; the text stays and nothing is chosen.
    enterIn(site(), QStringLiteral("제주"));
    EXPECT_EQ(QStringList({QStringLiteral("검색된 현장이 존재하지 않습니다.")}), testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
    EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
    EXPECT_EQ(QStringLiteral("제주|1||1|off"), pair());

    // One: taken at once, no search window.
    enterIn(site(), QStringLiteral("부산"));
    EXPECT_EQ(QStringLiteral("부산 현장|") + n(busan) + QStringLiteral("||1|on"), pair());

    // Several: the search window, whose choice comes back.
    DialogService::pushDriver([](QDialog& d) {
        auto& search = static_cast<SearchWindow&>(d);
        EXPECT_EQ(QStringLiteral("FrmSite_Search"), d.objectName());
        EXPECT_EQ(2, search.rowCount()) << "the two managed sites named 현장; the hidden one is not offered";
        search.ChoiceValue(1);
    });
    enterIn(site(), QStringLiteral("현장"));
    EXPECT_EQ(0, DialogService::pendingDrivers());
    EXPECT_EQ(QStringLiteral("서울 현장|") + n(seoul) + QStringLiteral("||1|on"), pair());

    // Closing the search window changes nothing more: the text typed undid the choice.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    enterIn(site(), QStringLiteral("현장"));
    EXPECT_EQ(QStringLiteral("현장|1||1|off"), pair());
    EXPECT_EQ(1u, testMessages().records().size()) << "only the first lookup showed a message";
}

TEST_F(LookupPairTest, TypingInTheSiteBoxAfterAChoiceUndoesBothAndChoosingAgainReopensTheClient)
{
    enterIn(site(), QStringLiteral("부산"));
    enterIn(client(), QString());
    ASSERT_EQ(QStringLiteral("부산 현장|") + n(busan) + QStringLiteral("|민국토건|") + n(minguk) + QStringLiteral("|on"), pair());

    typeInto(&site(), QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("x|1||1|off"), pair()) << "the box selects its text on entering: typing replaces it";

    enterIn(site(), QStringLiteral("부산"));
    EXPECT_EQ(QStringLiteral("부산 현장|") + n(busan) + QStringLiteral("||1|on"), pair());

    typeInto(&client(), QStringLiteral("y"));
    EXPECT_EQ(QStringLiteral("부산 현장|") + n(busan) + QStringLiteral("|y|1|on"), pair()) << "typing undoes the client only";
}

TEST_F(LookupPairTest, TheSameSiteChosenAgainStillEmptiesTheClient)
{
    enterIn(site(), QStringLiteral("부산"));
    enterIn(client(), QStringLiteral("민국"));
    ASSERT_EQ(n(minguk), client().Tag());

    // The text of the box already reads the site's name, so writing it changes nothing by itself.
    enterIn(site(), site().Text());
    EXPECT_EQ(QStringLiteral("부산 현장|") + n(busan) + QStringLiteral("||1|on"), pair());
}

TEST_F(LookupPairTest, TheClientSearchOffersOnlyTheClientsAssignedToTheSite)
{
    const struct {
        const char* site;
        const char* text;
        const char* taken;  // "" when nothing is found
    } cases[] = {{"부산", "", "민국토건"},
                 {"부산", "대한", ""},
                 {"서울", "대한", "대한건설"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.site) + "/" + c.text);
        testMessages().clear();
        enterIn(site(), QString::fromUtf8(c.site));
        enterIn(client(), QString::fromUtf8(c.text));
        const QString taken = QString::fromUtf8(c.taken);
        if (taken.isEmpty()) {
            EXPECT_EQ(QStringList({QStringLiteral("검색된 거래처가 존재하지 않습니다.")}), testMessages().boxTexts());
            EXPECT_EQ(QStringLiteral("1"), client().Tag());
        } else {
            EXPECT_EQ(taken, client().Text());
            EXPECT_NE(QStringLiteral("1"), client().Tag());
            EXPECT_TRUE(testMessages().records().empty());
        }
    }

    // The site's two clients: the search window shows both.
    DialogService::pushDriver([](QDialog& d) {
        EXPECT_EQ(2, static_cast<SearchWindow&>(d).rowCount());
        d.reject();
    });
    enterIn(site(), QStringLiteral("서울"));
    enterIn(client(), QString());
    EXPECT_EQ(0, DialogService::pendingDrivers());
}

TEST_F(LookupPairTest, AnswersFromOtherWindowsOrWithoutAWindowChangeNothing)
{
    enterIn(site(), QStringLiteral("부산"));
    const QString before = pair();
    QWidget other;
    other.setObjectName(QStringLiteral("FrmProduct_Search"));
    report->InputData(&other, 77, QStringLiteral("딴것"), QString());
    report->InputData(nullptr, 78, QStringLiteral("없음"), QString());
    EXPECT_EQ(before, pair());

    QWidget clientSearch;
    clientSearch.setObjectName(QStringLiteral("frmclient_search"));
    report->InputData(&clientSearch, minguk, QStringLiteral("민국토건"), QString());
    EXPECT_EQ(n(minguk), client().Tag()) << "the search window's name is compared without letter case";
}

}  // namespace
