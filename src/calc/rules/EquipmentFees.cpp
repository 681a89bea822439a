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

bool sameMonth(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

qint64 daysInclusive(const QDate& a, const QDate& b)
{
    return a.daysTo(b) + 1;
}

QDate monthEnd(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

QDate monthBegin(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

/// The calendar months strictly between the months of two dates.
int monthsBetween(const QDate& start, const QDate& end)
{
    return std::max(0, (end.year() * 12 + end.month()) - (start.year() * 12 + start.month()) - 1);
}

}  // namespace

int CountFeeMonths(const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return 0;
    if (sameMonth(start, end))
        return daysInclusive(start, end) >= 5 ? 1 : 0;
    return (daysInclusive(start, monthEnd(start)) >= 5 ? 1 : 0) + monthsBetween(start, end)
           + (daysInclusive(monthBegin(end), end) >= 5 ? 1 : 0);
}

int CountFeeDays(const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return 0;
    if (sameMonth(start, end))
        return int(daysInclusive(start, end));
    return int(std::min<qint64>(30, daysInclusive(start, monthEnd(start)))) + 30 * monthsBetween(start, end)
           + int(std::min<qint64>(30, daysInclusive(monthBegin(end), end)));
}

std::optional<double> SpanFee(const FeeSpan& span, const QString& periodStart, const QString& periodEnd)
{
    QString start = span.start.isEmpty() ? periodStart : span.start;
    QString end = span.returned.isEmpty() ? periodEnd : span.returned;
    const QString feeEnd = span.pmove_date_end.isEmpty() ? periodEnd : span.pmove_date_end;
    end = std::min(end, feeEnd);
    start = std::max(start, periodStart);
    end = std::min(end, periodEnd);
    const QString& basis = span.pmove_price_md;
    if (basis.isEmpty() || basis == QStringLiteral("미적용"))
        return 0.0;
    if (basis == QStringLiteral("월당"))
        return span.pmove_price_month * CountFeeMonths(Calc::DateOf(start), Calc::DateOf(end)) * span.quantity;
    if (basis == QStringLiteral("일당"))
        return span.pmove_price_day * CountFeeDays(Calc::DateOf(start), Calc::DateOf(end)) * span.quantity;
    return std::nullopt;
}
