/*
 * Adds up the amounts of the cash book and of the cost records for several periods in one pass.
 * The constructor does all the reading: it finds the range that covers every period, reads each of
 * the two tables once over it, and adds each row to every period whose bounds hold its date. The
 * three accessors run no statement; they walk the finished maps of one period and hand each sum to
 * the callback in key order.
 */
#include "reports/repo/CostSalesRepo.h"

#include <map>

#include "db/EngineTotal.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"

namespace {

// Takes two values, the first and the last date. Keys up to 1 are the built-in rows and stay out
// of every sum.
const QString kInPeriod = QStringLiteral("account_code > 1 AND account_date >= ? AND account_date <= ?");

}  // namespace

namespace CostSalesRepo {

namespace {

/// Sums by a text's bytes, looked up without making the text.
using SumsByText = std::map<QByteArray, EngineTotal, std::less<>>;

// Copies the text only when it is met for the first time, which also starts its total; later rows
// find the entry by the view alone. The reference stays good while other texts are added, since a
// map does not move its entries.
EngineTotal& sumOf(SumsByText& sums, QByteArrayView text)
{
    const auto found = sums.find(text);
    return found != sums.end() ? found->second : sums.emplace(text.toByteArray(), EngineTotal()).first->second;
}

}  // namespace

struct PeriodSums::Sums {
    QByteArray from;
    QByteArray to;
    /// By the engine's bytes of category, then item; of cost kind; of sales item.
    std::map<QByteArray, SumsByText, std::less<>> costs;
    SumsByText records;
    SumsByText sales;
};

PeriodSums::PeriodSums(const std::vector<std::pair<QString, QString>>& periods)
{
    // Without periods there is no front() to start the range from; the object then holds no sums,
    // and no period index is valid.
    if (periods.empty())
        return;
    QByteArray from = periods.front().first.toUtf8();
    QByteArray to = periods.front().second.toUtf8();
    // The range runs from the earliest start to the latest end: 2023-01-01 to 2023-03-31 and
    // 2024-01-01 to 2024-03-31 give 2023-01-01 to 2024-03-31. Rows from the gap between them are
    // read too and dropped by the date test of each period.
    for (const auto& [f, t] : periods) {
        m_periods.push_back(std::make_unique<Sums>(Sums{f.toUtf8(), t.toUtf8(), {}, {}, {}}));
        from = std::min(from, m_periods.back()->from);
        to = std::max(to, m_periods.back()->to);
    }
    // In the order of the date index that the grouped reads of each period walk. The bounds are digits and
    // dashes, for which the index's comparison without regard to case orders every text as its bytes.
    const QByteArray sales = kSalesCategory.toUtf8();
    DBQueryRows(QStringLiteral("SELECT account_date, account_check, account_name, account_price FROM account WHERE ") + kInPeriod
                    + QStringLiteral(" ORDER BY account_date, account_name, account_check, account_price"),
                {QString::fromUtf8(from), QString::fromUtf8(to)}, [&](const QueryRow& row) {
                    const QByteArrayView date = row.fieldUtf8(0);
                    const bool sale = !row.fieldIsNull(1) && row.fieldUtf8(1) == sales;
                    const EngineNumber price = EngineNumber::of(row, 3);
                    // No break after a match: periods may overlap, and a row then counts in each
                    // of them.
                    for (const auto& p : m_periods) {
                        if (date < p->from || p->to < date)
                            continue;
                        if (sale) {
                            sumOf(p->sales, row.fieldUtf8(2)).add(price);
                        } else {
                            const QByteArrayView check = row.fieldUtf8(1);
                            auto category = p->costs.find(check);
                            if (category == p->costs.end())
                                category = p->costs.emplace(check.toByteArray(), SumsByText()).first;
                            sumOf(category->second, row.fieldUtf8(2)).add(price);
                        }
                    }
                });
    DBQueryRows(QStringLiteral("SELECT pinfo_date, pinfo_check, pinfo_price FROM product_info WHERE pinfo_code > 1"
                               " AND pinfo_date >= ? AND pinfo_date <= ? ORDER BY pinfo_date, pinfo_check, pinfo_price"),
                {QString::fromUtf8(from), QString::fromUtf8(to)}, [&](const QueryRow& row) {
                    const QByteArrayView date = row.fieldUtf8(0);
                    const EngineNumber price = EngineNumber::of(row, 2);
                    for (const auto& p : m_periods) {
                        if (!(date < p->from || p->to < date))
                            sumOf(p->records, row.fieldUtf8(1)).add(price);
                    }
                });
}

PeriodSums::~PeriodSums() = default;

// The index is the period's place in the constructor's list and is not checked, so it must be
// below the number of periods given there.
void PeriodSums::costSums(size_t period, const std::function<void(const QString&, const QString&, double)>& each) const
{
    for (const auto& [check, items] : m_periods[period]->costs) {
        const QString category = QString::fromUtf8(check);
        for (const auto& [name, sum] : items)
            each(category, QString::fromUtf8(name), sum.value());
    }
}

void PeriodSums::costRecordSums(size_t period, const std::function<void(const QString&, double)>& each) const
{
    for (const auto& [kind, sum] : m_periods[period]->records)
        each(QString::fromUtf8(kind), sum.value());
}

void PeriodSums::salesSums(size_t period, const std::function<void(const QString&, double)>& each) const
{
    for (const auto& [name, sum] : m_periods[period]->sales)
        each(QString::fromUtf8(name), sum.value());
}

}  // namespace CostSalesRepo
