// The cash book's statements: the list's filters and order, the values the picker offers (matched as
// typed), and the save that inserts or updates by the entry's key.
#include <gtest/gtest.h>

#include "bills/repo/AccountRepo.h"
#include "bills/rules/AccountStore.h"
#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/builders/AccountBuilder.h"

namespace {

class AccountRepoTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nUserCode = 7;
        AccountBuilder(QStringLiteral("유류비")).category(QStringLiteral("경비")).date(QStringLiteral("2024-03-02")).price(50000).insert();
        AccountBuilder(QStringLiteral("장비 수리비")).category(QStringLiteral("경비")).date(QStringLiteral("2024-02-29")).price(120000).insert();
        AccountBuilder(QStringLiteral("임대료")).category(QStringLiteral("매 출 액")).date(QStringLiteral("2024-03-31")).price(900000).insert();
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
        AccountRepo::list(filter, [&names](const AccountRow& row) { names << row.account_date + QLatin1Char(' ') + row.account_name; });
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
        {"period ignored", all, {"2024-02-29 장비 수리비", "2024-03-02 유류비", "2024-03-10 ", "2024-03-31 임대료", "2024-04-01 100%_할인"}},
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
