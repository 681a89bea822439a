// The client and site search windows and the lookups of the entry windows through them: what each
// window offers, the site filter, the answer lists by caller name, the single match taken unseen, the
// offer to create a record that is not found, the records added from the search window, and the main
// window's commands for the two lists.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "MasterWindowFixture.h"
#include "masters/Register.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmClient_Search.h"
#include "masters/windows/FrmSite_Search.h"
#include "masters/windows/MasterLookup.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/EditDialog.h"
#include "shell/frmMain.h"
#include "support/ScriptedMessageService.h"
#include "support/StampedKeys.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/SiteBuilder.h"
#include "ui/DialogService.h"

namespace {

// Indexes that field() takes to reach the name box of the client and the site edit window. They
// are not the focus order: the new client window opens in field 13, while its name is field 0.
constexpr int kClientNameField = 0;
constexpr int kSiteNameField = 1;

// Adds records beside the ones a new database already holds. Client 2 and site 2, both named
// 중기사업소, are there from the start, so an unfiltered search returns key 2 ahead of the records a
// test inserts.
class MasterSearchTest : public MasterWindowTest {
protected:
    // Returns the new record's key, which the tests compare with grid keys and answers. Business
    // place 1 is the default because the searches here offer its records; a record put under 2
    // must stay out of the results.
    static qint64 client(const QString& name, const QString& alias = {}, qint64 office = 1)
    {
        return ClientBuilder().name(name).alias(alias).office(office).insert();
    }
    static qint64 site(const QString& name, bool hidden = false, qint64 office = 1)
    {
        return SiteBuilder().name(name).hidden(hidden).office(office).insert();
    }
    // Row 0 of the sheet holds the captions and columns count from 1, so data starts in row 1.
    // text() takes the column first, then the row.
    static QStringList headers(const SpreadGrid& grid)
    {
        QStringList texts;
        for (int c = 1; c <= grid.MaxCols(); ++c)
            texts << grid.sheet().text(c, 0);
        return texts;
    }
};

TEST_F(MasterSearchTest, ClientSearchMatchesNameOrShortNameWithinTheSitesClients)
{
    const qint64 alpha = client(QStringLiteral("알파건설"), QStringLiteral("AP"));
    const qint64 beta = client(QStringLiteral("베타상사"), QStringLiteral("알파협력"));
    // Same name as alpha but under business place 2: if the search ignored the business place,
    // this one would turn up in the "알파" case as a third key.
    client(QStringLiteral("알파건설"), {}, 2);
    const qint64 assignedSite = site(QStringLiteral("배정현장"));
    const qint64 emptySite = site(QStringLiteral("빈현장"));
    // Only beta is tied to the site, so the filter decides by itself in the case of "알파" with
    // assignedSite: alpha matches by name but is not assigned, beta matches by its short name and
    // is, which leaves {beta}.
    ASSERT_EQ(1, ClientSiteRepo::assign(beta, assignedSite));

    FrmClient_Search search;
    EXPECT_EQ(QStringLiteral("거래처 검색"), search.windowTitle());
    EXPECT_EQ(QStringList({QStringLiteral("거래처 code"), QStringLiteral("거래처명"), QStringLiteral("약    칭"),
                           QStringLiteral("전화번호1"), QStringLiteral("팩    스"), QStringLiteral("담당직원")}),
              headers(search.spList()));
    EXPECT_EQ(0, search.rowCount()) << "loading runs no query";

    struct Case {
        const char* text;
        qint64 siteFilter;
        QList<qint64> keys;
    };
    // The filters -2, 0 and 1 do not narrow the list: alpha is assigned to no site and is still
    // found with each of them. The key of an added site does narrow it, and even client 2 drops
    // out there. "ap" finds the short name "AP", so case does not count.
    const Case cases[] = {
        {"", -2, {2, alpha, beta}},   // 1 never, 2 always, other business places never
        {"알파", -2, {alpha, beta}},  // the short name matches too
        {"ap", 0, {alpha}},          {"", 1, {2, alpha, beta}},
        {"", assignedSite, {beta}},  {"알파", assignedSite, {beta}},
        {"", emptySite, {}},         {"%", -2, {}},  // "%" is a plain character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.siteFilter));
        // One window serves all the cases, so Refresh_Sheet has to replace the rows of the case
        // before; a leftover row would show up as an extra key.
        search.SetFormMode(nullptr, QString::fromUtf8(c.text), c.siteFilter);
        search.Refresh_Sheet();
        EXPECT_EQ(c.keys, keys(search.spList()));
        // Rows count from 1, so an active row of 0 stands for an empty list. A list with rows
        // starts on its first one, which is what a choice without moving the cursor takes.
        EXPECT_EQ(c.keys.isEmpty() ? 0 : 1, search.spList().ActiveRow());
    }
    EXPECT_TRUE(testMessages().records().empty()) << "a hidden search window shows no message";
}

TEST_F(MasterSearchTest, SiteSearchOffersManagedSitesByNameInKeyOrder)
{
    // The insertion order is the reverse of the name order for the two added sites: 서울현장 gets the
    // lower key although 부산현장 sorts first by name. The expected {2, seoul, busan} therefore holds
    // for key order and not for name order.
    const qint64 seoul = site(QStringLiteral("서울현장"));
    site(QStringLiteral("서울창고"), true);
    site(QStringLiteral("서울지점"), false, 2);
    const qint64 busan = site(QStringLiteral("부산현장"));
    // The head office text contains "서울" on purpose for the check: the search for "서울" must still
    // return seoul alone, which shows that the text is compared with the site name and not with
    // this column.
    exec(QStringLiteral("UPDATE site SET site_headoffice = '서울본부', site_captain = '소장님' WHERE site_code = ?"), {busan});

    FrmSite_Search search;
    EXPECT_EQ(QStringLiteral("현장 검색"), search.windowTitle());
    EXPECT_EQ(QStringList({QStringLiteral("현장 code"), QStringLiteral("현 장 명"), QStringLiteral("본    부"),
                           QStringLiteral("전화번호"), QStringLiteral("팩    스"), QStringLiteral("소    장"),
                           QStringLiteral("담당직원")}),
              headers(search.spList()));
    struct Case {
        const char* text;
        QList<qint64> keys;
    };
    // "창고" occurs only in the name of the hidden site, so its empty result shows that hidden sites
    // are left out even when the name matches.
    const Case cases[] = {{"", {2, seoul, busan}}, {"서울", {seoul}}, {"창고", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search.SetFormMode(nullptr, QString::fromUtf8(c.text));
        search.Refresh_Sheet();
        EXPECT_EQ(c.keys, keys(search.spList()));
    }
    search.SetFormMode(nullptr, QString());
    search.Refresh_Sheet();
    // Column 6 is 소    장 and row 3 is busan, the third key in the full list.
    EXPECT_EQ(QStringLiteral("소장님"), search.spList().sheet().text(6, 3));
}

// One caller name tried against one search window: clientWindow picks the client or the site
// search, and answered tells whether that window's list includes the caller.
struct AnswerCase {
    bool clientWindow;
    const char* caller;
    bool answered;
};

class SearchAnswers : public MasterSearchTest, public testing::WithParamInterface<AnswerCase> {};

// Only the callers of a window's own list get the choice; the window closes either way.
TEST_P(SearchAnswers, ChoiceGoesToTheListedCallersOnly)
{
    const AnswerCase& c = GetParam();
    FakeEntryWindow caller(QString::fromLatin1(c.caller));
    std::unique_ptr<SearchWindow> search;
    // The two SetFormMode calls differ, since the client search also takes a site filter. Each
    // window is therefore set up through its own type before it is handed to the common base
    // pointer.
    if (c.clientWindow) {
        auto window = std::make_unique<FrmClient_Search>();
        window->SetFormMode(&caller, QStringLiteral("중기"), -2);
        search = std::move(window);
    } else {
        auto window = std::make_unique<FrmSite_Search>();
        window->SetFormMode(&caller, QStringLiteral("중기"));
        search = std::move(window);
    }
    search->Refresh_Sheet();
    // "중기" must find exactly one record for the checks below to hold. The client and the site
    // found both have key 2 and the name 중기사업소, so the same expected answer serves both windows.
    ASSERT_EQ(1, search->rowCount());
    search->ChoiceValue(-1);
    // Checked before the split on answered: an unlisted caller gets no answer, yet the dialog
    // still ends as accepted.
    EXPECT_EQ(QDialog::Accepted, search->result());
    if (c.answered) {
        ASSERT_EQ(1, caller.answers.size());
        EXPECT_EQ(search->objectName(), caller.answers[0].from);
        EXPECT_EQ(2, caller.answers[0].code);
        EXPECT_EQ(QStringLiteral("중기사업소"), caller.answers[0].name);
    } else {
        EXPECT_TRUE(caller.answers.empty());
    }
}

// The mixed spellings, such as "FRMBILL_SUB" and "frmreport_2", show that names are compared
// without regard to case. The lists differ: a repair window is answered by the client search but
// not by the site search, and FrmClient_Site and FrmSite_Client are each answered by one of the
// two.
INSTANTIATE_TEST_SUITE_P(Callers, SearchAnswers,
                         testing::Values(AnswerCase{true, "FrmClient_Site", true}, AnswerCase{true, "FRMBILL_SUB", true},
                                         AnswerCase{true, "frmrepair_sub", true}, AnswerCase{true, "FrmReport_2", true},
                                         AnswerCase{true, "FrmProdMove_Sub", true}, AnswerCase{true, "FrmReport_1", true},
                                         AnswerCase{true, "FrmProdBS_Sub", true}, AnswerCase{true, "FrmSite_Client", false},
                                         AnswerCase{true, "FrmClient_Sub", false}, AnswerCase{true, "FrmOther", false},
                                         AnswerCase{false, "FrmSite_Client", true}, AnswerCase{false, "FrmBill_Sub", true},
                                         AnswerCase{false, "frmreport_2", true}, AnswerCase{false, "FrmProdMove_Sub", true},
                                         AnswerCase{false, "FRMREPORT_1", true}, AnswerCase{false, "FrmProdBS_Sub", true},
                                         AnswerCase{false, "FrmRepair_Sub", false}, AnswerCase{false, "FrmClient_Site", false}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             // The prefix keeps the test names unique, which GoogleTest requires:
                             // FrmProdMove_Sub, for one, is tried with both windows and becomes
                             // Client_FrmProdMove_Sub and Site_FrmProdMove_Sub.
                             return std::string(info.param.clientWindow ? "Client_" : "Site_") + info.param.caller;
                         });

TEST_F(MasterSearchTest, SingleMatchIsTakenWithoutShowingTheSearchWindow)
{
    const qint64 alpha = client(QStringLiteral("알파건설"));
    const qint64 assigned = client(QStringLiteral("배정업체"));
    const qint64 site1 = site(QStringLiteral("배정현장"));
    ASSERT_EQ(1, ClientSiteRepo::assign(assigned, site1));
    FakeEntryWindow entry(QStringLiteral("FrmProdMove_Sub"));

    // A shown search window would fail the test: no dialog driver is queued.
    EXPECT_EQ(LookupOutcome::TakenAtOnce, MasterLookup::LookupClient(entry, QStringLiteral("알파")));
    // With empty text the site filter alone must bring the list down to one. Without it three
    // clients would match: client 2 and the two added above.
    EXPECT_EQ(LookupOutcome::TakenAtOnce, MasterLookup::LookupClient(entry, QString(), site1));
    EXPECT_EQ(LookupOutcome::TakenAtOnce, MasterLookup::LookupSite(entry, QStringLiteral("배정")));
    ASSERT_EQ(3, entry.answers.size());
    EXPECT_EQ(alpha, entry.answers[0].code);
    EXPECT_EQ(QStringLiteral("FrmClient_Search"), entry.answers[0].from);
    EXPECT_EQ(assigned, entry.answers[1].code);
    EXPECT_EQ(site1, entry.answers[2].code);
    EXPECT_EQ(QStringLiteral("배정현장"), entry.answers[2].name);
    EXPECT_EQ(QStringLiteral("FrmSite_Search"), entry.answers[2].from);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(MasterSearchTest, SeveralMatchesShowTheWindowForAChoiceAndCloseLeavesTheBoxAlone)
{
    client(QStringLiteral("알파건설"));
    const qint64 second = client(QStringLiteral("알파상사"));
    FakeEntryWindow entry(QStringLiteral("FrmBill_Sub"));

    // The driver is queued before the lookup because it acts on the dialog while the lookup is
    // still running; by the time LookupClient returns, the choice has been handed over.
    DialogService::pushDriver([&](QDialog& d) {
        auto& search = static_cast<SearchWindow&>(d);
        EXPECT_EQ(QStringLiteral("알파"), d.findChild<QLineEdit*>(QStringLiteral("txtinput"))->text());
        // Moves to the second row before Enter, so the answer must be the second client and cannot
        // be the row the window starts on.
        search.spList().SetActiveCell(2, 2);
        search.spList().setFocus();
        QTest::keyClick(&search.spList(), Qt::Key_Return);
    });
    EXPECT_EQ(LookupOutcome::Shown, MasterLookup::LookupClient(entry, QStringLiteral("알파")));
    ASSERT_EQ(1, entry.answers.size());
    EXPECT_EQ(second, entry.answers[0].code);
    EXPECT_EQ(QStringLiteral("알파상사"), entry.answers[0].name);

    // The count stays at 1 from the choice above, so any answer sent by closing would raise it to
    // 2.
    DialogService::pushDriver([&](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); });
    EXPECT_EQ(LookupOutcome::Shown, MasterLookup::LookupClient(entry, QStringLiteral("알파")));
    EXPECT_EQ(1, entry.answers.size()) << "닫기 hands nothing back";

    // An untouched box reads "없음" and searches for every client where the entry window says so.
    DialogService::pushDriver([&](QDialog& d) {
        // Client 2 and the two added here. A search for the literal text "없음" would find none of
        // them, so three rows show that the text was treated as empty.
        EXPECT_EQ(3, static_cast<SearchWindow&>(d).rowCount());
        d.reject();
    });
    EXPECT_EQ(LookupOutcome::Shown, MasterLookup::LookupClient(entry, QStringLiteral("없음"), -2, {false, true}));
}

// Opened by Enter in a client or site box while the clerk goes on typing, the search window takes only the
// keys pressed after the clerk paused: an Enter typed ahead, or typed on right after it showed, chooses
// nothing; one pressed after a pause takes the first row.
TEST_F(MasterSearchTest, TheSearchWindowsTakeOnlyKeysPressedAfterTheClerkPaused)
{
    // Two records match each text, because a single match would be taken at once and no window
    // would show. The first one inserted has the lower key and so stands in the first row, the one
    // Enter takes.
    const qint64 first = client(QStringLiteral("알파건설"));
    client(QStringLiteral("알파상사"));
    const qint64 firstSite = site(QStringLiteral("배정현장"));
    site(QStringLiteral("배정창고"));
    // Both search windows answer this caller name, so one entry window can serve both cases.
    FakeEntryWindow entry(QStringLiteral("FrmBill_Sub"));
    const struct {
        const char* name;
        std::function<LookupOutcome()> lookup;
        qint64 firstRow;
    } cases[] = {{"clients", [&] { return MasterLookup::LookupClient(entry, QStringLiteral("알파")); }, first},
                 {"sites", [&] { return MasterLookup::LookupSite(entry, QStringLiteral("배정")); }, firstSite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of 1 below covers this lookup alone; an early Enter
        // that chose something would not go unnoticed behind an older answer.
        entry.answers.clear();
        StampedKeys::expectOnlyKeysPressedAfterItShowedAct([&] { EXPECT_EQ(LookupOutcome::Shown, c.lookup()); }, Qt::Key_Return,
                                                           QStringLiteral("\r"));
        ASSERT_EQ(1, entry.answers.size());
        EXPECT_EQ(c.firstRow, entry.answers[0].code);
    }
}

TEST_F(MasterSearchTest, NothingFoundShowsTheEntitysBoxAndNoFloatingMessage)
{
    FakeEntryWindow entry(QStringLiteral("FrmReport_1"));
    EXPECT_EQ(LookupOutcome::NotFound, MasterLookup::LookupClient(entry, QStringLiteral("없는업체")));
    EXPECT_EQ(LookupOutcome::NotFound, MasterLookup::LookupSite(entry, QStringLiteral("없는현장")));
    EXPECT_EQ(LookupOutcome::NotFound, MasterLookup::LookupClient(entry, QStringLiteral("없음")))
        << "without the entry window's rule \"없음\" is searched as typed";
    // One record for each of the three lookups. The search window stays hidden when nothing is
    // found, so its own floating message must not add to the count.
    ASSERT_EQ(3, testMessages().records().size());
    const ScriptedMessageService::Record box = testMessages().records().front();
    EXPECT_FALSE(box.floating);
    EXPECT_EQ(QStringLiteral("검색된 거래처가 존재하지 않습니다."), box.text);
    EXPECT_EQ(MsgIcon::None, box.icon);
    EXPECT_EQ(MsgButtons::Ok, box.buttons);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(QStringLiteral("검색된 현장이 존재하지 않습니다."), testMessages().records().at(1).text);
    EXPECT_TRUE(entry.answers.empty());
}

TEST_F(MasterSearchTest, RecordNotFoundIsCreatedOnRequestAndHandedToTheVoucher)
{
    FakeEntryWindow voucher(QStringLiteral("FrmBill_Sub"));
    // The first flag offers to create a missing record; the second, off here, is the one that
    // makes "없음" search for all.
    const MasterLookup::Options offer{true, false};

    // The reply is queued before the lookup asks its question. After No the outcome is the plain
    // NotFound, and no driver is queued because no edit window may open.
    testMessages().answer(vbNo);
    EXPECT_EQ(LookupOutcome::NotFound, MasterLookup::LookupClient(voucher, QStringLiteral("새업체"), -2, offer));
    EXPECT_EQ(QStringLiteral("검색된 거래처가 존재하지 않습니다.\r\n새로 등록하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);

    testMessages().answer(vbYes);
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("거래처 관리 - 『신규등록』"), d.windowTitle());
        // The text that found nothing is carried into the name box of the new record, so the user
        // does not type it again.
        EXPECT_EQ(QStringLiteral("새업체"), field(d, kClientNameField)->Text());
        static_cast<EditDialog&>(d).Save();
    });
    EXPECT_EQ(LookupOutcome::CreateOffered, MasterLookup::LookupClient(voucher, QStringLiteral("새업체"), -2, offer));

    testMessages().answer(vbYes);
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("등록 - 『신규등록』"), d.windowTitle());
        EXPECT_EQ(QStringLiteral("새현장"), field(d, kSiteNameField)->Text());
        static_cast<EditDialog&>(d).Save();
    });
    EXPECT_EQ(LookupOutcome::CreateOffered, MasterLookup::LookupSite(voucher, QStringLiteral("새현장"), offer));

    // Two answers from three lookups: the refused offer gave none.
    ASSERT_EQ(2, voucher.answers.size());
    EXPECT_EQ(QStringLiteral("FrmClient_Sub"), voucher.answers[0].from);
    // The answer's key is read back from the database, which shows that the record was stored and
    // that the voucher got its real key and not just a name.
    EXPECT_EQ(QStringLiteral("새업체"), ClientRepo::byKey(voucher.answers[0].code)->client_name);
    EXPECT_EQ(QStringLiteral("FrmSite_Sub"), voucher.answers[1].from);
    EXPECT_EQ(QStringLiteral("새현장"), SiteRepo::byKey(voucher.answers[1].code)->site_name);
}

// Entry windows receive client and site answers through the same call, so the sender's object name
// decides which kind it is. Search and edit windows of an entity both count, in any case of
// letters; a null sender is no client answer, and a user window is neither.
TEST_F(MasterSearchTest, AnswersAreToldApartByTheAnsweringWindow)
{
    struct Case {
        const char* name;
        bool client;
        bool site;
    };
    const Case cases[] = {{"FrmClient_Search", true, false},
                          {"frmclient_sub", true, false},
                          {"FrmSite_Search", false, true},
                          {"FRMSITE_SUB", false, true},
                          {"FrmUser_Search", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget w;
        w.setObjectName(QString::fromLatin1(c.name));
        EXPECT_EQ(c.client, MasterLookup::isClientAnswer(&w));
        EXPECT_EQ(c.site, MasterLookup::isSiteAnswer(&w));
    }
    EXPECT_FALSE(MasterLookup::isClientAnswer(nullptr));
}

TEST_F(MasterSearchTest, RecordAddedInTheSearchWindowIsItsLastActiveRow)
{
    client(QStringLiteral("알파건설"));
    FakeEntryWindow entry(QStringLiteral("FrmBill_Sub"));
    FrmClient_Search search;
    search.SetFormMode(&entry, QStringLiteral("알파"), -2);
    search.Refresh_Sheet();
    search.show();
    activate(search);

    // Starts as true so that the later check for false also fails if the driver never ran.
    bool continueShown = true;
    DialogService::pushDriver([&](QDialog& d) {
        continueShown = d.findChild<QWidget*>(QStringLiteral("chkCun"))->isVisibleTo(&d);
        // The search text "알파" is not put into the new record, unlike in a lookup that offers to
        // create what it did not find.
        EXPECT_EQ(QString(), field(d, kClientNameField)->Text()) << "no name is handed over from the search window";
        field(d, kClientNameField)->setText(QStringLiteral("감마"));
        static_cast<EditDialog&>(d).Save();
        EXPECT_FALSE(d.isVisible()) << "closed after one save";
    });
    press(search, Qt::Key_F2);
    EXPECT_FALSE(continueShown);
    // The row found by the search plus the saved record, appended without a new search: "감마" would
    // not match the text "알파".
    ASSERT_EQ(2, search.rowCount());
    EXPECT_EQ(QStringLiteral("감마"), search.spList().sheet().text(2, 2)) << "shown although it does not match the text";
    EXPECT_EQ(2, search.spList().ActiveRow());
    EXPECT_TRUE(entry.answers.empty()) << "the edit window tells the search window, not its caller";

    // The edit button works on the active row, which is still the appended one, so the window must
    // open with 감마. Saving then rewrites row 2 in place and the row count stays at 2.
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(QStringLiteral("감마"), field(d, kClientNameField)->Text());
        field(d, kClientNameField)->setText(QStringLiteral("감마건설"));
        static_cast<EditDialog&>(d).Save();
    });
    search.findChild<QPushButton*>(QStringLiteral("btnRecEdit"))->click();
    EXPECT_EQ(QStringLiteral("감마건설"), search.spList().sheet().text(2, 2));
    EXPECT_EQ(2, search.rowCount());

    // The choice hands over the edited name, so the row text must already be the one from the last
    // save.
    search.findChild<QPushButton*>(QStringLiteral("btnSel"))->click();
    ASSERT_EQ(1, entry.answers.size());
    EXPECT_EQ(QStringLiteral("감마건설"), entry.answers[0].name);
}

TEST_F(MasterSearchTest, EmptyListNeitherChoosesNorEdits)
{
    FakeEntryWindow entry(QStringLiteral("FrmBill_Sub"));
    FrmSite_Search search;
    search.SetFormMode(&entry, QStringLiteral("없는현장"));
    search.show();
    activate(search);
    // In a visible window an empty result is reported with a floating message; the hidden window
    // of the lookups stays silent in the same situation.
    press(search, Qt::Key_F5);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());

    // A choice on an empty list hands nothing back (no key 0 with an empty name) and keeps the window.
    search.findChild<QPushButton*>(QStringLiteral("btnSel"))->click();
    search.spList().setFocus();
    QTest::keyClick(&search.spList(), Qt::Key_Return);
    EXPECT_TRUE(entry.answers.empty());
    EXPECT_TRUE(search.isVisible());

    // The edit button answers an empty list with a box, not a floating message. No dialog driver
    // is queued, so an edit window opening here would fail the test.
    search.findChild<QPushButton*>(QStringLiteral("btnRecEdit"))->click();
    EXPECT_EQ(QStringList({QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요.")}), testMessages().boxTexts());
    press(search, Qt::Key_Escape);
    EXPECT_TRUE(search.isVisible()) << "Esc does not close a search window";
}

TEST_F(MasterSearchTest, SavedRecordThatIsGoneShowsNothingFoundOnlyInTheVisibleSiteWindow)
{
    FrmSite_Search sites;
    // SyncUpdate is called directly, in place of an edit window reporting a save, with a key that
    // no site has. The hidden window still appends a row for it, which is why the count after the
    // second call is 2.
    sites.SyncUpdate(UpdateModeNew, 999);
    EXPECT_TRUE(testMessages().records().empty()) << "hidden";
    sites.show();
    sites.SyncUpdate(UpdateModeNew, 999);
    EXPECT_EQ(QStringList({QStringLiteral("검색된 결과가 없습니다.")}), testMessages().floatTexts());
    EXPECT_EQ(2, sites.rowCount()) << "the appended rows stay empty";
    testMessages().clear();
    // The third call names a site that exists, so its row is filled: row 3, after the two empty
    // ones, with the name in column 2.
    sites.SyncUpdate(UpdateModeNew, 2);
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QStringLiteral("중기사업소"), sites.spList().sheet().text(2, 3));

    FrmClient_Search clients;
    clients.show();
    // The messages were empty just before this part, so the check below speaks for the client
    // window alone, though it is visible like the site window above.
    clients.SyncUpdate(UpdateModeNew, 999);
    EXPECT_TRUE(testMessages().records().empty()) << "the client window shows nothing";
}

TEST_F(MasterSearchTest, MainWindowOpensTheClientAndSiteLists)
{
    // The registry is shared by the whole test program, so it is emptied before the windows are
    // registered and again at the end; entries of another test could otherwise enable items here,
    // or these could leak into later tests.
    ChildWindowRegistry::clear();
    RegisterMastersWindows();
    auto* window = new frmMain;
    window->show();
    for (const char* name : {"Toolbar1_Button1", "Toolbar1_Button2"})
        EXPECT_TRUE(window->findChild<QToolButton*>(QString::fromLatin1(name))->isEnabled()) << name;

    struct Case {
        const char* item;
        const char* list;
        const char* caption;
    };
    for (const Case& c :
         {Case{"mnuBasic_Client", "FrmClient_Admin", "거래처 관리"}, Case{"mnuBasic_Field", "FrmSite_Admin", "현장 관리"}}) {
        SCOPED_TRACE(c.item);
        QAction* item = window->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        // The second trigger must find the list that is already open. Four triggers over two items
        // therefore leave two windows, as the count after the loop checks.
        item->trigger();
        QMdiSubWindow* open = window->findChildWindow(QString::fromLatin1(c.list));
        ASSERT_NE(nullptr, open);
        EXPECT_EQ(QString::fromUtf8(c.caption), open->widget()->windowTitle());
    }
    EXPECT_EQ(2, window->mdiArea()->subWindowList().size()) << "each list opens once";
    // With delete on close turned off, the explicit delete below is the one place that frees the
    // window, so a close on the way cannot free it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window;
    ChildWindowRegistry::clear();
}

}  // namespace
