// The bills as the repository and the header rules store them: the day's number series drawn with the
// insert, duplicates refused with the write (also against another PC), the list's filters matched
// literally, and the delete of a bill with its items in one transaction.
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "db/SideFileTexts.h"
#include "BillWindowFixture.h"
#include "bills/repo/BillItemRepo.h"
#include "bills/repo/BillRepo.h"
#include "support/WriteFaultVfs.h"
#include "db/DBReadRun.h"
#include "bills/repo/RepairRepo.h"
#include "bills/rules/BillRules.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/BillBuilder.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using BillRules::HeaderSave;

// Drives BillRepo, RepairRepo and BillRules directly, without a window, against the test database.
// A second connection, OtherPc, plays another user who writes between two steps or holds the lock,
// and triggers make single statements fail. The tests then compare returned results, message texts
// and what the tables hold.
class BillRepoTest : public BillTest {
protected:
    // The result of byKey is dereferenced unchecked, so the bill must exist.
    QString serialOf(qint64 key) { return BillRepo::byKey(key)->billm_serial; }
    qint64 newBill()
    {
        BillRow row;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. The save puts the new key into the row.
        EXPECT_EQ(HeaderSave::Saved, BillRules::SaveRecord(row, UpdateModeNew));
        return row.billm_code;
    }
    // The serials keep the order in which the list hands out its rows, so the comparisons check
    // the order as well.
    QStringList listed(const BillRepo::ListFilter& filter)
    {
        QStringList serials;
        BillRepo::list(filter, [&serials](const BillListRow& r) { serials << r.bill.billm_serial; });
        return serials;
    }
};

TEST_F(BillRepoTest, NewBillsTakeTheDaysNextNumber)
{
    struct Case {
        const char* name;
        std::vector<const char*> stored;
        const char* expected;
    };
    // The new number is the day's highest plus one, not the last inserted: with 09 stored before
    // 03 the result is 10. Numbers with letters or with more or fewer than ten characters are
    // passed over, so the last case starts at 01.
    const Case cases[] = {
        {"first of the day", {}, "2024030501"},
        {"after the first", {"2024030501"}, "2024030502"},
        {"after the highest, whatever the order", {"2024030509", "2024030503"}, "2024030510"},
        {"the day before does not count", {"2024030499"}, "2024030501"},
        {"typed numbers of another form do not count", {"20240305AB", "2024030507x", "202403058"}, "2024030501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code 1 is the built-in row and stays; the bills of the case before would otherwise raise
        // the number.
        exec(QStringLiteral("DELETE FROM bill_master WHERE billm_code > 1"));
        for (const char* serial : c.stored)
            BillBuilder().serial(QString::fromUtf8(serial)).insert();
        EXPECT_EQ(QString::fromUtf8(c.expected), serialOf(newBill()));
    }
}

TEST_F(BillRepoTest, ANewDayStartsAgainAtOne)
{
    newBill();
    newBill();
    // The day in the number comes from Clock, so moving it is enough: 01 and 02 are taken on 5
    // March, and 6 March begins with 01.
    Clock::setNow(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
    EXPECT_EQ(QStringLiteral("2024030601"), serialOf(newBill()));
}

TEST_F(BillRepoTest, TheHundredthBillOfADayIsRefusedAndNothingIsStored)
{
    // Two digits follow the date, so 99 is the last number of a day and one stored bill is enough
    // to use the day up.
    BillBuilder().serial(QStringLiteral("2024030599")).insert();
    const int before = DBGetCount(QStringLiteral("bill_master"));
    BillRow row;
    EXPECT_EQ(HeaderSave::Exhausted, BillRules::SaveRecord(row, UpdateModeNew));
    // Drawing the number failed, so no bill without a number may be left behind.
    EXPECT_EQ(before, DBGetCount(QStringLiteral("bill_master")));
    EXPECT_EQ(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(bill_master.billm_serial)"),
              testMessages().lastBox().text);
}

TEST_F(BillRepoTest, ANumberAnotherPcStoredIsRefusedOrRenumbered)
{
    const qint64 mine = newBill();
    OtherPc other(dbPath());
    // Written directly by the other connection, past BillRules, after this side has stored
    // 2024030501.
    other.exec("INSERT INTO bill_master (office_code, billm_serial) VALUES (1, '2024030502')");

    BillRow row = *BillRepo::byKey(mine);
    row.billm_serial = QStringLiteral("2024030502");
    testMessages().answer(vbNo);
    EXPECT_EQ(HeaderSave::Failed, BillRules::SaveRecord(row, UpdateModeEdit));
    // The three boxes in their order: the duplicate, the offer to renumber, and after the no the
    // failed save.
    EXPECT_EQ((QStringList{QStringLiteral("동일한 전표 No가 이미 존재합니다."),
                           QStringLiteral("전표 No를 자동으로 변경하시겠습니까?"), QStringLiteral("저장이 실패하였습니다.")}),
              testMessages().boxTexts());
    // The new number stood only in the row in memory; the stored bill keeps its own.
    EXPECT_EQ(QStringLiteral("2024030501"), serialOf(mine));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_serial = '2024030502'")));

    // Yes: the day's next number, in the row and in what the window shows.
    testMessages().clear();
    testMessages().answer(vbYes);
    // The row still carries 2024030502, so the save meets the same duplicate again; this time it
    // takes the highest number plus one, 03.
    EXPECT_EQ(HeaderSave::Saved, BillRules::SaveRecord(row, UpdateModeEdit));
    EXPECT_EQ(QStringLiteral("2024030503"), row.billm_serial);
    EXPECT_EQ(QStringLiteral("2024030503"), serialOf(mine));
}

TEST_F(BillRepoTest, ABillIsNotStoredWhileAnotherPcHoldsTheWriteLock)
{
    OtherPc other(dbPath());
    // IMMEDIATE takes SQLite's write lock at once instead of at the first write.
    other.exec("BEGIN IMMEDIATE");
    // Not committed yet, so this side cannot see number 01 and could draw it a second time; the
    // lock is what has to stop the save.
    other.exec("INSERT INTO bill_master (office_code, billm_serial) VALUES (1, '2024030501')");
    BillRow row;
    EXPECT_EQ(HeaderSave::Failed, BillRules::SaveRecord(row, UpdateModeNew));
    EXPECT_EQ(SideFileTexts::lockedMeanwhile(dbPath()), testMessages().lastBox().text);
    // Frees the lock and makes the other PC's bill visible to the next draw.
    other.exec("COMMIT");
    // Its number was not drawn twice: the next bill follows the other PC's.
    EXPECT_EQ(QStringLiteral("2024030502"), serialOf(newBill()));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_serial = '2024030501'")));
}

TEST_F(BillRepoTest, AnEmptyNumberOfAStoredBillIsAskedFor)
{
    const qint64 mine = newBill();
    BillRow row = *BillRepo::byKey(mine);
    row.billm_serial.clear();
    testMessages().answer(vbNo);
    // No still saves the bill: the stored number goes back into the emptied field.
    EXPECT_EQ(HeaderSave::Saved, BillRules::SaveRecord(row, UpdateModeEdit));
    EXPECT_EQ(QStringLiteral("2024030501"), row.billm_serial);
    EXPECT_EQ(QStringLiteral("전표 번호가 기존에 등록된 전표 No에서 변경됩니다.\r\n그래도 진행하시겠습니까?\r\n"
                             "<아니오>를 선택할 경우 기존의 전표 No가 그대로 입력됩니다."),
              testMessages().lastBox().text);

    row.billm_serial.clear();
    testMessages().answer(vbYes);
    EXPECT_EQ(HeaderSave::Saved, BillRules::SaveRecord(row, UpdateModeEdit));
    // The bill's own stored 01 counts as the day's highest, so the renumbered bill moves on to 02.
    EXPECT_EQ(QStringLiteral("2024030502"), serialOf(mine));
}

TEST_F(BillRepoTest, ListFiltersMatchTheTypedTextLiterally)
{
    // These names hold the characters that mean something in SQL: the quote ends a text literal,
    // percent and underscore are wildcards of LIKE.
    const qint64 quoted = SiteBuilder().name(QStringLiteral("O'Neil 현장")).insert();
    const qint64 percent = SiteBuilder().name(QStringLiteral("100% 현장")).insert();
    const qint64 under = ClientBuilder().name(QStringLiteral("A_B 상사")).insert();
    BillBuilder().serial(QStringLiteral("2024030501")).from(seoul, daehan).to(busan, minguk).insert();
    BillBuilder().serial(QStringLiteral("2024030502")).from(quoted, daehan).to(percent, under).insert();
    BillBuilder().serial(QStringLiteral("2024030503")).from(busan, minguk).to(seoul, daehan).insert();

    struct Case {
        const char* name;
        void (*set)(BillRepo::ListFilter&);
        QStringList expected;
    };
    // Some cases tell literal from wildcard matching by their result: a lone percent would
    // otherwise list all three bills, and the underscore after 민 would match 민국. In the last case
    // the dispatching client alone fits 01 and 02; only together with the receiving client does 01
    // remain.
    const Case cases[] = {
        {"no filter", [](BillRepo::ListFilter&) {}, {"2024030501", "2024030502", "2024030503"}},
        {"Hangul part of a site", [](BillRepo::ListFilter& f) { f.outSiteName = QStringLiteral("서울"); }, {"2024030501"}},
        {"a quote", [](BillRepo::ListFilter& f) { f.outSiteName = QStringLiteral("O'N"); }, {"2024030502"}},
        {"percent is no wildcard", [](BillRepo::ListFilter& f) { f.inSiteName = QStringLiteral("0%"); }, {"2024030502"}},
        {"a lone percent", [](BillRepo::ListFilter& f) { f.inSiteName = QStringLiteral("%"); }, {"2024030502"}},
        {"underscore is no wildcard", [](BillRepo::ListFilter& f) { f.inClientName = QStringLiteral("A_B"); }, {"2024030502"}},
        {"underscore matches no other letter", [](BillRepo::ListFilter& f) { f.inClientName = QStringLiteral("민_"); }, {}},
        {"filters combine",
         [](BillRepo::ListFilter& f) {
             f.outClientName = QStringLiteral("대한");
             f.inClientName = QStringLiteral("민국");
         },
         {"2024030501"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillRepo::ListFilter filter;
        // The filter has no dates here, so the period is switched off and the names alone decide.
        filter.ignorePeriod = true;
        c.set(filter);
        EXPECT_EQ(c.expected, listed(filter));
    }
}

TEST_F(BillRepoTest, ThePeriodTakesTheNumbersOfItsDaysOnly)
{
    // Numbers at the edges of March: the last of 29 February, the lowest and highest of 1 March,
    // the highest of 31 March and the first of 1 April. The days are taken from the number, so 00
    // and 99 belong to their day like the rest.
    for (const char* serial : {"2024022999", "2024030100", "2024030199", "2024033199", "2024040101"})
        BillBuilder().serial(QString::fromLatin1(serial)).from(seoul, daehan).to(busan, minguk).insert();
    // Another business place and the built-in row never show.
    BillBuilder().serial(QStringLiteral("2024031501")).from(seoul, daehan).to(busan, minguk).office(2).insert();
    BillRepo::ListFilter filter;
    filter.dateFrom = QStringLiteral("2024-03-01");
    filter.dateTo = QStringLiteral("2024-03-31");
    EXPECT_EQ((QStringList{"2024030100", "2024030199", "2024033199"}), listed(filter));
    filter.ignorePeriod = true;
    // All five bills of this business place; the one of place 2 and the built-in row stay out
    // without a period too.
    EXPECT_EQ(5, listed(filter).size());
}

TEST_F(BillRepoTest, DeletingABillTakesAllItsItemsAndKeepsTheirLog)
{
    const qint64 bill = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    // Same sites and clients as the first bill, so the delete must go by the bill and not by its
    // locations.
    const qint64 other = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    for (int i = 0; i < 3; ++i)
        item(bill, rebar);
    const qint64 kept = item(other, rebar);
    // Gives each of the three items one log row, which the count after the delete looks for.
    exec(QStringLiteral("INSERT INTO product_move_log (pmove_log_date, pmove_code, billm_code) SELECT '2024-03-05', pmove_code,"
                        " billm_code FROM product_move WHERE billm_code = ?"),
         {bill});

    // The result counts bills, not the three items deleted with it.
    EXPECT_EQ(1, BillRepo::removeWithItems(bill));
    EXPECT_EQ(0, itemCount(bill));
    EXPECT_FALSE(BillRepo::byKey(bill));
    EXPECT_EQ(1, itemCount(other));
    EXPECT_TRUE(BillItemRepo::item(other, kept));
    EXPECT_EQ(3, DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("billm_code = ?"), {bill}));
    // Bill 1 is the built-in row; asking for its removal deletes nothing.
    EXPECT_EQ(0, BillRepo::removeWithItems(1));
}

TEST_F(BillRepoTest, AFailedHeaderDeleteLeavesTheItems)
{
    const qint64 bill = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    item(bill, rebar);
    item(bill, digger);
    // The header cannot go: its items must stay with it rather than vanish from the ledger alone.
    exec(QStringLiteral("CREATE TRIGGER keep_bill BEFORE DELETE ON bill_master BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The trigger takes back only the header's delete. Items deleted in the same transaction
    // return only because the whole transaction is rolled back.
    EXPECT_FALSE(BillRules::DeleteBill(bill));
    EXPECT_EQ(2, itemCount(bill));
    EXPECT_TRUE(BillRepo::byKey(bill));
    EXPECT_EQ(QStringLiteral("코드[%1]에 해당하는 자료를 삭제할 수 없습니다.").arg(bill), testMessages().lastBox().text);
}

TEST_F(BillRepoTest, ALocationChangeDeletesOnlyThisBillsVoucherItems)
{
    const qint64 bill = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    const qint64 other = BillBuilder().from(seoul, daehan).to(busan, minguk).insert();
    item(bill, rebar);
    item(bill, digger);
    item(other, rebar);
    const qint64 stockIn = MovementBuilder(rebar).bill(bill).insert();  // not a voucher item
    MovementBuilder(rebar).kind(QStringLiteral("전표")).insert();       // a voucher item of no bill (1)

    // Here the result counts the items: the rebar and the digger, not the stock-in movement of the
    // same bill.
    EXPECT_EQ(2, BillRules::DeleteBillItems(bill));
    EXPECT_EQ(1, itemCount(bill));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code = ?"), {stockIn}));
    EXPECT_EQ(1, itemCount(other));
    // Movements without a bill carry code 1, so deleting the items of bill 1 would take voucher
    // items that belong to no bill, such as the one added above.
    EXPECT_EQ(0, BillRules::DeleteBillItems(1));
    EXPECT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("billm_code = 1 AND pmove_check = '전표'")));
}

TEST_F(BillRepoTest, CopyKindsShownForStoredTexts)
{
    // Each half of the combined kind is shown as the combined one, an unknown text as the kind for
    // all, and an empty text stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"(반입현장보관)", "(반입현장보관)"},
        {"(반출현장보관)", "(반출현장보관)"},
        {"(반출현장회송) / (구매팀)", "(반출현장회송) / (구매팀)"},
        {"(반출현장회송)", "(반출현장회송) / (구매팀)"},
        {"(구매팀)", "(반출현장회송) / (구매팀)"},
        {"xyz", "(전체)"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(QString::fromUtf8(shown), BillRules::CopyKindShown(QString::fromUtf8(stored))) << stored;
}

// The voucher and repair lists of a busy place are read in statements of a moment each over a slow disk, in key
// order, each row once and as the list read again after shows it, whatever the other PC saves meanwhile: a row
// added after the place read, or a voucher renumbered past it (its period read through the numbers).
TEST_F(BillRepoTest, TheVoucherAndRepairListsAreReadInStepsEachRowOnce)
{
    // The delay the slow disk adds for a page, in milliseconds; the time limit at the end is
    // reckoned in it.
    constexpr qint64 kPageMs = 10;
    // 3000 bills, i from 0 to 2999, with the numbers 00 to 99 of 5 March thirty times over, more
    // than the rules would give out in a day. The memo is padded to 200 characters, about 600 KB
    // in all, so that the list spans many pages.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                        " INSERT INTO bill_master (office_code, billm_serial, billm_bigo) SELECT 1, 2024030500 + i % 100,"
                        " printf('%200d', i) FROM n"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                        " INSERT INTO repair (office_code, client_code, preal_code, repair_bigo) SELECT 1, 1, 1,"
                        " printf('%200d', i) FROM n"));
    using Listed = std::vector<std::pair<qint64, QString>>;
    const auto bills = [](bool ignorePeriod) {
        BillRepo::ListFilter filter;
        filter.ignorePeriod = ignorePeriod;
        filter.dateFrom = QStringLiteral("2024-03-05");
        filter.dateTo = QStringLiteral("2024-03-06");
        // The filter is captured by copy, because the inner function runs long after this one has
        // returned.
        return [filter] {
            Listed rows;
            BillRepo::list(filter,
                           [&rows](const BillListRow& row) { rows.emplace_back(row.bill.billm_code, row.bill.billm_serial); });
            return rows;
        };
    };
    const auto repairs = [] {
        Listed rows;
        RepairRepo::list(
            {}, [&rows](const RepairListRow& row) { rows.emplace_back(row.repair.repair_code, row.repair.repair_bigo); });
        return rows;
    };
    // The cases share one database and build on each other. The first adds a bill to the 3000,
    // which makes 3001; its number 2024030601 lies in the period of the second case, where the
    // update adds none, so 3001 again. The repairs are counted apart: 3000 plus the added one.
    const struct {
        const char* name;
        std::function<Listed()> list;
        const char* save;
        qint64 rows;
    } cases[] = {
        {"vouchers, a voucher added", bills(true), "INSERT INTO bill_master (office_code, billm_serial) VALUES (1, '2024030601')",
         3001},
        {"vouchers of a period, the first renumbered to the next day", bills(false),
         "UPDATE bill_master SET billm_serial = '2024030600' WHERE billm_code = 2", 3001},
        {"repairs, a repair added", repairs, "INSERT INTO repair (office_code, client_code, preal_code) VALUES (1, 1, 1)", 3001},
    };
    WriteFaultVfs vfs;
    // Closes the connection the test started with, so that the one opened below reads through vfs.
    DBTerminate();
    // The connection goes before the disk it reads through, whatever stops the test.
    const auto closed = qScopeGuard([] { DBTerminate(); });
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OtherPc other(dbPath());
        Listed rows;
        qint64 longest = 0;
        {
            // Lives only in this block, so its delays and its save concern the first reading and
            // not the list read again below.
            SaveBetweenSlowReads between(vfs, other, kPageMs, QString::fromLatin1(c.save));
            // The returned value is dropped on purpose: the call starts the measurement afresh, so
            // the next one covers the list alone.
            vfs.longestHoldSinceLast();
            rows = c.list();
            longest = vfs.longestHoldSinceLast();
            // Without a save during the reading the comparison below would prove nothing.
            ASSERT_TRUE(between.saved());
        }
        // The second reading shows the table after the save; the stepwise one must agree with it
        // row for row, so a row missed, doubled or shown with its old number fails here.
        EXPECT_EQ(c.list(), rows);
        EXPECT_EQ(size_t(c.rows), rows.size());
        // Pairs compare by their first part first, so this is the order of the keys.
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
        // Its time, and the pages read before the engine first looks at the time and when it was up.
        EXPECT_LE(longest, DBReadRuns::stepMs() + 15 * kPageMs);
    }
}

}  // namespace
