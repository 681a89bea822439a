/*
 * Turns the moves of goods between stock locations into fee spans, each a quantity staying at one
 * charged location, and prices a span for a period. The builder holds one goods at a time: a move
 * first closes the oldest open spans at its source, splitting one when the quantity ends inside
 * it, then opens a span at its destination. Spans sit in vector slots threaded by a linked list
 * that gives their order, and a queue per location names the slots still open. Moves must
 * therefore arrive grouped by goods and in sequence. The pricing functions work without the
 * builder, clipping a span to the period before counting.
 */
#include "calc/rules/EquipmentFees.h"

#include <algorithm>

#include "calc/rules/CalcBasics.h"
#include "core/TextPool.h"

// A move into a location that fails this test opens no span, though add() still takes its quantity
// back from the source.
bool IsChargedLocation(StockLocation at)
{
    if (at.isNone())
        return false;
    return !(at.site() == 2 && (at.client() == 2 || at.client() == 7));
}

size_t FeeSpanBuilder::LocationHash::operator()(const StockLocation& at) const noexcept
{
    // The qint64 factor makes the product 64 bits wide and keeps swapped pairs apart: site 1,
    // client 2 gives 1000001, while site 2, client 1 gives 2000007.
    return std::hash<qint64>()(at.site() * qint64(1000003) ^ at.client());
}

// Ends the current goods: hands its spans to the sink when there is one, else appends them to
// m_done, then empties the state for the next goods. The sink is not called for goods without
// spans, and the vector it gets is cleared right after the call.
void FeeSpanBuilder::flushGoods()
{
    putInOrder();
    if (m_sink) {
        if (!m_spans.empty())
            m_sink(m_spans);
    } else {
        for (FeeSpan& span : m_spans)
            m_done.push_back(std::move(span));
    }
    clearGoods();
}

void FeeSpanBuilder::clearGoods()
{
    m_spans.clear();
    m_next.clear();
    m_previous.clear();
    m_first = m_last = kNone;
    m_free.clear();
    m_inOrder = true;
    m_queueOf.clear();
    m_queues.clear();
    m_closing.clear();
    m_resumedClosed = false;
}

void FeeSpanBuilder::add(const FeeMove& move, const QString& className)
{
    // Queues are dropped with the flush, so goods that came back after another's moves would find
    // none of their earlier open spans.
    if (move.prod_code != m_goods) {
        flushGoods();
        m_goods = move.prod_code;
    }
    const bool arrivalOnly = move.kind == FeeMove::StockIn;
    const QString date = m_texts->text(move.dateIn);
    if (!arrivalOnly) {
        // Take the sent quantity back from the source, oldest open span first.
        const double q = move.out;
        const auto queue = m_queueOf.find(StockLocation(SiteCode(move.out_site), ClientCode(move.out_client)));
        const bool closed = q > 0 && queue != m_queueOf.end() && takeBack(m_queues[queue->second], date, q);
        // Spans closed before the kept period earn nothing more: let them go. Those closed by earlier
        // moves are gone already, so only a move dated before the period can have any to let go.
        if (closed && !date.isEmpty() && date < m_keepFrom)
            letGoClosed();
    }

    const StockLocation destination(SiteCode(move.in_site), ClientCode(move.in_client));
    // Tested only after the take-back, since goods sent to an uncharged place must still close
    // their span at the source. Queueing the new span last also keeps a move from taking back its
    // own quantity.
    if (!IsChargedLocation(destination))
        return;
    FeeSpan span;
    span.pmove_code = move.pmove_code;
    span.prod_code = move.prod_code;
    span.prod_classname = className;
    span.at = destination;
    span.quantity = arrivalOnly ? move.in : move.out;
    span.pmove_price_md = m_texts->text(move.priceMd);
    span.pmove_price_month = move.month;
    span.pmove_price_day = move.day;
    span.start = date;
    span.pmove_date_end = m_texts->text(move.dateEnd);
    const quint32 slot = place(std::move(span), m_last);
    queueAt(destination).spans.push_back(slot);
}

// Closes up to q of the queue's open spans on the date and tells whether it reached one. Slots to
// let go are only collected in m_closing; add() then has letGoClosed() free them.
bool FeeSpanBuilder::takeBack(Queue& queue, const QString& date, double q)
{
    // A span closed on an empty date stays open (its return date is the empty one), and so does its
    // place in the queue; one closed before the kept period is let go with the move.
    const bool closes = !date.isEmpty();
    const bool lets = closes && date < m_keepFrom;
    bool took = false;
    for (size_t k = queue.head; k < queue.spans.size() && q > 0; ++k) {
        const quint32 slot = queue.spans[k];
        // kGone is no index, so it is tested before m_spans is read. A span starting after the
        // move cannot supply it; with an empty date only spans with an empty start pass, as any
        // other text is greater.
        if (slot == kGone || m_spans[slot].start > date)
            continue;
        took = true;
        FeeSpan& span = m_spans[slot];
        // With open spans of 3 and 5 and q = 4, the first closes whole and leaves q = 1; the
        // second splits into a closed 1 and an open 4. Any q left at the queue's end is dropped.
        if (span.quantity <= q) {
            q -= span.quantity;
            span.returned = date;
            if (closes) {
                queue.spans[k] = kGone;
                ++queue.gone;
            }
        } else {
            FeeSpan rest = span;
            rest.quantity = span.quantity - q;
            span.quantity = q;
            span.returned = date;
            q = 0;
            // place() may reallocate m_spans and leave the reference span dangling, so every write
            // to it comes before this call.
            const quint32 restSlot = place(std::move(rest), slot);
            if (closes)
                queue.spans[k] = restSlot;
            else
                queue.spans.insert(queue.spans.begin() + qsizetype(k) + 1, restSlot);
        }
        if (lets)
            m_closing.push_back(slot);
    }
    // gone counts only the dead entries from head on, so each one that head passes leaves that
    // count.
    while (queue.head < queue.spans.size() && queue.spans[queue.head] == kGone) {
        ++queue.head;
        --queue.gone;
    }
    // Entries gone before the head count too: drop them all once they outnumber the open spans.
    const size_t open = queue.spans.size() - queue.head - queue.gone;
    if (queue.head + queue.gone > open) {
        std::erase(queue.spans, kGone);
        queue.head = queue.gone = 0;
    }
    return took;
}

void FeeSpanBuilder::letGoClosed()
{
    if (m_resumedClosed) {
        // Spans resumed closed before the kept period go with the first that a move closes.
        m_resumedClosed = false;
        // The walk below also reaches the slots noted in m_closing; keeping them would free the
        // same slot twice.
        m_closing.clear();
        for (quint32 slot = m_first; slot != kNone;) {
            const quint32 next = m_next[slot];
            if (!m_spans[slot].returned.isEmpty() && m_spans[slot].returned < m_keepFrom)
                letGo(slot);
            slot = next;
        }
        return;
    }
    for (quint32 slot : m_closing)
        letGo(slot);
    m_closing.clear();
}

// Stores the span in a free slot, or a new one, and links it behind the slot "after"; kNone puts
// it first. Slot numbers stay stable until putInOrder(), which is what lets the queues refer to
// spans by slot.
quint32 FeeSpanBuilder::place(FeeSpan&& span, quint32 after)
{
    quint32 slot;
    if (m_free.empty()) {
        slot = quint32(m_spans.size());
        m_spans.push_back(std::move(span));
        m_next.push_back(kNone);
        m_previous.push_back(kNone);
    } else {
        slot = m_free.back();
        m_free.pop_back();
        m_spans[slot] = std::move(span);
    }
    const quint32 next = after == kNone ? m_first : m_next[after];
    m_previous[slot] = after;
    m_next[slot] = next;
    (after == kNone ? m_first : m_next[after]) = slot;
    (next == kNone ? m_last : m_previous[next]) = slot;
    // Storage order equals list order only while each new span is last in both; a split in the
    // middle or a reused slot ends that.
    m_inOrder = m_inOrder && next == kNone && slot + 1 == m_spans.size();
    return slot;
}

void FeeSpanBuilder::letGo(quint32 slot)
{
    const quint32 previous = m_previous[slot];
    const quint32 next = m_next[slot];
    (previous == kNone ? m_first : m_next[previous]) = next;
    (next == kNone ? m_last : m_previous[next]) = previous;
    // Releases the texts the span held while its slot waits for reuse.
    m_spans[slot] = FeeSpan();
    m_free.push_back(slot);
    m_inOrder = false;
}

FeeSpanBuilder::Queue& FeeSpanBuilder::queueAt(const StockLocation& at)
{
    const auto [entry, added] = m_queueOf.try_emplace(at, quint32(m_queues.size()));
    if (added)
        m_queues.emplace_back();
    return m_queues[entry->second];
}

// Rearranges m_spans into list order without the free slots and renumbers the queues to match.
// Slot numbers taken before this call are no longer valid after it.
void FeeSpanBuilder::putInOrder()
{
    if (m_inOrder)
        return;
    // The new place of each: the spans in their order first, then the free places.
    std::vector<quint32> to(m_spans.size());
    quint32 n = 0;
    for (quint32 slot = m_first; slot != kNone; slot = m_next[slot])
        to[slot] = n++;
    const quint32 kept = n;
    for (quint32 slot : m_free)
        to[slot] = n++;
    for (Queue& queue : m_queues) {
        // Dead entries go first, because kGone would index outside the renumbering table.
        std::erase(queue.spans, kGone);
        queue.head = queue.gone = 0;
        for (quint32& slot : queue.spans)
            slot = to[slot];
    }
    // Follows the permutation in place: each swap brings one span to its final position. For the
    // list order 0, 2, 1 the table is {0, 2, 1}, and one swap of slots 1 and 2 settles it.
    for (quint32 i = 0; i < quint32(m_spans.size()); ++i) {
        while (to[i] != i) {
            const quint32 j = to[i];
            std::swap(m_spans[i], m_spans[j]);
            std::swap(to[i], to[j]);
        }
    }
    m_spans.resize(kept);
    m_free.clear();
    indexInOrder();
}

void FeeSpanBuilder::indexInOrder()
{
    const auto n = quint32(m_spans.size());
    m_next.resize(n);
    m_previous.resize(n);
    for (quint32 i = 0; i < n; ++i) {
        m_next[i] = i + 1 < n ? i + 1 : kNone;
        m_previous[i] = i > 0 ? i - 1 : kNone;
    }
    m_first = n > 0 ? 0 : kNone;
    m_last = n > 0 ? n - 1 : kNone;
    m_inOrder = true;
}

// Continues goods from spans kept earlier, which must already be in their order because they are
// indexed as they stand. Setting m_goods lets the next move of the same goods join them instead of
// flushing them.
void FeeSpanBuilder::resume(qint64 prodCode, std::vector<FeeSpan> openSpans)
{
    flushGoods();
    m_goods = prodCode;
    m_spans = std::move(openSpans);
    indexInOrder();
    for (quint32 slot = 0; slot < quint32(m_spans.size()); ++slot) {
        const FeeSpan& span = m_spans[slot];
        // Only open spans are queued, so a closed one cannot be taken back again.
        if (span.returned.isEmpty())
            queueAt(span.at).spans.push_back(slot);
        else
            m_resumedClosed = m_resumedClosed || span.returned < m_keepFrom;
    }
}

const std::vector<FeeSpan>& FeeSpanBuilder::current()
{
    putInOrder();
    return m_spans;
}

// Walks the links instead of the vector, so it gets the right order without rearranging anything
// and passes over free slots.
std::vector<FeeSpan> FeeSpanBuilder::openSpans() const
{
    std::vector<FeeSpan> open;
    for (quint32 slot = m_first; slot != kNone; slot = m_next[slot])
        if (m_spans[slot].returned.isEmpty())
            open.push_back(m_spans[slot]);
    return open;
}

std::vector<FeeSpan> FeeSpanBuilder::finish()
{
    // The last goods have no following move to flush them. With a sink set, the spans go there and
    // m_done gains nothing.
    flushGoods();
    return std::move(m_done);
}

std::vector<FeeSpan> BuildFeeSpans(const QStringList& classNames, const QString& keepFrom, const QString& endDate)
{
    FeeSpanBuilder builder(keepFrom);
    TextPool classes;
    FeeMoveRepo::forEachMove(classNames, endDate,
                             [&](const FeeMove& move, QByteArrayView className) { builder.add(move, classes.text(className)); });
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
    // Adjacent months give 0; the lower bound catches two days of one month, which would give -1.
    return std::max(0, (end.year * 12 + end.month) - (start.year * 12 + start.month) - 1);
}

/// Days from a day to the end of its month, both counted.
qint64 daysToMonthEnd(const Day& d)
{
    return daysInMonth(d.year, d.month) - d.day + 1;
}

// A calendar month counts when at least 5 of its days are used. January 28 to March 5 gives 2:
// January has only 4 days, February lies between, and March reaches its 5th.
int feeMonths(const Day& start, const Day& end)
{
    if (!start.valid || !end.valid || end.number < start.number)
        return 0;
    if (sameMonth(start, end))
        return end.number - start.number + 1 >= 5 ? 1 : 0;
    return (daysToMonthEnd(start) >= 5 ? 1 : 0) + monthsBetween(start, end) + (end.day >= 5 ? 1 : 0);
}

// Across months each counts at most 30 days, and those in between exactly 30: January 20 to March
// 10 gives 12 + 30 + 10 = 52. Within a single month the real days count, so January 1 to 31 gives
// 31.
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

// A basis that is empty or "미적용" costs 0, while an unknown one gives nullopt, so the caller can
// tell no fee from no rule.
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
    // Text order is date order for "yyyy-mm-dd". In March 2024, a span started on 2024-02-10,
    // returned on 2024-03-20 and with fee end 2024-03-15 runs from March 1 to 15, so 15 days.
    if (*feeEnd < *end)
        end = feeEnd;
    if (*start < periodStart)
        start = &periodStart;
    if (periodEnd < *end)
        end = &periodEnd;
    // A span wholly outside the period now has its end before its start, and a text that is no
    // date reads as not valid; both count 0 and so cost 0.
    if (monthly)
        return span.pmove_price_month * feeMonths(dayOf(*start), dayOf(*end)) * span.quantity;
    return span.pmove_price_day * feeDays(dayOf(*start), dayOf(*end)) * span.quantity;
}
