// The cost and sales report's sums of its four periods, made from one read of the cash book and one of the
// cost records, equal the engine's grouped sum of each period bit for bit: over entries with categories and
// items that differ only in letter case, a null category, the sales category, fractional amounts, and
// amounts on one day of one item whose sum depends on the order they are added in.
#include <random>

#include "ReportsFixture.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "reports/repo/CostSalesRepo.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

// Decides which sums an entry joins: the sales sums take this category alone and the cost sums
// take everything else, a null category included.
const QString kSales = QStringLiteral("매 출 액");

class CostSalesSumsTest : public ReportsFixture {
protected:
    // The same data is built on each run: std::mt19937 with a fixed seed gives a sequence set by
    // the C++ standard, so a mismatch can be repeated. Adding, removing or moving a random() call
    // shifts every later pick.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        const qint64 prod = ProductBuilder().name(QStringLiteral("굴삭기")).ordinary().insert();
        const QString categories[] = {QStringLiteral("제조원가"), QStringLiteral("판매관리비"), kSales, QStringLiteral("Misc"),
                                      QStringLiteral("misc")};
        const QString names[] = {QStringLiteral("유류비"), QStringLiteral("Fuel"), QStringLiteral("fuel"),
                                 QStringLiteral("장비 관리비"), QStringLiteral("당사현장 장비 사용료")};
        // Amounts such as 0.1, 0.2 and 0.3 have no exact binary form, so adding them in another
        // order can change the last bits of a sum. Round amounts would hide a wrong order.
        const double prices[] = {1000, 0.1, 0.2, 0.3, 12345.675, -50};
        std::mt19937 random(9u);
        DBTransaction transaction;
        for (int i = 0; i < 400; ++i) {
            // Offsets 0 to 559 reach from 2023-01-01 to 2024-07-13, so some entries can fall after
            // the last period's end and must be left out of every sum.
            const QString date = QDate(2023, 1, 1).addDays(int(random() % 560)).toString(QStringLiteral("yyyy-MM-dd"));
            AccountBuilder(names[random() % 5])
                .category(categories[random() % 5])
                .price(prices[random() % 6])
                .date(date)
                .insert();
            CostRecordBuilder(prod)
                .kind(names[random() % 5])
                .date(QDate(2023, 1, 1).addDays(int(random() % 560)).toString(QStringLiteral("yyyy-MM-dd")))
                .price(prices[random() % 6])
                .insert();
        }
        // Summed in the order they were entered these come out 1e32 less one unit; the engine adds them in
        // the order of its date index, by amount within one day and item.
        for (double price : {-9007199254740992.0, 1e-16, 1e32, 1.0}) {
            AccountBuilder(QStringLiteral("유류비"))
                .category(QStringLiteral("제조원가"))
                .price(price)
                .date(QStringLiteral("2024-06-10"))
                .insert();
            // The four amounts go into the sales category and the cost records too, so each of the
            // three kinds of sum has a group that depends on the order of adding.
            AccountBuilder(QStringLiteral("유류비")).category(kSales).price(price).date(QStringLiteral("2024-06-10")).insert();
            CostRecordBuilder(prod).kind(QStringLiteral("유류비")).date(QStringLiteral("2024-06-10")).price(price).insert();
        }
        // Run after the inserts so that any of the entries can lose its category. The cost query
        // reads such a null as '', while the sales query's plain "=" never matches it.
        exec(QStringLiteral("UPDATE account SET account_check = NULL WHERE account_code % 17 = 0"));
        exec(QStringLiteral("UPDATE account SET account_name = NULL WHERE account_code % 23 = 0"));
        transaction.commit();
    }
};

using Sum = std::tuple<QString, QString, double>;

// texts is the number of leading text columns and so also the index of the sum: 2 reads the sum
// from column 2, 1 from column 1 and leaves the second text empty.
std::vector<Sum> grouped(const QString& sql, const QVariantList& values, int texts)
{
    std::vector<Sum> sums;
    DBQueryRows(sql, values, [&](const QueryRow& row) {
        sums.emplace_back(row.fieldText(0), texts > 1 ? row.fieldText(1) : QString(), row.fieldReal(texts));
    });
    return sums;
}

TEST_F(CostSalesSumsTest, EachPeriodsSumsAreTheEnginesGroupedSums)
{
    // The periods overlap and are not in date order: an entry of 2024-06-10 has to count in both
    // the second and the fourth.
    const std::vector<std::pair<QString, QString>> periods{{QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")},
                                                           {QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30")},
                                                           {QStringLiteral("2023-01-01"), QStringLiteral("2023-12-31")},
                                                           {QStringLiteral("2024-01-01"), QStringLiteral("2024-06-30")}};
    const CostSalesRepo::PeriodSums sums(periods);
    size_t compared = 0;
    for (size_t p = 0; p < periods.size(); ++p) {
        SCOPED_TRACE(qPrintable(periods[p].first));
        const QVariantList range{periods[p].first, periods[p].second};
        std::vector<Sum> costs, records, sales;
        // The sums are kept in the order they are handed over, and vectors compare by position, so
        // that order must be the one of the query's ORDER BY as well.
        sums.costSums(p, [&](const QString& c, const QString& n, double s) { costs.emplace_back(c, n, s); });
        sums.costRecordSums(p, [&](const QString& k, double s) { records.emplace_back(k, QString(), s); });
        sums.salesSums(p, [&](const QString& n, double s) { sales.emplace_back(n, QString(), s); });
        // COLLATE BINARY keeps "Misc" apart from "misc" and "Fuel" from "fuel", in the groups and
        // in their order. The values bind by position: from, to, then the sales category.
        EXPECT_EQ(
            grouped(QStringLiteral("SELECT IFNULL(account_check, '') AS c, IFNULL(account_name, '') AS n,"
                                   " TOTAL(account_price) FROM account WHERE account_code > 1 AND account_date >= ?"
                                   " AND account_date <= ? AND IFNULL(account_check, '') <> ? COLLATE BINARY"
                                   " GROUP BY c COLLATE BINARY, n COLLATE BINARY ORDER BY c COLLATE BINARY, n COLLATE BINARY"),
                    range + QVariantList{kSales}, 2),
            costs);
        EXPECT_EQ(grouped(QStringLiteral("SELECT IFNULL(pinfo_check, '') AS k, TOTAL(pinfo_price) FROM product_info"
                                         " WHERE pinfo_code > 1 AND pinfo_date >= ? AND pinfo_date <= ?"
                                         " GROUP BY k COLLATE BINARY ORDER BY k COLLATE BINARY"),
                          range, 1),
                  records);
        EXPECT_EQ(
            grouped(QStringLiteral("SELECT IFNULL(account_name, '') AS n, TOTAL(account_price) FROM account"
                                   " WHERE account_code > 1 AND account_date >= ? AND account_date <= ?"
                                   " AND account_check = ? COLLATE BINARY GROUP BY n COLLATE BINARY ORDER BY n COLLATE BINARY"),
                    range + QVariantList{kSales}, 1),
            sales);
        compared += costs.size() + records.size() + sales.size();
    }
    // Two empty lists are equal, so without this count the comparisons could pass with nothing
    // compared.
    EXPECT_GT(compared, 60u);
}

}  // namespace
