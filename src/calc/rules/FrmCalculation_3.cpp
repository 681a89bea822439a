#include "calc/rules/FrmCalculation_3.h"

#include <algorithm>

#include "calc/rules/CalcBasics.h"
#include "core/AppState.h"
#include "movements/rules/Depreciation.h"

namespace {

/// The month number of a year and month, for month spans.
int monthIndex(int year, int month)
{
    return year * 12 + month;
}

/// The goods of a business place, then the marked cost records of its goods (none without goods), each
/// handed on as it is read.
void readItems(qint64 office, const std::function<void(DepreciableItem&&)>& each)
{
    if (DepreciationRepo::forEachGoodsOfOffice(office, each) > 0)
        DepreciationRepo::forEachMarkedCostRecordOfOffice(office, each);
}

}  // namespace

FrmCalculation_3::FrmCalculation_3() : m_office(g_nOfficeCode)
{
}

void FrmCalculation_3::SetFormMode(int nYear, int nMonth)
{
    m_year = nYear;
    m_month = (nMonth < 1 || nMonth > 12) ? 12 : nMonth;  // as the month window reads a month outside the year
}

const std::deque<DepreciableItem>& SharedDepreciableItems::items()
{
    if (!m_done) {
        m_done = true;
        try {
            // A deque grows in blocks: no copy of all items while they are read.
            readItems(m_office, [this](DepreciableItem&& item) { m_items.push_back(std::move(item)); });
        } catch (const AppError& failure) {
            m_failure = failure;
        }
    }
    if (m_failure)
        throw *m_failure;
    return m_items;
}

void FrmCalculation_3::ReadAhead()
{
    const bool shared = m_shared && m_shared->office() == m_office;
    if (!shared)
        m_ahead = std::make_shared<SharedDepreciableItems>(m_office);
    try {
        (shared ? m_shared : m_ahead)->items();
    } catch (const AppError&) {
        // Kept with the items: the next Refresh_Sheet fails with it.
    }
}

bool FrmCalculation_3::Refresh_Sheet()
{
    m_rows.clear();
    m_all = {};
    m_byClass.clear();
    m_failure.reset();
    const std::shared_ptr<SharedDepreciableItems> ahead = std::move(m_ahead);
    m_ahead.reset();
    SharedDepreciableItems* const read = ahead                                        ? ahead.get()
                                         : m_shared && m_shared->office() == m_office ? m_shared.get()
                                                                                      : nullptr;
    try {
        if (read) {
            const std::deque<DepreciableItem>& items = read->items();
            if (m_keepRows)
                m_rows.reserve(items.size());
            for (const DepreciableItem& item : items)
                addItem(item);
        } else {
            // Each item is taken as it is read: no list of them is kept beside the rows.
            readItems(m_office, [this](DepreciableItem&& item) { addItem(std::move(item)); });
        }
    } catch (const AppError& failure) {
        m_rows.clear();
        m_all = {};
        m_byClass.clear();
        m_failure = failure;
    }
    return !m_failure;
}

void FrmCalculation_3::addItem(DepreciableItem item)
{
    const QDate date = Calc::DateOf(item.date);
    // No date (or one that is no date) or no price: nothing to depreciate.
    if (!date.isValid() || item.price == 0)
        return;
    int dateYear = 0, dateMonth = 0;
    date.getDate(&dateYear, &dateMonth, nullptr);       // one conversion of the day number for both
    const int first = monthIndex(dateYear, dateMonth);  // life month 1
    const int last = first + kDepreciationMonths - 1;   // life month 60
    // Items whose life ended before the year before the reference year add to no figure.
    if (monthIndex(m_year - 2, 12) - first + 1 > kDepreciationMonths)
        return;
    const int now = monthIndex(m_year, m_month);
    Row row;
    row.item = std::move(item);
    row.monthly = GetMonthlyDepreciation(row.item.price, kGoodsResidualValue);
    auto inLife = [&](int month) { return month >= first && month <= last; };
    auto monthsOfYear = [&](int year, int toMonth) {
        const int from = std::max(first, monthIndex(year, 1));
        const int to = std::min(last, monthIndex(year, toMonth));
        return std::max(0, to - from + 1);
    };
    row.monthNow = inLife(now) ? row.monthly : 0;
    row.monthPrev = inLife(now - 1) ? row.monthly : 0;
    row.yearNow = row.monthly * monthsOfYear(m_year, 12);
    row.yearPrev = row.monthly * monthsOfYear(m_year - 1, 12);
    row.yearToMonth = row.monthly * monthsOfYear(m_year, m_month);
    if (m_keepRows) {
        m_rows.push_back(std::move(row));
    } else {
        addFigures(m_all, row);
        addFigures(m_byClass[row.item.prod_classname], row);
    }
}

void FrmCalculation_3::addFigures(Row& sums, const Row& row)
{
    sums.monthPrev += row.monthPrev;
    sums.monthNow += row.monthNow;
    sums.yearPrev += row.yearPrev;
    sums.yearNow += row.yearNow;
    sums.yearToMonth += row.yearToMonth;
}

double FrmCalculation_3::sum(const QString& sClass, double Row::*figure) const
{
    const bool all = sClass == QStringLiteral("모두");
    if (!m_keepRows) {
        if (all)
            return m_all.*figure;
        const auto found = m_byClass.constFind(sClass);
        return found == m_byClass.constEnd() ? 0.0 : (*found).*figure;
    }
    double total = 0;
    for (const Row& row : m_rows) {
        if (all || row.item.prod_classname == sClass)
            total += row.*figure;
    }
    return total;
}

std::unique_ptr<IDepreciation> MakeDepreciation()
{
    auto calc = std::make_unique<FrmCalculation_3>();
    calc->KeepRows(false);
    return calc;
}
