#include "calc/rules/EquipmentFees.h"

#include <algorithm>

#include "calc/rules/CalcBasics.h"
#include "movements/rows/MovementKind.h"

bool IsChargedLocation(StockLocation at)
{
    if (at.isNone())
        return false;
    return !(at.site() == 2 && (at.client() == 2 || at.client() == 7));
}

void FeeSpanBuilder::flushGoods()
{
    if (m_sink) {
        if (!m_current.empty())
            m_sink(m_current);
        m_current.clear();
        return;
    }
    for (FeeSpan& span : m_current)
        m_done.push_back(std::move(span));
    m_current.clear();
}

void FeeSpanBuilder::add(const FeeMove& move)
{
    using namespace MovementKind;
    if (move.prod_code != m_goods) {
        flushGoods();
        m_goods = move.prod_code;
    }
    const bool arrivalOnly = move.pmove_check == kIn;
    if (!arrivalOnly && move.pmove_check != kOut && move.pmove_check != kVoucher)
        return;  // purchases and sales open and close nothing

    if (!arrivalOnly) {
        // Take the sent quantity back from the source, oldest open span first.
        const StockLocation source(SiteCode(move.out_site), ClientCode(move.out_client));
        double q = move.outCount + move.outQuality;
        bool closed = false;
        for (size_t i = 0; i < m_current.size() && q > 0; ++i) {
            FeeSpan& span = m_current[i];
            if (!span.returned.isEmpty() || !(span.at == source) || span.start > move.pmove_date_in)
                continue;
            closed = true;
            if (span.quantity <= q) {
                q -= span.quantity;
                span.returned = move.pmove_date_in;
            } else {
                FeeSpan rest = span;
                rest.quantity = span.quantity - q;
                span.quantity = q;
                span.returned = move.pmove_date_in;
                q = 0;
                m_current.insert(m_current.begin() + qsizetype(i) + 1, std::move(rest));
            }
        }
        // Spans closed before the kept period earn nothing more: let them go. Those closed by earlier
        // moves are gone already, so only a move dated before the period can have any to let go.
        if (closed && !move.pmove_date_in.isEmpty() && move.pmove_date_in < m_keepFrom)
            std::erase_if(m_current, [this](const FeeSpan& s) { return !s.returned.isEmpty() && s.returned < m_keepFrom; });
    }

    const StockLocation destination(SiteCode(move.in_site), ClientCode(move.in_client));
    if (!IsChargedLocation(destination))
        return;
    FeeSpan span;
    span.pmove_code = move.pmove_code;
    span.prod_code = move.prod_code;
    span.prod_classname = move.prod_classname;
    span.at = destination;
    span.quantity = arrivalOnly ? move.inCount + move.inQuality : move.outCount + move.outQuality;
    span.pmove_price_md = move.pmove_price_md;
    span.pmove_price_month = move.pmove_price_month;
    span.pmove_price_day = move.pmove_price_day;
    span.start = move.pmove_date_in;
    span.pmove_date_end = move.pmove_date_end;
    m_current.push_back(std::move(span));
}

void FeeSpanBuilder::resume(qint64 prodCode, std::vector<FeeSpan> openSpans)
{
    flushGoods();
    m_goods = prodCode;
    m_current = std::move(openSpans);
}

std::vector<FeeSpan> FeeSpanBuilder::openSpans() const
{
    std::vector<FeeSpan> open;
    for (const FeeSpan& span : m_current)
        if (span.returned.isEmpty())
            open.push_back(span);
    return open;
}

std::vector<FeeSpan> FeeSpanBuilder::finish()
{
    flushGoods();
    return std::move(m_done);
}

std::vector<FeeSpan> BuildFeeSpans(const QStringList& classNames, const QString& keepFrom, const QString& endDate)
{
    FeeSpanBuilder builder(keepFrom);
    FeeMoveRepo::forEachMove(classNames, endDate, [&builder](const FeeMove& move) { builder.add(move); });
    return builder.finish();
}

namespace {

/// A calendar day as the counts use it: its parts and its day number, without converting back and forth.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    qint64 number = 0;
    bool valid = false;
};

Day dayOf(const QDate& date)
{
    Day d;
    if (!date.isValid())
        return d;
    date.getDate(&d.year, &d.month, &d.day);
    d.number = date.toJulianDay();
    d.valid = true;
    return d;
}

/// The day of a text "yyyy-mm-dd" (Calc::DateOf's reading), not valid for any other text.
Day dayOf(const QString& text)
{
    return dayOf(Calc::DateOf(text));
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

bool sameMonth(const Day& a, const Day& b)
{
    return a.year == b.year && a.month == b.month;
}

/// The calendar months strictly between the months of two days.
int monthsBetween(const Day& start, const Day& end)
{
    return std::max(0, (end.year * 12 + end.month) - (start.year * 12 + start.month) - 1);
}

/// Days from a day to the end of its month, both counted.
qint64 daysToMonthEnd(const Day& d)
{
    return daysInMonth(d.year, d.month) - d.day + 1;
}

int feeMonths(const Day& start, const Day& end)
{
    if (!start.valid || !end.valid || end.number < start.number)
        return 0;
    if (sameMonth(start, end))
        return end.number - start.number + 1 >= 5 ? 1 : 0;
    return (daysToMonthEnd(start) >= 5 ? 1 : 0) + monthsBetween(start, end) + (end.day >= 5 ? 1 : 0);
}

int feeDays(const Day& start, const Day& end)
{
    if (!start.valid || !end.valid || end.number < start.number)
        return 0;
    if (sameMonth(start, end))
        return int(end.number - start.number + 1);
    return int(std::min<qint64>(30, daysToMonthEnd(start))) + 30 * monthsBetween(start, end) + std::min(30, end.day);
}

}  // namespace

int CountFeeMonths(const QDate& start, const QDate& end)
{
    return feeMonths(dayOf(start), dayOf(end));
}

int CountFeeDays(const QDate& start, const QDate& end)
{
    return feeDays(dayOf(start), dayOf(end));
}

std::optional<double> SpanFee(const FeeSpan& span, const QString& periodStart, const QString& periodEnd)
{
    const QString& basis = span.pmove_price_md;
    if (basis.isEmpty() || basis == QStringLiteral("미적용"))
        return 0.0;
    const bool monthly = basis == QStringLiteral("월당");
    if (!monthly && basis != QStringLiteral("일당"))
        return std::nullopt;
    // The later of the span's start and the period's, the earliest of its return, its fee end and the
    // period's end (texts compared as texts).
    const QString* start = span.start.isEmpty() ? &periodStart : &span.start;
    const QString* end = span.returned.isEmpty() ? &periodEnd : &span.returned;
    const QString* feeEnd = span.pmove_date_end.isEmpty() ? &periodEnd : &span.pmove_date_end;
    if (*feeEnd < *end)
        end = feeEnd;
    if (*start < periodStart)
        start = &periodStart;
    if (periodEnd < *end)
        end = &periodEnd;
    if (monthly)
        return span.pmove_price_month * feeMonths(dayOf(*start), dayOf(*end)) * span.quantity;
    return span.pmove_price_day * feeDays(dayOf(*start), dayOf(*end)) * span.quantity;
}
