// The client table: built-in rows, the list and search queries by business place and typed text, the
// saves with their stamps, and the in-use guards of a deletion.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/Cp949.h"
#include "db/DBErrors.h"
#include "db/SchemaRegistry.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/MasterGuards.h"
#include "masters/rules/ClientRules.h"
#include "MastersFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

// Checks ClientRepo by writing clients through builders, the repository or plain SQL and reading
// them back by key or through its two queries. The helpers below reduce a query's rows to their
// keys, so a comparison covers membership and order at once. Clients 1 and 2 exist from the start
// and appear in many expected lists. An insert or update takes its stamps from the login globals,
// so the save test sets these before each call. The guard tests pass the repository's guard list
// to MasterGuards::firstInUse, which gives back the guard that found the client, or nothing.
class ClientRepoTest : public MastersFixture {};

// Keys in the order the list query returns them. The text comes first and the business place
// defaults to 1, the reverse of ClientRepo::list, so most cases need to give only the text.
QList<qint64> listed(const QString& text, qint64 office = 1)
{
    return keysOf(ClientRepo::list(office, text), &ClientRow::client_code);
}

// The default site filter of -2 is negative and so narrows nothing: a call with a text alone
// searches the whole of business place 1.
QList<qint64> found(const QString& text, qint64 siteFilter = -2, qint64 office = 1)
{
    return keysOf(ClientRepo::search(office, text, siteFilter), &ClientRow::client_code);
}

TEST_F(ClientRepoTest, NewDatabaseHoldsNoneAndTheDepotAndListsOnlyTheDepot)
{
    // Key 1 exists in the table, yet neither query below returns it. It can be read by its key
    // only.
    const std::optional<ClientRow> none = ClientRepo::byKey(1);
    const std::optional<ClientRow> depot = ClientRepo::byKey(2);
    // Both are dereferenced below, so an absent row has to end the test here.
    ASSERT_TRUE(none && depot);
    EXPECT_EQ(QStringLiteral("없음"), none->client_name);
    EXPECT_EQ(QStringLiteral("중기사업소"), depot->client_name);
    EXPECT_EQ(1, depot->office_code);
    EXPECT_EQ(QString(), depot->client_alias);  // text columns hold "", never null
    // 19 is the length of a full stamp such as "2001-01-01 00:00:00", so the built-in row carries
    // date and time.
    EXPECT_EQ(19, depot->audit.insDate.size());

    EXPECT_EQ(QList<qint64>({2}), listed(QString()));
    EXPECT_EQ(QList<qint64>({2}), found(QString()));
    // The first client entered gets key 3: the built-in keys are never handed out again.
    EXPECT_EQ(3, ClientBuilder().insert());
}

TEST_F(ClientRepoTest, ListFiltersByBusinessPlaceAndNameMatchedAsTyped)
{
    // The rows differ in what they put to the test: an alias unlike the name, both kinds of quote,
    // a percent sign, and a name that exists again in business place 2.
    const qint64 alpha = ClientBuilder().name(QStringLiteral("알파건설")).alias(QStringLiteral("베타")).insert();
    const qint64 quoted = ClientBuilder().name(QStringLiteral("O'Neil \"& Sons\"")).insert();
    const qint64 percent = ClientBuilder().name(QStringLiteral("100% 자재")).insert();
    const qint64 other = ClientBuilder().name(QStringLiteral("알파건설")).office(2).insert();

    struct Case {
        const char* text;
        QList<qint64> keys;
    };
    // Matching is on any run of characters inside the name: "0% 자" is found in "100% 자재". "1_0"
    // would hit "100" if the underscore stood for any character, so its empty result shows that it
    // does not. "o'neil" finds "O'Neil", so the case of Latin letters is ignored. Client 1 stays
    // out even when its own name is typed.
    const Case cases[] = {
        {"", {2, alpha, quoted, percent}},
        {"알파", {alpha}},
        {"베타", {}},  // the alias is not searched by the list
        {"o'neil", {quoted}},
        {"\"&", {quoted}},
        {"%", {percent}},  // "%" and "_" are plain characters
        {"100%", {percent}},
        {"1_0", {}},
        {"0% 자", {percent}},
        {"없음", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.keys, listed(QString::fromUtf8(c.text)));
    }
    // A text far beyond a pattern's limit finds nothing and shows nothing.
    EXPECT_EQ(QList<qint64>(), listed(QString(60000, QLatin1Char('%'))));
    // The search compares the alias as well as the name, so it needs its own check with the long
    // text.
    EXPECT_EQ(QList<qint64>(), found(QString(60000, QLatin1Char('%'))));
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
    // Client 2 belongs to business place 1, so place 2 lists just the one client entered there.
    EXPECT_EQ(QList<qint64>({other}), listed(QString(), 2));
    // The saved record is read by its key alone, whatever its business place.
    ASSERT_TRUE(ClientRepo::byKey(other));
    EXPECT_EQ(2, ClientRepo::byKey(other)->office_code);
}

TEST_F(ClientRepoTest, SearchMatchesNameOrAliasAndNarrowsToTheClientsOfASite)
{
    const qint64 alpha = ClientBuilder().name(QStringLiteral("알파건설")).alias(QStringLiteral("AL")).insert();
    // This client has the searched text in its alias only; the list query would miss it.
    const qint64 beta = ClientBuilder().name(QStringLiteral("베타")).alias(QStringLiteral("알파협력")).insert();
    const qint64 gamma = ClientBuilder().name(QStringLiteral("감마")).insert();
    // The name matches, but the business place is another one. Its key is not kept because no case
    // may return it.
    ClientBuilder().name(QStringLiteral("알파 타지점")).office(2).insert();
    const qint64 site = SiteBuilder().insert();
    const qint64 emptySite = SiteBuilder().insert();
    // The site cases below rest on these two assignments, so a failed one ends the test.
    ASSERT_EQ(1, ClientSiteRepo::assign(alpha, site));
    ASSERT_EQ(1, ClientSiteRepo::assign(gamma, site));

    struct Case {
        const char* text;
        qint64 siteFilter;
        QList<qint64> keys;
    };
    // With "알파" and the site, both conditions must hold: beta matches the text but is not
    // assigned, gamma is assigned but does not match, and alpha is left. A real site without
    // clients gives an empty result and does not fall back to the full list.
    const Case cases[] = {
        {"알파", -2, {alpha, beta}},      {"al", -2, {alpha}},     {"", 0, {2, alpha, beta, gamma}},
        {"", 1, {2, alpha, beta, gamma}},  // 1, 0 and negative keys filter nothing
        {"", site, {alpha, gamma}},       {"알파", site, {alpha}}, {"", emptySite, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.siteFilter));
        EXPECT_EQ(c.keys, found(QString::fromUtf8(c.text), c.siteFilter));
    }
}

TEST_F(ClientRepoTest, InsertTakesTheLoginStateAndUpdateKeepsWhatTheInsertWrote)
{
    // Differs from the 9 set in the row, so the value read back tells which of the two was stored.
    g_nOfficeCode = 3;
    ClientRow row;
    row.office_code = 9;                                                           // never taken from the row
    row.client_name = QStringLiteral("가나다라마바사아자차카타파하가나다라마바");  // 40 bytes, the box's limit
    row.client_bigo = QStringLiteral("첫 줄\r\n둘째 줄 'x'");
    row.client_empname = QStringLiteral(" 담당 ");
    // Twenty syllables at two bytes each in code page 949 make 40. The check protects the test
    // data: a changed name would no longer sit on the limit.
    ASSERT_EQ(40, Cp949::byteLength(row.client_name));
    const qint64 key = ClientRepo::insert(row);
    // The insert also writes the new key into the row it was given.
    EXPECT_EQ(key, row.client_code);

    std::optional<ClientRow> read = ClientRepo::byKey(key);
    ASSERT_TRUE(read);
    EXPECT_EQ(3, read->office_code);
    EXPECT_EQ(row.client_name, read->client_name);
    EXPECT_EQ(row.client_bigo, read->client_bigo);
    EXPECT_EQ(QStringLiteral(" 담당 "), read->client_empname);  // stored as typed, not trimmed
    // The edit stamp is filled at the insert too, with the same user as the insert stamp.
    EXPECT_EQ(5, read->audit.insEmp);
    EXPECT_EQ(5, read->audit.editEmp);
    const AuditStamps inserted = read->audit;

    // User and business place both change before the update, so a value taken from the login shows
    // up in the record.
    g_nUserCode = 8;
    g_nOfficeCode = 4;
    read->client_name = QStringLiteral("바뀐 이름");
    // The row now says 7 and the login 4, yet the stored place must stay 3: the update takes it
    // from neither.
    read->office_code = 7;
    EXPECT_EQ(1, ClientRepo::update(*read));
    const std::optional<ClientRow> updated = ClientRepo::byKey(key);
    ASSERT_TRUE(updated);
    EXPECT_EQ(QStringLiteral("바뀐 이름"), updated->client_name);
    EXPECT_EQ(3, updated->office_code);
    EXPECT_EQ(inserted.insEmp, updated->audit.insEmp);
    EXPECT_EQ(inserted.insDate, updated->audit.insDate);
    EXPECT_EQ(8, updated->audit.editEmp);

    ClientRow gone = *updated;
    gone.client_code = 999;
    // The result is the number of rows changed. A key without a row gives 0, and the update does
    // not create the record.
    EXPECT_EQ(0, ClientRepo::update(gone));
    EXPECT_FALSE(ClientRepo::byKey(999));
}

TEST_F(ClientRepoTest, OnlyTheNameIsRequired)
{
    ClientRow row;
    // A default row has an empty name. The check shows its own message, so a caller needs only the
    // result.
    EXPECT_FALSE(ClientRules::checkFields(row));
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("[상호명]은(는) 필수 입력 사항입니다."), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("필수입력"), testMessages().lastBox().title);
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);

    testMessages().clear();
    // "0" must pass: the check asks whether the text is empty, not what it is worth as a number.
    row.client_name = QStringLiteral("0");
    EXPECT_TRUE(ClientRules::checkFields(row));
    EXPECT_TRUE(testMessages().records().empty());
}

// The guards run in their order; the first table that holds the client names the refusal.
TEST_F(ClientRepoTest, GuardsNameTheFirstTableThatHoldsTheClient)
{
    // The guards only describe where to look. The counting happens in firstInUse, so rows added
    // after this line are still found.
    const std::vector<InUseGuard> guards = ClientRepo::inUseGuards();
    const qint64 free = ClientBuilder().insert();
    const qint64 assigned = ClientBuilder().insert();
    const qint64 logged = ClientBuilder().insert();
    const qint64 both = ClientBuilder().insert();
    const qint64 site = SiteBuilder().insert();
    ASSERT_EQ(1, ClientSiteRepo::assign(assigned, site));
    // from and to take the site first and the client second.
    MovementBuilder(1).from(site, 1).to(site, logged).insert();
    MovementBuilder(1).from(site, both).to(2, 7).insert();
    ASSERT_EQ(1, ClientSiteRepo::assign(both, site));
    exec(QStringLiteral("INSERT INTO house (house_in_client_code) VALUES (?)"), {both});

    struct Case {
        const char* name;
        qint64 key;
        const char* label;  // nullptr: deletable
    };
    // The client in the fourth case is held by client_site, house and product_move together. The
    // answer is 거래처-현장 because that guard stands first.
    const Case cases[] = {
        {"unreferenced", free, nullptr},
        {"assigned to a site", assigned, "거래처-현장"},
        {"receiving client of a movement", logged, "물품이동"},
        {"assigned, in the older table and sending a movement", both, "거래처-현장"},
        {"the depot, receiving the movement", 7, "물품이동"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<InUseGuard> use = MasterGuards::firstInUse(guards, c.key);
        if (c.label) {
            ASSERT_TRUE(use);
            EXPECT_EQ(QString::fromUtf8(c.label), use->label);
        } else {
            EXPECT_FALSE(use);
        }
    }
    // With the assignment gone, the walk goes on to house and names 입출고, although the movement
    // still refers to the client.
    ASSERT_EQ(1, ClientSiteRepo::unassign(both, site));
    EXPECT_EQ(QStringLiteral("입출고"), MasterGuards::firstInUse(guards, both)->label);
    EXPECT_EQ(1, ClientRepo::remove(free));
    // A second removal finds no row and returns 0; it is not an error.
    EXPECT_EQ(0, ClientRepo::remove(free));
    EXPECT_EQ(QList<qint64>({1, 2}), ClientRepo::builtInKeys());
    // Neither the guards nor the removal show a message. Telling the user is left to the caller.
    EXPECT_TRUE(testMessages().records().empty());
}

// A guard whose table is missing from the file stops the deletion with an error: nothing may be
// deleted on a count that could not be made.
TEST_F(ClientRepoTest, GuardOnAMissingTableFails)
{
    // The client is referenced nowhere, so no earlier guard ends the walk before it reaches the
    // dropped table.
    const qint64 key = ClientBuilder().insert();
    exec(QStringLiteral("DROP TABLE house"));
    try {
        MasterGuards::firstInUse(ClientRepo::inUseGuards(), key);
        ADD_FAILURE() << "a missing table must stop the guards";
    } catch (const AppError& error) {
        // The error number is compared, so a failure of another kind does not pass for the missing
        // table.
        EXPECT_EQ(DBError::kNotFound, error.number());
    }
    EXPECT_TRUE(ClientRepo::byKey(key));
}

// Guards on tables that this build does not declare yet are left out until their subsystem registers
// them; the others keep the order of the list.
TEST_F(ClientRepoTest, GuardsCountOnlyRegisteredTables)
{
    QStringList tables;
    for (const InUseGuard& guard : ClientRepo::inUseGuards()) {
        // A guard on an undeclared table would make each deletion check fail, so every guard
        // handed out must name a registered one.
        EXPECT_NE(nullptr, SchemaRegistry::find(guard.table)) << guard.table.toStdString();
        tables.append(guard.table + QLatin1Char('.') + guard.column);
    }
    // Only relative positions are compared, so guards of other tables may join the list in
    // between.
    EXPECT_TRUE(tables.indexOf(QStringLiteral("client_site.client_code"))
                < tables.indexOf(QStringLiteral("house.house_out_client_code")));
    EXPECT_TRUE(tables.indexOf(QStringLiteral("house.house_in_client_code"))
                < tables.indexOf(QStringLiteral("product_move.pmove_out_client")));
    EXPECT_TRUE(tables.contains(QStringLiteral("product_move.pmove_in_client")));
}

}  // namespace
