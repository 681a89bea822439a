// The rules of the stock entry dialog without its widgets: the kind and change rules, the fee defaults,
// the stock beside the quantities, the save's seven checks in their order with message and focus, and
// the save with its log row in one transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockEntryRules.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/TransactionWatch.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using namespace MovementKind;
using namespace StockEntry;

// SetUp puts this into g_sAppTitle, and the check tests expect it back as the title of each
// refusal box.
const QString kAppTitle = QStringLiteral("장비자재관리");
// The closing box of a save that ends as Failed. In the log failure test it comes after the
// message of the log writer.
const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kAlreadyIn = QStringLiteral("이미 입고된 자료가 존재합니다.");

// KindRule is compared field by field, so a failure names the box that is wrong. Stock-in and
// stock-out are mirror images, each opening its own site and quantities and sending the focus to
// that site, while an empty kind opens everything and names no focus.
TEST(StockEntryKindRule, KindOpensOneSide)
{
    struct Case {
        QString kind;
        KindLayout expected;
    };
    // The braces fill KindLayout by position and six of the values are plain bools, so reordering
    // the fields of that struct would still compile but change what these rows mean.
    const Case cases[] = {
        {kIn, {false, false, true, false, false, true, EntryBox::InSite}},
        {kOut, {true, false, false, false, true, false, EntryBox::OutSite}},
        {QString(), {true, true, true, true, true, true, EntryBox::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const KindLayout got = KindRule(c.kind);
        EXPECT_EQ(c.expected.outSite, got.outSite);
        EXPECT_EQ(c.expected.outClient, got.outClient);
        EXPECT_EQ(c.expected.inSite, got.inSite);
        EXPECT_EQ(c.expected.inClient, got.inClient);
        EXPECT_EQ(c.expected.outCounts, got.outCounts);
        EXPECT_EQ(c.expected.inCounts, got.inCounts);
        EXPECT_EQ(c.expected.focus, got.focus);
    }
}

// ChangeRule answers with two independent results: which firm box loses its value, and whether the
// goods are gone. A site change clears the firm of its own side only, a firm change clears
// nothing, and only the goods box raises goodsGone.
TEST(StockEntryChangeRule, SiteUndoesItsFirmAndGoodsUndoFees)
{
    struct Case {
        const char* name;
        EntryBox box;
        // EntryBox::None here means that no firm box is to be cleared.
        EntryBox clearsClient;
        bool goodsGone;
    };
    const Case cases[] = {
        {"source site", EntryBox::OutSite, EntryBox::OutClient, false},
        {"destination site", EntryBox::InSite, EntryBox::InClient, false},
        {"source firm", EntryBox::OutClient, EntryBox::None, false},
        {"destination firm", EntryBox::InClient, EntryBox::None, false},
        {"goods", EntryBox::Goods, EntryBox::None, true},
        {"a quantity", EntryBox::InCount, EntryBox::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.clearsClient, ChangeRule(c.box).clearsClient);
        EXPECT_EQ(c.goodsGone, ChangeRule(c.box).goodsGone);
    }
}

// Gives each database test one ordinary product, one unit and a valid stock-in row to start from.
// Tests change that row in one or two places, so a refusal can be traced to the change.
class StockEntryTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base must be set up first, because the two builders below insert their products into
        // its database.
        DbFixture::SetUp();
        g_sAppTitle = kAppTitle;
        // The save stamps this user on the row; SaveWritesTheRowAndItsLog expects 5 as the
        // inserting user and switches to 6 before its edit.
        g_nUserCode = 5;
        // Only this product is built with ordinary(). The one below is not, which makes it a unit
        // held to a single piece by checks 5 and 6 and to a single stock-in by check 7.
        goods = ProductBuilder().name(QStringLiteral("철근")).ordinary().fees(1000, 30000, QStringLiteral("일당")).insert();
        unit = ProductBuilder().name(QStringLiteral("굴삭기 1호")).fees(50000, 1500000, QStringLiteral("월당")).insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    /// A stock-in of the goods at (10, 20) as the dialog would save it.
    MovementRow stockIn(qint64 prod) const
    {
        MovementRow row;
        row.pmove_check = kIn;
        // Site and firm are both above 1, since codes 0 and 1 count as not chosen in the checks.
        row.setDestination(StockLocation(SiteCode(10), ClientCode(20)));
        row.prod_code = prod;
        // One piece with no grade quantity is the most a unit may have, 1 + 0 = 1, so the same row
        // is valid for goods and unit alike.
        row.pmove_in_count = 1;
        row.pmove_price_md = QStringLiteral("월당");
        row.pmove_date_access = QStringLiteral("2024-03-01");
        return row;
    }
    // Only codes above 1 are counted, the same bound a freshly saved row has to exceed. The log
    // count beside it has no such filter.
    qint32 moves() { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code > 1")); }
    qint32 logRows() { return DBGetCount(QStringLiteral("product_move_log")); }

    qint64 goods = 0;
    qint64 unit = 0;
};

TEST_F(StockEntryTest, FeeDefaultsOfTheGoods)
{
    // The basis text matches none of the options, yet the product has fees, so the two results can
    // be told apart: the fees are filled in and enabled, but no basis is named.
    const qint64 oddBasis = ProductBuilder().ordinary().fees(10, 300, QStringLiteral("시간당")).insert();
    struct Case {
        const char* name;
        qint64 code;
        bool enabled;
        double day, month;
        QString basis;
        bool clearBasis;
    };
    // An empty basis has two meanings, separated by clearBasis. With the odd basis it is false and
    // the option already chosen stays; with no goods, code 1 or 0, it is true and the option is
    // cleared.
    const Case cases[] = {
        {"goods per day", goods, true, 1000, 30000, QStringLiteral("일당"), false},
        {"unit per month", unit, true, 50000, 1500000, QStringLiteral("월당"), false},
        {"basis none of the three leaves the options", oddBasis, true, 10, 300, QString(), false},
        {"no goods (built-in row)", 1, false, 0, 0, QString(), true},
        {"no goods (empty box)", 0, false, 0, 0, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FeeDefaults fees = LoadPriceDefaults(c.code);
        EXPECT_EQ(c.enabled, fees.enabled);
        EXPECT_EQ(c.day, fees.priceDay);
        EXPECT_EQ(c.month, fees.priceMonth);
        EXPECT_EQ(c.basis, fees.basis);
        EXPECT_EQ(c.clearBasis, fees.clearBasis);
    }
}

// The labels show the stock on hand without the movement being entered, only for a side whose site and
// firm are both chosen.
TEST_F(StockEntryTest, StockBesideTheQuantities)
{
    // The last two counts are the arriving side, so (10, 20) should hold 5 pieces and a grade
    // quantity of 1.
    MovementBuilder(goods).kind(kIn).to(10, 20).counts(0, 0, 5, 1).insert();
    const StockLocation place(SiteCode(10), ClientCode(20));
    const std::optional<SideStock> stock = StockOfSide(place, goods);
    ASSERT_TRUE(stock);
    EXPECT_EQ(5.0, stock->count);
    EXPECT_EQ(1.0, stock->grade);
    // Code 1 as firm, site or goods means nothing is chosen, and the result is then an empty
    // optional, not a stock of 0.
    EXPECT_FALSE(StockOfSide(StockLocation(SiteCode(10), ClientCode(1)), goods));
    EXPECT_FALSE(StockOfSide(StockLocation(SiteCode(1), ClientCode(20)), goods));
    EXPECT_FALSE(StockOfSide(place, 1));
    // Site 11 is a real choice with no movements, so a value must come back and be 0. A label can
    // thus tell "nothing there" from "nothing chosen".
    const std::optional<SideStock> none = StockOfSide(StockLocation(SiteCode(11), ClientCode(20)), goods);
    ASSERT_TRUE(none);
    EXPECT_EQ(0.0, none->count);
}

// The checks run in their order: the first that fails shows its message in a plain box and names the
// box that takes the focus.
TEST_F(StockEntryTest, ChecksInOrderWithMessageAndFocus)
{
    struct Case {
        const char* name;
        // Spoils a valid stock-in of ordinary goods. Each case starts from a fresh row, so no
        // change carries over to the next.
        std::function<void(MovementRow&)> set;
        int number;
        QString message;
        EntryBox focus;
    };
    const QString place = QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다.");
    // The lambdas capture this local by value; the fixture's member could not be captured by its
    // name alone.
    const qint64 unitCode = unit;
    // Several rows break more than one rule on purpose, to pin down the order. The first also
    // lacks place, goods and basis yet must report check 1. For check 2 the focus goes to the firm
    // box of the tested side even when it is the site that is missing.
    const Case cases[] = {
        {"no kind, nothing else either",
         [](MovementRow& r) {
             r = MovementRow();
             r.pmove_check.clear();
         },
         1, QStringLiteral("입력 구분이 정상적으로 입력되지 않았습니다."), EntryBox::Kind},
        {"stock-in with a site but no firm", [](MovementRow& r) { r.pmove_in_client = 1; }, 2, place, EntryBox::InClient},
        {"stock-in with a firm but no site", [](MovementRow& r) { r.pmove_in_site = 0; }, 2, place, EntryBox::InClient},
        {"stock-out with no source firm",
         [](MovementRow& r) {
             r.pmove_check = kOut;
             r.setSource(StockLocation(SiteCode(10), ClientCode(1)));
             r.setDestination(StockLocation::none());
         },
         2, place, EntryBox::OutClient},
        {"goods typed, not looked up",
         [](MovementRow& r) {
             // The basis is emptied as well, which would fail check 4, so this proves that the
             // goods are tested before the basis.
             r.prod_code = 1;
             r.pmove_price_md.clear();
         },
         3, QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), EntryBox::Goods},
        {"no fee basis",
         [](MovementRow& r) {
             r.pmove_price_md.clear();
             r.pmove_in_count = 5;
         },
         4, QStringLiteral("사용료적용이 적상적으로 입력되지 않았습니다."), EntryBox::None},
        {"unit leaving 1 + 1",
         [unitCode](MovementRow& r) {
             // Leaving 1 + 1 = 2 breaks check 5, and the 9 arriving would break check 6, but 5
             // must win. The row is still a stock-in, so the leaving quantities are tested
             // whatever the kind.
             r.prod_code = unitCode;
             r.pmove_out_count = 1;
             r.pmove_out_quality = 1;
             r.pmove_in_count = 9;
         },
         5, QStringLiteral("고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다."), EntryBox::OutCount},
        {"unit arriving 2 + 0",
         [unitCode](MovementRow& r) {
             r.prod_code = unitCode;
             r.pmove_in_count = 2;
         },
         6, QStringLiteral("고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다."), EntryBox::InCount},
        {"unit arriving 1 + 1",
         [unitCode](MovementRow& r) {
             r.prod_code = unitCode;
             r.pmove_in_count = 1;
             r.pmove_in_quality = 1;
         },
         6, QStringLiteral("고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다."), EntryBox::InCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message recorder keeps adding up, and the comparison below is with the whole list,
        // so each case has to start empty.
        testMessages().clear();
        MovementRow row = stockIn(goods);
        c.set(row);
        const std::optional<CheckFailure> failure = CheckFields(row);
        ASSERT_TRUE(failure);
        EXPECT_EQ(c.number, failure->number);
        EXPECT_EQ(c.message, failure->message);
        EXPECT_EQ(c.focus, failure->focus);
        // CheckFields both returns the failure and shows it. Comparing the whole list also proves
        // that no later check added a second box.
        ASSERT_EQ(QStringList({c.message}), testMessages().boxTexts());
        EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        EXPECT_EQ(kAppTitle, testMessages().lastBox().title);
    }
}

// The counterpart of the refusals: rows at the edge of a rule that must still pass, without
// showing anything.
TEST_F(StockEntryTest, ChecksPass)
{
    struct Case {
        const char* name;
        std::function<void(MovementRow&)> set;
    };
    const qint64 unitCode = unit;
    const Case cases[] = {
        {"ordinary goods, any quantity",
         [](MovementRow& r) {
             // 40 + 3 is far above the limit of 1, which applies to units only.
             r.pmove_in_count = 40;
             r.pmove_in_quality = 3;
         }},
        {"all quantities 0, no dates",
         [](MovementRow& r) {
             r.pmove_in_count = 0;
             r.pmove_date_access.clear();
         }},
        {"unit 1 + 0", [unitCode](MovementRow& r) { r.prod_code = unitCode; }},
        {"unit 0 + 1",
         [unitCode](MovementRow& r) {
             r.prod_code = unitCode;
             r.pmove_in_count = 0;
             r.pmove_in_quality = 1;
         }},
        {"stock-out tests its source only",
         [](MovementRow& r) {
             // The destination is none, which would fail check 2 if a stock-out were tested on
             // both sides.
             r.pmove_check = kOut;
             r.setSource(StockLocation(SiteCode(10), ClientCode(20)));
             r.setDestination(StockLocation::none());
         }},
        {"basis 미적용", [](MovementRow& r) { r.pmove_price_md = QStringLiteral("미적용"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovementRow row = stockIn(goods);
        c.set(row);
        EXPECT_FALSE(CheckFields(row));
    }
    // The messages are not cleared between cases, so a box shown by any of them is caught here.
    EXPECT_TRUE(testMessages().records().empty());
}

// Check 7, kept as the system has it: once a unit has come in from no place, no later stock-in of it
// passes, also after it went out again; an edit of that first stock-in does not run it, nor does a
// stock-out or ordinary goods.
TEST_F(StockEntryTest, SecondStockInOfAUnitIsRefused)
{
    // SaveRecord writes the new key back into the row, which is why this same object can be saved
    // again as an edit further down.
    MovementRow first = stockIn(unit);
    ASSERT_EQ(SaveOutcome::Saved, SaveRecord(first, UpdateModeNew));
    EXPECT_TRUE(UnitAlreadyStockedIn(unit));

    MovementRow second = stockIn(unit);
    EXPECT_EQ(SaveOutcome::Refused, SaveRecord(second, UpdateModeNew));
    EXPECT_EQ(QStringList({kAlreadyIn}), testMessages().boxTexts());
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
    // The refused save left neither a movement nor a log row; both counts are those of the first
    // save.
    EXPECT_EQ(1, moves());
    EXPECT_EQ(1, logRows());

    // The unit leaves (10, 20) again, inserted directly by the builder. The next attempt is still
    // refused, so check 7 goes by the earlier arrival and not by what is on hand.
    MovementBuilder(unit).kind(kOut).from(10, 20).to(1, 1).counts(1, 0, 0, 0).insert();
    testMessages().clear();
    EXPECT_EQ(SaveOutcome::Refused, SaveRecord(second, UpdateModeNew));
    EXPECT_EQ(QStringList({kAlreadyIn}), testMessages().boxTexts());

    // From here on nothing may be shown: the last line of the test covers the edit, the stock-out
    // and both stock-ins of ordinary goods together.
    testMessages().clear();
    first.pmove_in_quality = 0;
    first.pmove_bigo = QStringLiteral("수정");
    EXPECT_EQ(SaveOutcome::Saved, SaveRecord(first, UpdateModeEdit));
    MovementRow out = stockIn(unit);
    out.pmove_check = kOut;
    out.setSource(StockLocation(SiteCode(10), ClientCode(20)));
    out.setDestination(StockLocation::none());
    EXPECT_EQ(SaveOutcome::Saved, SaveRecord(out, UpdateModeNew));
    MovementRow again = stockIn(goods);
    EXPECT_EQ(SaveOutcome::Saved, SaveRecord(again, UpdateModeNew));
    MovementRow more = stockIn(goods);
    EXPECT_EQ(SaveOutcome::Saved, SaveRecord(more, UpdateModeNew));
    EXPECT_TRUE(testMessages().records().empty());
}

// A unit never stocked in passes; one whose stock at (1, 1) is exactly 1 (a voucher item that arrived
// there) passes too, as the rule reads.
TEST_F(StockEntryTest, UnitStockedInRuleByCases)
{
    EXPECT_FALSE(UnitAlreadyStockedIn(unit));
    // A purchase counts as a stock-in for this rule, not only a movement of kind kIn.
    MovementBuilder(unit).kind(kPurchase).to(10, 20).insert();
    EXPECT_TRUE(UnitAlreadyStockedIn(unit));
    // One piece leaves (10, 20) and one arrives at (1, 1). The answer turns back to false although
    // the purchase is still in the ledger.
    MovementBuilder(unit).kind(kVoucher).from(10, 20).to(1, 1).counts(1, 0, 1, 0).insert();
    EXPECT_FALSE(UnitAlreadyStockedIn(unit));
}

// The saved row: 22 columns from the dialog, the bill 1, the stamps of the user; an edit keeps its
// insert stamps and its stored purchase and sale prices.
TEST_F(StockEntryTest, SaveWritesTheRowAndItsLog)
{
    MovementRow row = stockIn(goods);
    // Both kinds of quote have to come back unchanged, which a statement with the text pasted into
    // it would not manage.
    row.pmove_bigo = QStringLiteral("it's \"quoted\"");
    // The save must not take over this 9; the stored bill is expected to be 1.
    row.billm_code = 9;
    ASSERT_EQ(SaveOutcome::Saved, SaveRecord(row, UpdateModeNew));
    ASSERT_GT(row.pmove_code, 1);
    std::optional<MovementRow> stored = MovementRepo::byKey(row.pmove_code);
    ASSERT_TRUE(stored);
    EXPECT_EQ(1, stored->billm_code);
    EXPECT_EQ(row.pmove_bigo, stored->pmove_bigo);
    EXPECT_EQ(5, stored->audit.insEmp);
    EXPECT_EQ(1, logRows());

    // Sets an old insert date and a purchase price directly in the table, so an edit that stamped
    // the insert date anew or reset the price would show.
    exec(QStringLiteral(
             "UPDATE product_move SET pmove_insdate = '2001-01-01 00:00:00', pmove_price_in = 777 WHERE pmove_code = ?"),
         {row.pmove_code});
    MovementRow edited = *MovementRepo::byKey(row.pmove_code);
    edited.pmove_in_count = 3;
    g_nUserCode = 6;
    ASSERT_EQ(SaveOutcome::Saved, SaveRecord(edited, UpdateModeEdit));
    stored = MovementRepo::byKey(row.pmove_code);
    EXPECT_EQ(3.0, stored->pmove_in_count);
    EXPECT_EQ(777.0, stored->pmove_price_in);
    EXPECT_EQ(5, stored->audit.insEmp);
    EXPECT_EQ(QStringLiteral("2001-01-01 00:00:00"), stored->audit.insDate);
    EXPECT_EQ(6, stored->audit.editEmp);
    // The edit kept the movement's date and code, so its log entry falls on the existing pair and
    // the count stays at 1.
    EXPECT_EQ(1, logRows());
}

// A save whose log row cannot be written leaves nothing; an older file that holds two log rows for the
// pair shows the writer's message once, however many tries the save has, then the failure.
TEST_F(StockEntryTest, SaveWhoseLogFailsLeavesNothing)
{
    MovementRow row = stockIn(goods);
    ASSERT_EQ(SaveOutcome::Saved, SaveRecord(row, UpdateModeNew));
    // With the pair index gone, the table can take a second log row for the same date and code,
    // which is the state the edit below must fail on.
    exec(QStringLiteral("DROP INDEX product_move_log_pair"));
    exec(QStringLiteral("INSERT INTO product_move_log (pmove_log_date, pmove_code) VALUES (?, ?)"),
         {row.pmove_date_access, row.pmove_code});

    TransactionWatch watch;
    MovementRow edited = row;
    edited.pmove_in_count = 8;
    EXPECT_EQ(SaveOutcome::Failed, SaveRecord(edited, UpdateModeEdit));
    EXPECT_EQ(QStringList({QStringLiteral("Log 생성 함수에 대해 문의 바람"), kSaveFailed}), testMessages().boxTexts());
    // The count is still 1 and not 8, so the change to the movement was undone together with the
    // failed log row.
    EXPECT_EQ(1.0, MovementRepo::byKey(row.pmove_code)->pmove_in_count);
    EXPECT_EQ(QStringList(), watch.shownInsideTransaction());

    testMessages().clear();
    // RAISE(ABORT) undoes only the failing statement and leaves an open SQLite transaction open,
    // so the new movement disappears only if the save itself rolls back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON product_move_log BEGIN SELECT RAISE(ABORT, 'log refused'); END"));
    MovementRow fresh = stockIn(goods);
    fresh.pmove_date_access = QStringLiteral("2024-05-01");
    EXPECT_EQ(SaveOutcome::Failed, SaveRecord(fresh, UpdateModeNew));
    EXPECT_EQ(1, moves());
    // Stops the test before at(1) could reach past the end of the list. Only the closing message
    // is compared, not the text of the first box.
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_EQ(kSaveFailed, testMessages().boxTexts().at(1));
}

// Check 7 reads the ledger inside the save's write transaction; its refusal shows only after the lock
// is let go, so no other PC waits behind the box.
TEST_F(StockEntryTest, Check7RefusalShowsAfterTheLock)
{
    // The watch has to exist before the saves, as it reports the boxes shown while a transaction
    // was open. An empty list together with the one expected refusal proves that the box came, and
    // came late enough.
    TransactionWatch watch;
    MovementRow first = stockIn(unit);
    ASSERT_EQ(SaveOutcome::Saved, SaveRecord(first, UpdateModeNew));
    MovementRow second = stockIn(unit);
    EXPECT_EQ(SaveOutcome::Refused, SaveRecord(second, UpdateModeNew));
    EXPECT_EQ(QStringList(), watch.shownInsideTransaction());
    EXPECT_EQ(QStringList({kAlreadyIn}), testMessages().boxTexts());
}

}  // namespace
