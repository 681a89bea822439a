// The site table: built-in rows, the list and search queries, the automatic code series at its ends,
// the unique code across business places and PCs, the save sequence with its messages, and the
// in-use guards of a deletion.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/MasterGuards.h"
#include "masters/repo/SiteRepo.h"
#include "masters/rules/SiteRules.h"
#include "MastersFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using SiteRules::SiteEntry;
using SiteRules::SiteField;
using SiteRules::Step;

// The messages are compared as whole strings, so a changed word, space or full stop in the rules
// fails these tests until the text here changes too.
const QString kDuplicate = QStringLiteral("중복된 현장코드가 존재합니다.");
const QString kExhausted = QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(site.site_serial)");

// Mixes two ways of writing a site: SiteBuilder for ordinary rows, and plain SQL where a case
// needs a code that the save would refuse or replace.
class SiteRepoTest : public MastersFixture {
protected:
    /// A site written as stored by an earlier save, code and all, without the save's checks.
    void storeSerial(const QString& serial, qint64 office = 1)
    {
        // The values bind by position, office first and serial second, although the helper takes
        // them the other way round. Columns not named here get their database defaults.
        exec(QStringLiteral("INSERT INTO site (office_code, site_name, site_serial) VALUES (?, 'stored', ?)"), {office, serial});
    }
    int sitesWithSerial(const QString& serial)
    {
        // Counts over every business place, hidden sites included. The comparison ignores letter
        // case: a later case stores 's-5' and finds it by asking for "S-5".
        return DBGetCount(QStringLiteral("site"), QStringLiteral("site_serial = ?"), {serial});
    }
};

// Returns the keys in the order the query gave them, so one comparison checks the order as well as
// which sites are listed.
QList<qint64> listed(const QString& text, bool includeHidden, qint64 office = 1)
{
    return keysOf(SiteRepo::list(office, text, includeHidden), &SiteRow::site_code);
}

TEST_F(SiteRepoTest, NewDatabaseHoldsNoneAndTheDepot)
{
    const std::optional<SiteRow> none = SiteRepo::byKey(1);
    const std::optional<SiteRow> depot = SiteRepo::byKey(2);
    ASSERT_TRUE(none && depot);
    EXPECT_EQ(QStringLiteral("없음"), none->site_name);
    EXPECT_EQ(QStringLiteral("중기사업소"), depot->site_name);
    EXPECT_EQ(0, depot->hidden);
    EXPECT_EQ(QString(), none->site_serial);
    // The depot is edited like any site and needs a code; it takes none of the automatic series.
    EXPECT_EQ(QStringLiteral("0000000000"), depot->site_serial);
    // The depot's 0000000000 is the highest ten-digit code here and stands for 0, so the series
    // starts at 0 + 1.
    EXPECT_EQ(QStringLiteral("0000000001"), SiteRepo::nextSerial());
    // Hidden sites are asked for and key 1 is still missing, so the list leaves "없음" out by its
    // key and not by a hidden mark.
    EXPECT_EQ(QList<qint64>({2}), listed(QString(), true));
    EXPECT_EQ(QList<qint64>({2}), keysOf(SiteRepo::search(1, QString()), &SiteRow::site_code));
    EXPECT_EQ(QList<qint64>({1, 2}), SiteRepo::builtInKeys());
}

TEST_F(SiteRepoTest, ListSortsByNameFiltersByNameAndShowsHiddenSitesOnRequest)
{
    // The insertion order (서울, 부산, 가평, 부산) differs from the name order, so a list sorted by key
    // would fail. The two sites of the same name show that the key settles ties.
    const qint64 seoul = SiteBuilder().name(QStringLiteral("서울 현장")).insert();
    const qint64 busan = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
    const qint64 hidden = SiteBuilder().name(QStringLiteral("가평 현장")).hidden().insert();
    const qint64 twin = SiteBuilder().name(QStringLiteral("부산 현장")).insert();
    const qint64 other = SiteBuilder().name(QStringLiteral("서울 현장")).office(2).insert();
    // Puts 서울 into the division of a site whose name lacks it. If the filter read the division
    // too, the "서울" case below would also return this site.
    exec(QStringLiteral("UPDATE site SET site_headoffice = '서울본부' WHERE site_code = ?"), {busan});

    struct Case {
        const char* text;
        bool includeHidden;
        QList<qint64> keys;
    };
    const Case cases[] = {
        {"", false, {busan, twin, seoul, 2}},  // by name (가나다 order), then key
        {"", true, {hidden, busan, twin, seoul, 2}},
        {"현장", false, {busan, twin, seoul}},
        {"서울", false, {seoul}},  // the division is not searched
        {"가평", false, {}},
        {"가평", true, {hidden}},
        {"_", false, {}},  // "_" is a plain character
        {"부산 현", false, {busan, twin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.includeHidden ? " with hidden" : ""));
        EXPECT_EQ(c.keys, listed(QString::fromUtf8(c.text), c.includeHidden));
    }
    // The other business place gets its own site alone. The depot is missing here, so it belongs
    // to place 1 and is not shared.
    EXPECT_EQ(QList<qint64>({other}), listed(QString(), true, 2));
    EXPECT_EQ(1, SiteRepo::byKey(hidden)->hidden);
    // The search window offers the managed sites in key order and never the hidden ones.
    EXPECT_EQ(QList<qint64>({2, seoul, busan, twin}), keysOf(SiteRepo::search(1, QString()), &SiteRow::site_code));
    EXPECT_EQ(QList<qint64>(), keysOf(SiteRepo::search(1, QStringLiteral("가평")), &SiteRow::site_code));
}

TEST_F(SiteRepoTest, AutomaticCodeSeries)
{
    // Each case stores some codes and asks for the next one: the highest code made of exactly ten
    // digits, plus one. Gaps are not filled, so with 0000000005 and 9999999999 stored the series
    // counts as full although nearly all codes are free.
    struct Case {
        const char* name;
        QStringList stored;
        const char* next;  // nullptr: the series is full
    };
    // The odd codes are chosen to catch a looser test. "99999999999" has eleven digits, while
    // "A000000099", "00000001.5" and " 000000009" are ten characters long but not all digits. If
    // the last were read as the number 9, the next code would be 0000000010 and not the expected
    // 0000000008.
    const Case cases[] = {
        {"none stored", {}, "0000000001"},
        {"other lengths and letters neither count nor block",
         {"0000000041", "A12", "123", "A000000099", "99999999999"},
         "0000000042"},
        {"carry through the digits", {"0000000099"}, "0000000100"},
        {"a decimal point is no digit", {"0000000007", "00000001.5", " 000000009"}, "0000000008"},
        {"last code but one", {"9999999998"}, "9999999999"},
        {"full", {"0000000005", "9999999999"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the codes of the case before and keeps the built-in sites 1 and 2. Without it the
        // 0000000099 of the carry case would still be the highest in the case after it, which
        // expects 0000000008.
        exec(QStringLiteral("DELETE FROM site WHERE site_code > 2"));
        for (const QString& serial : c.stored)
            storeSerial(serial);
        const std::optional<QString> next = SiteRepo::nextSerial();
        if (c.next) {
            // Stops the test before the next line reads an empty optional.
            ASSERT_TRUE(next);
            EXPECT_EQ(QString::fromLatin1(c.next), *next);
        } else {
            EXPECT_FALSE(next);
        }
    }
}

// A full series stops the save: nothing is stored with an empty code.
TEST_F(SiteRepoTest, FullSeriesStopsTheSaveWithItsMessage)
{
    storeSerial(QStringLiteral("9999999999"));
    const int before = DBGetCount(QStringLiteral("site"));
    SiteRow row;
    row.site_name = QStringLiteral("새 현장");
    // Mode 1 saves a new site and mode 2 an existing one; the last argument asks for an automatic
    // code. The row goes in by reference, and a successful save writes the key and the code back
    // into it.
    const Step step = SiteRules::saveRecord(row, 1, true);
    EXPECT_EQ(Step::Refused, step.outcome);
    EXPECT_EQ(QStringList({kExhausted}), testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    EXPECT_EQ(before, DBGetCount(QStringLiteral("site")));
    // The key stays 0 after a refusal, so the caller's row still stands for a site not yet stored.
    EXPECT_EQ(0, row.site_code);
    EXPECT_EQ(1, sitesWithSerial(QString()));  // only the built-in "없음" has no code
}

TEST_F(SiteRepoTest, SaveDrawsTheCodeAndTakesTheLoginState)
{
    // The row's own office_code is left unset, so the 3 read back below can come only from this
    // login value.
    g_nOfficeCode = 3;
    SiteRow row;
    row.site_name = QStringLiteral("새 현장");
    row.site_opendate = QStringLiteral("2024-05-01");
    row.hidden = 1;
    ASSERT_EQ(Step::Passed, SiteRules::saveRecord(row, 1, true).outcome);
    EXPECT_EQ(QStringLiteral("0000000001"), row.site_serial);  // written back for the code box
    const std::optional<SiteRow> read = SiteRepo::byKey(row.site_code);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("0000000001"), read->site_serial);
    EXPECT_EQ(3, read->office_code);
    EXPECT_EQ(1, read->hidden);
    EXPECT_EQ(QStringLiteral("2024-05-01"), read->site_opendate);
    EXPECT_EQ(QString(), read->site_closedate);
    EXPECT_EQ(5, read->audit.insEmp);

    // Editing with 자동 ticked gives the next code; the site's own old code counts in the series.
    g_nUserCode = 6;
    // Starts from the stored row, which still carries 0000000001. That is the highest code in the
    // table, so the automatic save moves the site on to 0000000002 and does not give it the same
    // code again.
    SiteRow edited = *read;
    ASSERT_EQ(Step::Passed, SiteRules::saveRecord(edited, 2, true).outcome);
    const std::optional<SiteRow> again = SiteRepo::byKey(row.site_code);
    EXPECT_EQ(QStringLiteral("0000000002"), again->site_serial);
    EXPECT_EQ(3, again->office_code);
    // An edit leaves the insert stamp as it was and records the new user in the edit stamp alone.
    EXPECT_EQ(read->audit.insDate, again->audit.insDate);
    EXPECT_EQ(6, again->audit.editEmp);
    // The automatic edit above asked nothing: the question about replacing a code belongs to
    // checkFields, which this test does not call.
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(SiteRepoTest, CodesAreUniqueAcrossBusinessPlacesWithoutRegardToCase)
{
    SiteBuilder().serial(QStringLiteral("AB-1")).office(2).insert();
    const qint64 own = SiteBuilder().serial(QStringLiteral("S-7")).insert();

    struct Case {
        const char* name;
        qint32 mode;
        qint64 key;
        const char* serial;
        Step::Outcome outcome;
    };
    const Case cases[] = {
        {"another place's code", 1, 0, "AB-1", Step::Refused},
        {"the same in other letter case", 1, 0, "ab-1", Step::Refused},
        {"a code no site has", 1, 0, "AB-2", Step::Passed},
        {"an edited site keeps its own code", 2, own, "S-7", Step::Passed},
        {"an edited site takes another's code", 2, own, "AB-1", Step::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        // An edit starts from the stored row so that its other columns are saved back unchanged; a
        // new site starts from an empty row with key 0.
        SiteRow row = c.mode == 2 ? *SiteRepo::byKey(c.key) : SiteRow{};
        row.site_name = QStringLiteral("현장");
        row.site_serial = QString::fromLatin1(c.serial);
        const Step checked = SiteRules::checkFields(SiteEntry{c.mode, false, c.key, row.site_serial, row.site_name});
        // Runs the two stages in the order a save needs them. A new site with a taken code passes
        // checkFields and is refused by saveRecord, while an edit with another site's code is
        // refused by checkFields already. Both ways must end in the same message and focus.
        const Step step = checked.outcome == Step::Passed ? SiteRules::saveRecord(row, c.mode, false) : checked;
        EXPECT_EQ(c.outcome, step.outcome);
        if (c.outcome == Step::Refused) {
            EXPECT_EQ(QStringList({kDuplicate}), testMessages().boxTexts());
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
            EXPECT_EQ(SiteField::Serial, step.focus);
        }
    }
    // The one match is the row of business place 2 stored at the start; neither "AB-1" nor "ab-1"
    // added or changed another.
    EXPECT_EQ(1, sitesWithSerial(QStringLiteral("AB-1")));
}

TEST_F(SiteRepoTest, ChecksRunInTheirOrderWithTheirMessages)
{
    const qint64 site = SiteBuilder().serial(QStringLiteral("S-1")).insert();
    SiteBuilder().serial(QStringLiteral("S-2")).insert();
    struct Case {
        const char* name;
        SiteEntry entry;
        int answer;  // the answer to the question, 0 when none is asked
        const char* message;
        Step::Outcome outcome;
        SiteField focus;
    };
    // The entries hold mode, automatic flag, key, code and name. The code is checked before the
    // name, so with both empty only the code is reported. With the automatic flag set the empty
    // code is passed over and the name is the first to fail. The code "0" counts as filled in.
    const Case cases[] = {
        {"code and name empty",
         {1, false, 0, "", ""},
         0,
         "[현장코드]은(는) 필수 입력 사항입니다.",
         Step::Refused,
         SiteField::Serial},
        {"name empty", {1, false, 0, "S-9", ""}, 0, "[현장명]은(는) 필수 입력 사항입니다.", Step::Refused, SiteField::Name},
        {"automatic code needs no code",
         {1, true, 0, "", ""},
         0,
         "[현장명]은(는) 필수 입력 사항입니다.",
         Step::Refused,
         SiteField::Name},
        {"code \"0\" is a code", {1, false, 0, "0", "현장"}, 0, nullptr, Step::Passed, SiteField::None},
        {"new site with another's code passes the checks",
         {1, false, 0, "S-2", "현장"},
         0,
         nullptr,
         Step::Passed,
         SiteField::None},
        {"edit with 자동, answered No",
         {2, true, site, "", "현장"},
         vbNo,
         "현장코드가 자동으로 설정되어 있습니다. 기존의 현장코드가 변경됩니다.\r\n저장하시겠습니까?",
         Step::Refused,
         SiteField::None},
        {"edit with 자동, answered Yes",
         {2, true, site, "", "현장"},
         vbYes,
         "현장코드가 자동으로 설정되어 있습니다. 기존의 현장코드가 변경됩니다.\r\n저장하시겠습니까?",
         Step::Passed,
         SiteField::None},
        {"edit with another's code",
         {2, false, site, "S-2", "현장"},
         0,
         "중복된 현장코드가 존재합니다.",
         Step::Refused,
         SiteField::Serial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        // An answer is queued only for the cases that ask. Zero can mark "no question" because
        // vbYes and vbNo are both nonzero.
        if (c.answer)
            testMessages().answer(c.answer);
        const Step step = SiteRules::checkFields(c.entry);
        EXPECT_EQ(c.outcome, step.outcome);
        EXPECT_EQ(c.focus, step.focus);
        if (c.message) {
            // Exactly one message: the first check that fails ends the run, so the user is not
            // shown several boxes in a row.
            ASSERT_EQ(1u, testMessages().records().size());
            EXPECT_EQ(QString::fromUtf8(c.message), testMessages().lastBox().text);
        } else {
            EXPECT_TRUE(testMessages().records().empty());
        }
        if (c.answer) {
            EXPECT_EQ(MsgButtons::YesNo, testMessages().lastBox().buttons);
            // No is the default, so pressing Enter without reading keeps the old code.
            EXPECT_EQ(vbNo, testMessages().lastBox().defaultAnswer);
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        }
    }
}

TEST_F(SiteRepoTest, SaveOfAGoneSiteChangesNothing)
{
    SiteRow row;
    // No site has this key, so the update finds no row to change. That gives Failed, which shows
    // no message of its own, unlike Refused, where the rules have already told the user.
    row.site_code = 999;
    row.site_name = QStringLiteral("없어진 현장");
    row.site_serial = QStringLiteral("X-1");
    EXPECT_EQ(Step::Failed, SiteRules::saveRecord(row, 2, false).outcome);
    EXPECT_EQ(0, sitesWithSerial(QStringLiteral("X-1")));
    EXPECT_TRUE(testMessages().records().empty());  // the window shows the failure message
}

// Another PC that commits the same code after this PC's checks: the save's own check, in its write
// transaction, still refuses it.
TEST_F(SiteRepoTest, CodeTakenByAnotherPcAfterTheChecksIsRefused)
{
    SiteRow row;
    row.site_name = QStringLiteral("현장");
    row.site_serial = QStringLiteral("S-5");
    ASSERT_EQ(Step::Passed, SiteRules::checkFields(SiteEntry{1, false, 0, row.site_serial, row.site_name}).outcome);
    OtherPc other(dbPath());
    // Runs outside a transaction, so it is committed at once. It differs in business place and in
    // letter case, and must still count as the same code as "S-5".
    other.exec("INSERT INTO site (office_code, site_name, site_serial) VALUES (2, 'other', 's-5')");
    const Step step = SiteRules::saveRecord(row, 1, false);
    EXPECT_EQ(Step::Refused, step.outcome);
    EXPECT_EQ(QStringList({kDuplicate}), testMessages().boxTexts());
    // The one row found is the other PC's 's-5'.
    EXPECT_EQ(1, sitesWithSerial(QStringLiteral("S-5")));
}

TEST_F(SiteRepoTest, TwoPcsNeverStoreTheSameCode)
{
    SiteBuilder().insert();  // 0000000001
    OtherPc other(dbPath());
    // The other PC is writing: this PC's save waits for the lock, fails, and writes nothing.
    other.exec("BEGIN IMMEDIATE");
    // BEGIN IMMEDIATE has taken SQLite's write lock already, so this row is written but not yet
    // visible to this PC. A code drawn now from what this PC can read would be 0000000002 as well.
    other.exec("INSERT INTO site (office_code, site_name, site_serial) VALUES (1, 'other', '0000000002')");
    SiteRow row;
    row.site_name = QStringLiteral("현장");
    try {
        SiteRepo::insert(row, true);
        ADD_FAILURE() << "the save must fail while the other PC holds the write lock";
    } catch (const AppError& error) {
        // A held lock arrives as an exception and not as a SaveResult, so callers of insert must
        // handle both.
        EXPECT_EQ(DBError::kLocked, error.number());
    }
    // The failed attempt leaves no code in the row, so the same row can be saved again and draws
    // afresh.
    EXPECT_EQ(QString(), row.site_serial);
    other.exec("COMMIT");
    // Drawn after the other PC's commit: the next code.
    ASSERT_EQ(SiteRepo::SaveResult::Saved, SiteRepo::insert(row, true));
    // 0000000001 and the other PC's committed 0000000002 are stored now, so the highest plus one
    // is 3.
    EXPECT_EQ(QStringLiteral("0000000003"), row.site_serial);
    // A writer that skips the check is refused by the unique index; sites without a code are not.
    EXPECT_EQ(SQLITE_CONSTRAINT, other.tryExec("INSERT INTO site (site_name, site_serial) VALUES ('x', '0000000003')"));
    // "없음" already has an empty code, so this second one shows that the index does not count empty
    // codes as duplicates.
    EXPECT_EQ(SQLITE_OK, other.tryExec("INSERT INTO site (site_name, site_serial) VALUES ('x', '')"));
    EXPECT_EQ(1, sitesWithSerial(QStringLiteral("0000000003")));
}

TEST_F(SiteRepoTest, EmptyCodeIsNeverStored)
{
    SiteRow row;
    row.site_name = QStringLiteral("현장");
    // Calls the save without checkFields before it: saveRecord refuses an empty code by itself
    // when no automatic one is asked for.
    const Step step = SiteRules::saveRecord(row, 1, false);
    EXPECT_EQ(Step::Refused, step.outcome);
    EXPECT_EQ(SiteField::Serial, step.focus);
    EXPECT_EQ(QStringList({QStringLiteral("[현장코드]은(는) 필수 입력 사항입니다.")}), testMessages().boxTexts());
    EXPECT_EQ(1, sitesWithSerial(QString()));
}

TEST_F(SiteRepoTest, GuardsNameTheFirstTableThatHoldsTheSite)
{
    // The order of the guards matters, because the first one that finds the site gives the label
    // shown to the user.
    const std::vector<InUseGuard> guards = SiteRepo::inUseGuards();
    const qint64 free = SiteBuilder().insert();
    const qint64 assigned = SiteBuilder().insert();
    const qint64 moved = SiteBuilder().insert();
    const qint64 older = SiteBuilder().insert();
    const qint64 client = ClientBuilder().insert();
    ASSERT_EQ(1, ClientSiteRepo::assign(client, assigned));
    // The depot's own assignment, which a new database holds, would be named first.
    ASSERT_EQ(1, ClientSiteRepo::unassign(2, 2));
    // Serves two cases: the site "moved" as the sender and the depot, site 2, as the receiver.
    MovementBuilder(1).from(moved, client).to(2, 7).insert();
    MovementBuilder(1).from(older, client).insert();
    // The site "older" is now held by both a movement and the house table. The expected label is
    // that of house, so its guard must stand before the movement guard.
    exec(QStringLiteral("INSERT INTO house (house_out_site_code) VALUES (?)"), {older});

    struct Case {
        const char* name;
        qint64 key;
        const char* label;
    };
    const Case cases[] = {
        {"unreferenced", free, nullptr},
        {"assigned", assigned, "거래처-현장"},
        {"source of a movement", moved, "물품이동"},
        {"in the older table and a movement", older, "입출고"},
        {"the depot, receiving movements", 2, "물품이동"},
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
    // Comes after the loop, since the "unreferenced" case needs the site to be there. The result
    // is the number of rows deleted.
    EXPECT_EQ(1, SiteRepo::remove(free));
    EXPECT_FALSE(SiteRepo::byKey(free));
}

}  // namespace
