// The save of a bill item without its dialog: the checks in their order with message and focus, the
// arriving counts opened only at the depot pairing (2, 7), and the item with its log row written
// together or not at all.
#include <gtest/gtest.h>

#include "BillWindowFixture.h"
#include "bills/rules/BillItemRules.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/BillBuilder.h"

namespace {

using BillItemRules::Focus;

// Stores one bill before each test and hands out an item that fits it, so that a test changes just
// the fields it is about. What the rules tell the user is read back from testMessages(), box texts
// and floating texts apart, and the database is then asked what was really written.
class BillItemRulesTest : public BillTest {
protected:
    void SetUp() override
    {
        // The base runs first: the builder needs the codes in seoul, daehan, busan and minguk,
        // which this class does not set itself.
        BillTest::SetUp();
        bill = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    }
    /// An item that passes every check: one rebar from (seoul, daehan) to (busan, minguk).
    MovementRow validItem() const
    {
        // The arriving counts and the leaving grade keep their defaults here. The cases below rely
        // on that: a leaving count of 1 with an untouched grade must add up to 1 + 0.
        MovementRow row;
        row.billm_code = bill;
        row.setSource(StockLocation(SiteCode(seoul), ClientCode(daehan)));
        row.setDestination(StockLocation(SiteCode(busan), ClientCode(minguk)));
        row.prod_code = rebar;
        row.pmove_out_count = 1;
        row.pmove_price_md = QStringLiteral("월당");
        row.pmove_date_access = QStringLiteral("2024-03-05");
        return row;
    }
    // Set in SetUp; validItem() copies it into the row, so an item made earlier would belong to
    // bill 0.
    qint64 bill = 0;
};

TEST_F(BillItemRulesTest, ChecksRunInOrderWithTheirMessageAndFocus)
{
    struct Case {
        const char* name;
        // A plain function pointer takes no capturing lambda, so the key of the digger, known only
        // at run time, comes in as a parameter.
        void (*change)(MovementRow&, qint64 digger);
        int number;  // 0: passes
        const char* message;
        Focus focus;
    };
    // A code of 1 counts as not chosen, for clients, sites and goods alike. Rows with two faults
    // pin the order of the checks, the others the limits of one check.
    const Case cases[] = {
        {"receiving client missing", [](MovementRow& r, qint64) { r.pmove_in_client = 1; }, 1,
         "현장이나 협력업체가 정상적으로 입력되지 않았습니다.", Focus::OutClient},
        {"dispatching site missing, goods too",
         [](MovementRow& r, qint64) {
             // Goods 1 alone fails check 2 in the next case; expecting 1 here shows that the
             // locations are looked at before the goods.
             r.pmove_out_site = 1;
             r.prod_code = 1;
         },
         1, "현장이나 협력업체가 정상적으로 입력되지 않았습니다.", Focus::OutClient},
        {"no goods", [](MovementRow& r, qint64) { r.prod_code = 1; }, 2, "물품명이 정상적으로 입력되지 않았습니다.",
         Focus::Goods},
        {"no fee start date", [](MovementRow& r, qint64) { r.pmove_date_access.clear(); }, 3,
         "적용일자가 정상적으로 입력되지 않았습니다.", Focus::Unchanged},
        {"no basis", [](MovementRow& r, qint64) { r.pmove_price_md.clear(); }, 4, "사용료적용이 정상적으로 선택되지 않았습니다.",
         Focus::Unchanged},
        {"a unit leaving 1 + 0", [](MovementRow& r, qint64 d) { r.prod_code = d; }, 0, "", Focus::Unchanged},
        {"a unit leaving 1 + 1",
         [](MovementRow& r, qint64 d) {
             r.prod_code = d;
             // The count of 1 from validItem() plus this grade makes 2, one more than a single
             // unit can have.
             r.pmove_out_quality = 1;
         },
         5, "고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다.", Focus::OutCount},
        {"a unit leaving 2, arriving 2: the leaving check first",
         [](MovementRow& r, qint64 d) {
             r.prod_code = d;
             // Both sides are over the limit with 2 + 0, so either check could fail; number 5 must
             // win over 6.
             r.pmove_out_count = 2;
             r.pmove_in_count = 2;
         },
         5, "고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다.", Focus::OutCount},
        {"a unit arriving 1 + 1",
         [](MovementRow& r, qint64 d) {
             r.prod_code = d;
             // The leaving side stays at 1 + 0 and passes check 5, so the arriving sum of 2 is
             // what fails.
             r.pmove_in_count = 1;
             r.pmove_in_quality = 1;
         },
         6, "고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다.", Focus::InCount},
        {"ordinary goods leaving more than any stock", [](MovementRow& r, qint64) { r.pmove_out_count = 500; }, 0, "",
         Focus::Unchanged},
        {"ordinary goods with no quantity at all", [](MovementRow& r, qint64) { r.pmove_out_count = 0; }, 7,
         "수량이 정상적으로 입력되지 않았습니다.", Focus::OutCount},
        {"a unit with no quantity at all",
         [](MovementRow& r, qint64 d) {
             r.prod_code = d;
             // A sum of 0 is within the limit of 1, so checks 5 and 6 let it through and check 7
             // has to catch it.
             r.pmove_out_count = 0;
         },
         7, "수량이 정상적으로 입력되지 않았습니다.", Focus::OutCount},
        {"a leaving grade alone",
         [](MovementRow& r, qint64) {
             r.pmove_out_count = 0;
             // One filled quantity of the four is enough for check 7; this case and the next two
             // fill a different one each.
             r.pmove_out_quality = 3;
         },
         0, "", Focus::Unchanged},
        {"an arriving count alone",
         [](MovementRow& r, qint64) {
             r.pmove_out_count = 0;
             r.pmove_in_count = 4;
         },
         0, "", Focus::Unchanged},
        {"an arriving grade alone",
         [](MovementRow& r, qint64) {
             r.pmove_out_count = 0;
             r.pmove_in_quality = 1;
         },
         0, "", Focus::Unchanged},
        {"no goods and no quantity: the goods first",
         [](MovementRow& r, qint64) {
             r.prod_code = 1;
             r.pmove_out_count = 0;
         },
         2, "물품명이 정상적으로 입력되지 않았습니다.", Focus::Goods},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes are compared as a whole list below, so one left from the case before would
        // fail this one.
        testMessages().clear();
        MovementRow row = validItem();
        c.change(row, digger);
        const std::optional<BillItemRules::CheckFailure> failure = BillItemRules::CheckFields(row);
        if (c.number == 0) {
            EXPECT_FALSE(failure);
            EXPECT_TRUE(testMessages().boxTexts().isEmpty());
            // A passing case has no failure to look into; the lines below would dereference an
            // empty optional.
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(c.number, failure->number);
        EXPECT_EQ(c.focus, failure->focus);
        // Exactly one box: CheckFields shows the message itself and stops at the first failed
        // check.
        EXPECT_EQ(QStringList{QString::fromUtf8(c.message)}, testMessages().boxTexts());
    }
}

TEST_F(BillItemRulesTest, ArrivingCountsOpenOnlyAtTheVoucherDepot)
{
    struct Case {
        qint64 goods;
        qint64 site;
        qint64 client;
        bool open;
    };
    // From the open case (2, 7) with goods 2, the rows change the client, change the site, swap
    // the two, and then take the goods away with 1 and 0. Goods 9 opens again, so the goods only
    // have to be chosen.
    const Case cases[] = {
        {2, 2, 7, true},  {2, 2, 2, false}, {2, 3, 7, false}, {2, 7, 2, false},
        {1, 2, 7, false}, {0, 2, 7, false}, {9, 2, 7, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open, BillItemRules::InCountsOpen(c.goods, StockLocation(SiteCode(c.site), ClientCode(c.client))))
            << "goods " << c.goods << " at (" << c.site << ", " << c.client << ")";
    }
}

TEST_F(BillItemRulesTest, AnItemIsStoredWithItsLogRow)
{
    MovementRow row = validItem();
    // The apostrophe would end a text literal if the memo were pasted into the SQL; it has to come
    // back as typed.
    row.pmove_bigo = QStringLiteral("작업자's 메모");
    // Saving a new item puts its key into row.pmove_code, which the lookups below and the later
    // edit use.
    ASSERT_TRUE(BillItemRules::SaveItem(row, UpdateModeNew));
    const std::optional<MovementRow> stored = MovementRepo::byKey(row.pmove_code);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QStringLiteral("전표"), stored->pmove_check);
    EXPECT_EQ(bill, stored->billm_code);
    EXPECT_EQ(QStringLiteral("작업자's 메모"), stored->pmove_bigo);
    // The log row is dated with the fee start date of the item, 2024-03-05 from validItem().
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move_log"),
                            QStringLiteral("pmove_code = ? AND pmove_log_date = '2024-03-05'"), {row.pmove_code}));

    // A changed fee start date adds a log row for it; the earlier one stays.
    row.pmove_date_access = QStringLiteral("2024-03-10");
    ASSERT_TRUE(BillItemRules::SaveItem(row, UpdateModeEdit));
    EXPECT_EQ(2, logCount(row.pmove_code));
}

TEST_F(BillItemRulesTest, AnItemWhoseLogCannotBeWrittenIsNotStored)
{
    MovementRow row = validItem();
    ASSERT_TRUE(BillItemRules::SaveItem(row, UpdateModeNew));
    const qint64 key = row.pmove_code;
    // The log row cannot be rewritten: the change of the item is undone with it.
    exec(QStringLiteral("CREATE TRIGGER keep_log BEFORE UPDATE ON product_move_log BEGIN SELECT RAISE(ABORT, 'log kept'); END"));
    testMessages().clear();

    // The fee start date stays the same, so the save rewrites the existing log row instead of
    // adding one, and that fires the trigger. RAISE(ABORT) takes back only the failing statement;
    // the changed count goes away only if the save rolls back its whole transaction.
    row.pmove_out_count = 7;
    EXPECT_FALSE(BillItemRules::SaveItem(row, UpdateModeEdit));
    // 1 is the count from the first save; 7 would mean an item changed without its log.
    EXPECT_EQ(1, MovementRepo::byKey(key)->pmove_out_count);
    const QStringList boxes = testMessages().boxTexts();
    // The database's own error comes first, then the general message of the failed save.
    ASSERT_EQ(2, boxes.size());
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("log kept"))) << boxes.first().toStdString();
    EXPECT_EQ(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."), boxes.last());

    // A new item under the same failure leaves no row behind.
    const int items = itemCount(bill);
    // keep_log fires on updates only, so the insert of a new item's log row needs a trigger of its
    // own.
    exec(QStringLiteral("CREATE TRIGGER no_log BEFORE INSERT ON product_move_log BEGIN SELECT RAISE(ABORT, 'log refused'); END"));
    MovementRow fresh = validItem();
    EXPECT_FALSE(BillItemRules::SaveItem(fresh, UpdateModeNew));
    EXPECT_EQ(items, itemCount(bill));
    // The messages were last cleared before the failed edit, so this covers both failed saves:
    // neither reports a success.
    EXPECT_TRUE(testMessages().floatTexts().isEmpty());
}

}  // namespace
