#include "calc/rules/SharedFeeSpans.h"

#include <algorithm>
#include <numeric>

#include "calc/repo/FeeMoveRepo.h"
#include "movements/rows/MovementKind.h"

bool SharedFeeSpans::covers(const QStringList& classNames) const
{
    if (m_classNames.isEmpty())
        return true;
    if (classNames.isEmpty())
        return false;
    return std::all_of(classNames.begin(), classNames.end(), [this](const QString& c) { return m_classNames.contains(c); });
}

int SharedFeeSpans::subscribe(const QStringList& classNames, const QString& keepFrom, const QString& endDate, Visitor visit)
{
    if (m_done || !covers(classNames))
        return -1;
    m_subscribers.emplace(m_next, Subscriber{classNames, keepFrom, endDate, std::move(visit)});
    return m_next++;
}

void SharedFeeSpans::unsubscribe(int id)
{
    m_subscribers.erase(id);
}

namespace {

/// The spans of one end date: one builder, kept from the earliest date any of its subscribers keeps
/// from, and the subscribers it feeds.
struct EndGroup {
    QString endDate;
    QByteArray endUtf8;
    QString keepFrom;
    std::vector<int> subscribers;
};

}  // namespace

void SharedFeeSpans::run()
{
    if (m_done) {
        if (m_failure)
            throw *m_failure;
        return;
    }
    m_done = true;
    if (m_subscribers.empty())
        return;

    std::vector<EndGroup> groups;
    for (const auto& [id, s] : m_subscribers) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const EndGroup& e) { return e.endDate == s.endDate; });
        if (g == groups.end()) {
            groups.push_back({s.endDate, s.endDate.toUtf8(), s.keepFrom, {}});
            g = groups.end() - 1;
        }
        g->keepFrom = std::min(g->keepFrom, s.keepFrom);
        g->subscribers.push_back(id);
    }
    // The engine compares texts by their UTF-8 bytes: so do the end dates here.
    const auto last = std::max_element(groups.begin(), groups.end(),
                                       [](const EndGroup& a, const EndGroup& b) { return a.endUtf8 < b.endUtf8; });
    ++m_reads;
    PackedFeeMoves packed;
    try {
        packed = FeeMoveRepo::readPacked(m_classNames, last->endDate);
    } catch (const AppError& failure) {
        m_failure = failure;
        throw;
    }

    // Each text's place in byte order, and the end groups that take moves of that date.
    const size_t textCount = packed.texts.size();
    std::vector<quint32> byBytes(textCount);
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [&](quint32 a, quint32 b) { return packed.utf8[a] < packed.utf8[b]; });
    std::vector<quint32> rank(textCount);
    for (size_t i = 0; i < textCount; ++i)
        rank[byBytes[i]] = quint32(i);
    std::vector<std::vector<size_t>> groupsOfText(textCount);
    for (size_t t = 0; t < textCount; ++t)
        for (size_t g = 0; g < groups.size(); ++g)
            if (packed.utf8[t] <= groups[g].endUtf8)
                groupsOfText[t].push_back(g);

    // The order the spans are built in: goods, date, stock-ins before voucher items before stock-outs, key.
    auto& moves = packed.moves;
    std::sort(moves.begin(), moves.end(), [&rank](const PackedFeeMoves::Move& a, const PackedFeeMoves::Move& b) {
        if (a.prod_code != b.prod_code)
            return a.prod_code < b.prod_code;
        if (a.dateIn != b.dateIn)
            return rank[a.dateIn] < rank[b.dateIn];
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.pmove_code < b.pmove_code;
    });

    // One builder serves every end date. The moves of one goods come in date order, so an end group
    // takes a leading run of them; when a goods' moves pass a group's end, the builder's spans are the
    // spans that group's own builder would hold at its end, and the group takes them there. The builder
    // keeps from the earliest keep date of all: the spans it keeps besides a group's own are spans closed
    // before that group's keep date, which no subscriber of the group takes.
    QString keepFrom = groups.front().keepFrom;
    for (const EndGroup& g : groups)
        keepFrom = std::min(keepFrom, g.keepFrom);
    FeeSpanBuilder builder(keepFrom, [](std::vector<FeeSpan>&) {});
    // A subscriber gets the spans of its classes that its own keep date would have kept.
    const auto hand = [this, &groups](size_t group, const std::vector<FeeSpan>& spans) {
        if (spans.empty())
            return;
        const bool classless = m_classless.contains(spans.front().prod_code);
        for (int id : groups[group].subscribers) {
            const Subscriber& s = m_subscribers.at(id);
            if (!s.classNames.isEmpty() && (classless || !s.classNames.contains(spans.front().prod_classname)))
                continue;
            for (const FeeSpan& span : spans)
                if (span.returned.isEmpty() || !(span.returned < s.keepFrom))
                    s.visit(span);
        }
    };
    // The groups that took moves of the current goods and have not had its spans yet.
    std::vector<char> pending(groups.size(), 0);
    const auto handPending = [&](const std::vector<size_t>* stillTaking) {
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!pending[g] || (stillTaking && std::find(stillTaking->begin(), stillTaking->end(), g) != stillTaking->end()))
                continue;
            pending[g] = 0;
            hand(g, builder.current());
        }
    };

    using namespace MovementKind;
    const QString kinds[] = {kIn, kVoucher, kOut};
    FeeMove move;
    qint64 goods = -1;
    bool started = false;
    // The texts of the previous move: a text is set again only when it changes.
    constexpr quint32 kNone = ~quint32(0);
    quint32 className = kNone, kind = kNone, priceMd = kNone, dateIn = kNone, dateEnd = kNone;
    for (const PackedFeeMoves::Move& m : moves) {
        if (m.classNull)
            m_classless.insert(m.prod_code);
        const std::vector<size_t>& takers = groupsOfText[m.dateIn];
        if (takers.empty())
            continue;
        if (!started || m.prod_code != goods) {
            handPending(nullptr);
            goods = m.prod_code;
            started = true;
        } else {
            handPending(&takers);
        }
        for (size_t g : takers)
            pending[g] = 1;
        move.pmove_code = m.pmove_code;
        move.prod_code = m.prod_code;
        if (m.className != className)
            move.prod_classname = packed.texts[className = m.className];
        const quint32 k = std::min<quint32>(m.kind, 2);
        if (k != kind)
            move.pmove_check = kinds[kind = k];
        move.out_site = m.out_site;
        move.out_client = m.out_client;
        move.in_site = m.in_site;
        move.in_client = m.in_client;
        move.outCount = m.out;
        move.outQuality = 0;
        move.inCount = m.in;
        move.inQuality = 0;
        if (m.priceMd != priceMd)
            move.pmove_price_md = packed.texts[priceMd = m.priceMd];
        move.pmove_price_month = m.pmove_price_month;
        move.pmove_price_day = m.pmove_price_day;
        if (m.dateIn != dateIn)
            move.pmove_date_in = packed.texts[dateIn = m.dateIn];
        if (m.dateEnd != dateEnd)
            move.pmove_date_end = packed.texts[dateEnd = m.dateEnd];
        builder.add(move);
    }
    handPending(nullptr);
    m_subscribers.clear();
}
