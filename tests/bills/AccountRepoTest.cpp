// The cash book's statements: the list's filters and order, the values the picker offers (matched as
// typed), and the save that inserts or updates by the entry's key.
#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "bills/repo/AccountRepo.h"
#include "bills/rules/AccountStore.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/WriteFaultVfs.h"
#include "support/builders/AccountBuilder.h"

namespace {

class AccountRepoTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nUserCode = 7;
        AccountBuilder(QStringLiteral("유류비"))
            .category(QStringLiteral("경비"))
            .date(QStringLiteral("2024-03-02"))
            .price(50000)
            .insert();
        AccountBuilder(QStringLiteral("장비 수리비"))
            .category(QStringLiteral("경비"))
            .date(QStringLiteral("2024-02-29"))
            .price(120000)
            .insert();
        AccountBuilder(QStringLiteral("임대료"))
            .category(QStringLiteral("매 출 액"))
            .date(QStringLiteral("2024-03-31"))
            .price(900000)
            .insert();
        AccountBuilder(QStringLiteral("100%_할인")).category(QStringLiteral("기타")).date(QStringLiteral("2024-04-01")).insert();
        AccountBuilder(QString()).category(QString()).date(QStringLiteral("2024-03-10")).insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }
    static QStringList listed(const AccountRepo::ListFilter& filter)
    {
        QStringList names;
        AccountRepo::list(filter,
                          [&names](const AccountRow& row) { names << row.account_date + QLatin1Char(' ') + row.account_name; });
        return names;
    }
};

TEST_F(AccountRepoTest, ListFiltersByPeriodCategoryAndItemInDateOrder)
{
    const auto period = [](const char* from, const char* to) {
        AccountRepo::ListFilter f;
        f.dateFrom = QString::fromLatin1(from);
        f.dateTo = QString::fromLatin1(to);
        return f;
    };
    AccountRepo::ListFilter all;
    all.ignorePeriod = true;
    AccountRepo::ListFilter costs = all;
    costs.category = QStringLiteral("경비");
    AccountRepo::ListFilter fuelInMarch = period("2024-03-01", "2024-03-31");
    fuelInMarch.item = QStringLiteral("유류비");
    AccountRepo::ListFilter emptyItem = all;
    emptyItem.item = QString();

    const struct {
        const char* name;
        AccountRepo::ListFilter filter;
        QStringList expected;
    } cases[] = {
        {"period, both ends included",
         period("2024-03-02", "2024-03-31"),
         {"2024-03-02 유류비", "2024-03-10 ", "2024-03-31 임대료"}},
        {"period ending before it starts", period("2024-03-31", "2024-03-01"), {}},
        {"period ignored",
         all,
         {"2024-02-29 장비 수리비", "2024-03-02 유류비", "2024-03-10 ", "2024-03-31 임대료", "2024-04-01 100%_할인"}},
        {"category equal", costs, {"2024-02-29 장비 수리비", "2024-03-02 유류비"}},
        {"item and period", fuelInMarch, {"2024-03-02 유류비"}},
        {"the empty item is an item", emptyItem, {"2024-03-10 "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, listed(c.filter));
    }
}

TEST_F(AccountRepoTest, PickerValuesAreDistinctSortedAndMatchedAsTyped)
{
    AccountBuilder(QStringLiteral("유류비")).category(QStringLiteral("경비")).insert();  // a second use of both
    using K = AccountRepo::PickKind;
    const struct {
        K kind;
        const char* text;
        QStringList expected;
    } cases[] = {
        {K::Category, "", {"", "경비", "기타", "매 출 액"}},
        {K::Category, "비", {"경비"}},
        {K::Item, "비", {"유류비", "장비 수리비"}},
        {K::Item, "%", {"100%_할인"}},
        {K::Item, "_", {"100%_할인"}},
        {K::Item, "0%_", {"100%_할인"}},
        {K::Item, "1_0", {}},
        {K::Item, "없는", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, AccountRepo::valuesContaining(c.kind, QString::fromUtf8(c.text)));
    }
    EXPECT_EQ(AccountRepo::valuesContaining(K::Item, QString()), AccountRepo::distinctValues(K::Item));
}

TEST_F(AccountRepoTest, SaveInsertsWithoutKeyAndUpdatesWithOne)
{
    AccountRow row;
    row.account_date = QStringLiteral("2024-03-15");
    row.account_check = QStringLiteral("경비");
    row.account_name = QStringLiteral("주유");
    row.account_price = 30000;
    const qint64 key = AccountStore::Save(row);
    ASSERT_GT(key, 1);
    EXPECT_EQ(key, row.account_code);
    g_nUserCode = 9;
    row.account_price = 35000;
    row.account_bigo = QStringLiteral("'영수증' 첨부");
    EXPECT_EQ(key, AccountStore::Save(row));
    const std::optional<AccountRow> stored = AccountRepo::byKey(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(35000, stored->account_price);
    EXPECT_EQ(QStringLiteral("'영수증' 첨부"), stored->account_bigo);
    EXPECT_EQ(7, stored->audit.insEmp);
    EXPECT_EQ(9, stored->audit.editEmp);
    EXPECT_EQ(6, DBGetCount(QStringLiteral("account"), QStringLiteral("account_code > 1")));

    // A key deleted meanwhile is not written again.
    ASSERT_EQ(1, AccountRepo::remove(key));
    EXPECT_EQ(0, AccountStore::Save(row));
    EXPECT_FALSE(AccountRepo::byKey(key));
}

}  // namespace

namespace {

// A long cash book over a slow disk (every page read takes 10 ms of the program's clock): a year of thousands of
// entries is read in statements of a moment each, none holding the file longer than its time and a few pages;
// every entry is listed once, in the order of dates and keys, and one that another PC moves to a later day while
// the list is read is listed once, where and as it stands after. The whole book, without a period, is read in key
// order and listed in the order of dates and keys all the same.
TEST_F(AccountRepoTest, ALongCashBookIsReadInStepsEachEntryOnce)
{
    constexpr qint64 kPageMs = 10;
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                        " INSERT INTO account (account_date, account_check, account_name, account_price, account_bigo)"
                        " SELECT date('2023-01-01', '+' || (i % 365) || ' days'), '경비', '식대', i, printf('%200d', i) FROM n"));
    AccountRepo::ListFilter year;
    year.dateFrom = QStringLiteral("2023-01-01");
    year.dateTo = QStringLiteral("2023-12-31");
    AccountRepo::ListFilter whole;
    whole.ignorePeriod = true;
    const auto keysOf = [](const AccountRepo::ListFilter& filter) {
        std::vector<std::pair<QString, qint64>> keys;
        AccountRepo::list(filter, [&keys](const AccountRow& row) { keys.emplace_back(row.account_date, row.account_code); });
        return keys;
    };
    const std::vector<std::pair<QString, qint64>> expected = keysOf(year);
    ASSERT_EQ(3000u, expected.size());
    ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));
    // An entry of the first day, read with the first statements, moved to the last day once the first is over.
    const qint64 moved = expected[8].second;
    ASSERT_EQ(QStringLiteral("2023-01-01"), expected[8].first);

    WriteFaultVfs vfs;
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    OtherPc other(dbPath());
    std::vector<std::pair<QString, qint64>> keys;
    double price = 0;
    qint64 longest = 0;
    std::vector<std::pair<QString, qint64>> book;
    qint64 bookLongest = 0;
    {
        SaveBetweenSlowReads between(
            vfs, other, kPageMs,
            QStringLiteral("UPDATE account SET account_date = '2023-12-31', account_price = -1 WHERE account_code = %1")
                .arg(moved));
        vfs.longestHoldSinceLast();
        AccountRepo::list(year, [&](const AccountRow& row) {
            keys.emplace_back(row.account_date, row.account_code);
            if (row.account_code == moved)
                price = row.account_price;
        });
        longest = vfs.longestHoldSinceLast();
        ASSERT_TRUE(between.saved());
        book = keysOf(whole);
        bookLongest = vfs.longestHoldSinceLast();
    }
    Clock::reset();
    DBTerminate();
    std::vector<std::pair<QString, qint64>> after = expected;
    after.erase(after.begin() + 8);
    after.emplace_back(QStringLiteral("2023-12-31"), moved);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, keys);
    EXPECT_EQ(-1.0, price) << "listed as it stood before the move";
    // Its time, and the pages read before the engine first looks at the time and when it was up.
    EXPECT_LE(longest, DBReadRuns::stepMs() + 10 * kPageMs);
    EXPECT_LE(bookLongest, DBReadRuns::stepMs() + 10 * kPageMs);
    EXPECT_TRUE(std::is_sorted(book.begin(), book.end()));
    EXPECT_EQ(3005u, book.size());
}

}  // namespace
