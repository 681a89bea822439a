// The client-site assignment: the lists of both windows, assigning and removing from either side,
// stale marks, and the question before removing a location that still holds movements.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/rules/AssignmentRules.h"
#include "MastersFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using AssignmentRules::Side;
using AssignmentRules::Toggle;
using AssignmentRules::View;

// The two outcomes use different channels: the saved text is looked for among the floating
// messages, the failure text among the message boxes.
const QString kSaved = QStringLiteral("자료가 저장되었습니다.");
const QString kFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

// Business place 1 gets two clients, a visible site and a hidden one, with no pair between them;
// each test makes the pairs it needs. The client and site of business place 2 are inserted without
// keeping their keys, because their only role is to be absent from the lists: a query that ignored
// the business place would return extra rows and break the exact comparisons.
class AssignmentTest : public MastersFixture {
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        client = ClientBuilder().name(QStringLiteral("알파")).insert();
        other = ClientBuilder().name(QStringLiteral("베타")).insert();
        siteA = SiteBuilder().name(QStringLiteral("가 현장")).insert();
        siteB = SiteBuilder().name(QStringLiteral("나 현장")).hidden().insert();
        ClientBuilder().office(2).insert();
        SiteBuilder().office(2).insert();
    }
    qint64 client = 0, other = 0, siteA = 0, siteB = 0;
};

/// The keys and marks of a list: "key" or "key*" for an assigned row.
template <class Row>
QStringList marks(const std::vector<Row>& rows, qint64 (*key)(const Row&))
{
    QStringList out;
    for (const Row& row : rows)
        out.append(QString::number(key(row)) + (row.assigned() ? QStringLiteral("*") : QString()));
    return out;
}

// Passed to marks() as a function pointer, so that one template serves both row types although
// their keys sit in different members.
qint64 siteKey(const SiteAssignment& row)
{
    return row.site.site_code;
}

qint64 clientKey(const ClientAssignment& row)
{
    return row.client.client_code;
}

TEST_F(AssignmentTest, BothListsShowTheBusinessPlaceWithTheDepotAndHiddenSites)
{
    // The hidden site is the one assigned, so a single pair covers both the mark and the listing
    // of hidden sites.
    ASSERT_EQ(1, ClientSiteRepo::assign(client, siteB));
    const auto n = [](qint64 k) { return QString::number(k); };
    EXPECT_EQ(QStringList({n(2), n(siteA), n(siteB) + "*"}), marks(ClientSiteRepo::sitesForClient(1, client), &siteKey));
    // The same sites seen from the other client carry no mark: a row counts as assigned for the
    // chosen key, not because some pair exists for it.
    EXPECT_EQ(QStringList({n(2), n(siteA), n(siteB)}), marks(ClientSiteRepo::sitesForClient(1, other), &siteKey));
    EXPECT_EQ(QStringList({n(2), n(client) + "*", n(other)}), marks(ClientSiteRepo::clientsForSite(1, siteB), &clientKey));

    const std::vector<SiteAssignment> sites = ClientSiteRepo::sitesForClient(1, client);
    // back() is siteB because the list above ends with it; at(1) further down is the client, which
    // follows built-in client 2.
    EXPECT_EQ(client, sites.back().assignedClient);
    EXPECT_EQ(QStringLiteral("나 현장"), sites.back().site.site_name);
    EXPECT_EQ(1, sites.back().site.hidden);
    const std::vector<ClientAssignment> clients = ClientSiteRepo::clientsForSite(1, siteB);
    EXPECT_EQ(siteB, clients.at(1).assignedSite);
    EXPECT_EQ(QStringLiteral("알파"), clients.at(1).client.client_name);
}

TEST_F(AssignmentTest, ViewsOfTheStoredIndex)
{
    struct Case {
        const char* stored;
        View view;
        bool showsAssigned;
        bool showsOther;
    };
    // Besides the three valid indexes, an empty text, a number out of range and a text that is no
    // number all fall back to showing everything, so a damaged setting cannot hide rows.
    const Case cases[] = {
        {"0", View::All, true, true}, {"1", View::Assigned, true, false}, {"2", View::NotAssigned, false, true},
        {"", View::All, true, true},  {"3", View::All, true, true},       {"x", View::All, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const View view = AssignmentRules::viewFromSetting(QString::fromLatin1(c.stored));
        EXPECT_EQ(c.view, view);
        EXPECT_EQ(c.showsAssigned, AssignmentRules::shows(view, true));
        EXPECT_EQ(c.showsOther, AssignmentRules::shows(view, false));
    }
}

// The arguments of toggle are the window's side, the chosen key, the listed row's key and the key
// the row is marked with. A mark of 0 asks for an assignment, a mark equal to the chosen key asks
// for a removal. Which of the two keys is the client follows from the side, so the pair made from
// the client's window can be removed from the site's window.
TEST_F(AssignmentTest, ToggleFromEitherSideAssignsAndRemovesThePair)
{
    // Set before the first toggle, because the new pair records this user code and the query below
    // expects to read 9 back.
    g_nUserCode = 9;
    // From the client's window: the row is a site.
    EXPECT_EQ(Toggle::Assigned, AssignmentRules::toggle(Side::ClientSites, client, siteA, 0));
    EXPECT_TRUE(ClientSiteRepo::isAssigned(client, siteA));
    EXPECT_EQ(9, DBGetValue(QStringLiteral("SELECT cs_insemp FROM client_site WHERE client_code = ?"), {client}).toLongLong());
    // Only the length of the stored text is compared, which keeps the expectation independent of
    // the moment the test runs.
    EXPECT_EQ(
        19, DBGetValue(QStringLiteral("SELECT cs_editdate FROM client_site WHERE client_code = ?"), {client}).toString().size());
    // From the site's window: the row is a client, marked with the chosen site.
    EXPECT_EQ(Toggle::Removed, AssignmentRules::toggle(Side::SiteClients, siteA, client, siteA));
    EXPECT_FALSE(ClientSiteRepo::isAssigned(client, siteA));
    EXPECT_EQ(Toggle::Assigned, AssignmentRules::toggle(Side::SiteClients, siteB, other, 0));
    EXPECT_TRUE(ClientSiteRepo::isAssigned(other, siteB));
    EXPECT_EQ(QStringList({kSaved, kSaved, kSaved}), testMessages().floatTexts());
    EXPECT_TRUE(testMessages().boxTexts().empty());
}

// Marks that another window or PC made stale: the pair is assigned or removed already, the statement
// changes nothing and the failure message shows.
TEST_F(AssignmentTest, StaleMarksFailWithTheSaveMessage)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(client, siteA));
    // The repository reports the number of changed rows: 1 for the first assignment, 0 when the
    // same pair is assigned again. That 0 is what toggle turns into Failed.
    EXPECT_EQ(0, ClientSiteRepo::assign(client, siteA));
    EXPECT_EQ(Toggle::Failed, AssignmentRules::toggle(Side::ClientSites, client, siteA, 0));
    ASSERT_EQ(1, ClientSiteRepo::unassign(client, siteA));
    // The opposite case: the mark siteA claims a pair that was deleted one line earlier, so the
    // removal finds no row.
    EXPECT_EQ(Toggle::Failed, AssignmentRules::toggle(Side::SiteClients, siteA, client, siteA));
    EXPECT_EQ(QStringList({kFailed, kFailed}), testMessages().boxTexts());
    EXPECT_TRUE(testMessages().floatTexts().empty());
    EXPECT_EQ(0, madeAssignments());
}

TEST_F(AssignmentTest, RowMarkedForAnotherKeyIsLeftAlone)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(other, siteA));
    // The mark is neither 0 nor the chosen client, so toggle neither assigns nor removes. It
    // returns without a message and the other client's pair stays.
    EXPECT_EQ(Toggle::Unchanged, AssignmentRules::toggle(Side::ClientSites, client, siteA, other));
    EXPECT_TRUE(ClientSiteRepo::isAssigned(other, siteA));
    EXPECT_TRUE(testMessages().records().empty());
}

// Removing a pair whose stock location still holds movements drops its stock and fees from the
// reports: the user is asked first, with the count, and No keeps it.
TEST_F(AssignmentTest, RemovingALocationWithMovementsAsksFirst)
{
    ASSERT_EQ(1, ClientSiteRepo::assign(client, siteA));
    MovementBuilder(1).to(siteA, client).insert();
    MovementBuilder(1).from(siteA, client).to(2, 7).insert();
    MovementBuilder(1).from(siteA, other).insert();  // another location at the same site
    // A stock location is the pair of site and client, and movements count in both directions: the
    // first arrives there, the second leaves it. The third has the same site but the other client,
    // so the result is 2 and not 3.
    EXPECT_EQ(2, ClientSiteRepo::movementCountAt(siteA, client));

    // The reply is queued beforehand because the question is asked and answered inside the toggle
    // call.
    testMessages().answer(vbNo);
    EXPECT_EQ(Toggle::Unchanged, AssignmentRules::toggle(Side::ClientSites, client, siteA, client));
    EXPECT_TRUE(ClientSiteRepo::isAssigned(client, siteA));
    const auto question = testMessages().lastBox();
    EXPECT_EQ(AssignmentRules::removalQuestion(2), question.text);
    EXPECT_TRUE(question.text.contains(QStringLiteral("2건")));
    EXPECT_EQ(MsgButtons::YesNo, question.buttons);
    EXPECT_EQ(vbNo, question.defaultAnswer);

    // Emptying the record here lets the checks after the second attempt see its messages alone.
    testMessages().clear();
    testMessages().answer(vbYes);
    // The removal is now tried from the site's window, which shows that the question belongs to
    // the pair and not to one side.
    EXPECT_EQ(Toggle::Removed, AssignmentRules::toggle(Side::SiteClients, siteA, client, siteA));
    EXPECT_FALSE(ClientSiteRepo::isAssigned(client, siteA));
    EXPECT_EQ(QStringList({kSaved}), testMessages().floatTexts());

    // A location without movements is removed at once.
    ASSERT_EQ(1, ClientSiteRepo::assign(other, siteB));
    // No reply is queued after this, and the empty box list below shows that none was needed.
    testMessages().clear();
    EXPECT_EQ(Toggle::Removed, AssignmentRules::toggle(Side::ClientSites, other, siteB, other));
    EXPECT_TRUE(testMessages().boxTexts().empty());
}

TEST_F(AssignmentTest, FailingStatementShowsTheDatabaseBoxThenTheSaveMessage)
{
    // Without the table the insert itself fails, unlike a stale mark, where the statement runs but
    // changes no row. The user then sees two boxes instead of one, the database error before the
    // save failure.
    exec(QStringLiteral("DROP TABLE client_site"));
    EXPECT_EQ(Toggle::Failed, AssignmentRules::toggle(Side::ClientSites, client, siteA, 0));
    // Fatal on purpose: the lines below index entries 0 and 1.
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().at(0).startsWith(QStringLiteral("Error ")))
        << testMessages().boxTexts().at(0).toStdString();
    EXPECT_EQ(kFailed, testMessages().boxTexts().at(1));
}

}  // namespace
