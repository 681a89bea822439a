#include "calc/rules/FeeState.h"

#include "calc/repo/FeeMoveRepo.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/CalcBasics.h"
#include "core/ByteCodec.h"
#include "core/TextPool.h"
#include "db/BuiltInRows.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/// The first byte of every packed state; another form gets another mark.
constexpr quint8 kForm = 1;
constexpr quint8 kMovedBefore = 0x1;

}  // namespace

QByteArray FeeState::pack() const
{
    // The texts of the state, each once, by position; each span's four positions in the order written.
    TextPool texts;
    std::vector<quint32> ids;
    ids.reserve(openSpans.size() * 4);
    for (const FeeSpan& span : openSpans) {
        for (const QString* text : {&span.pmove_price_md, &span.start, &span.returned, &span.pmove_date_end})
            ids.push_back(texts.id(text->toUtf8()));
    }
    ByteWriter out;
    out.byte(kForm);
    out.byte(movedBefore ? kMovedBefore : 0);
    out.varint(quint64(texts.utf8().size()));
    for (const QByteArray& t : texts.utf8())
        out.text(t);
    out.varint(quint64(openSpans.size()));
    const quint32* id = ids.data();
    for (const FeeSpan& span : openSpans) {
        out.integer(span.pmove_code);
        out.integer(span.at.site());
        out.integer(span.at.client());
        out.number(span.quantity);
        out.varint(id[0]);
        out.number(span.pmove_price_month);
        out.number(span.pmove_price_day);
        out.varint(id[1]);
        out.varint(id[2]);
        out.varint(id[3]);
        id += 4;
    }
    return out.take();
}

namespace {

/// The most spans of kept states unpacked at once, waiting for the read of their movements.
constexpr size_t kSpansCheckedAtOnce = 16384;

/// The fewest bytes a packed span takes: three integers, a text position, three numbers and three
/// more text positions, each number with its form byte.
constexpr quint64 kLeastSpanBytes = 13;
/// Numbers a pass can give exactly: their size stays below 2^53.
bool saneNumber(double v)
{
    return std::isfinite(v) && std::fabs(v) < ByteCodec::kLargestWhole;
}

/// A text "yyyy-mm-dd" of a valid day.
bool isDate(const QString& text)
{
    return Calc::DateOf(text).isValid();
}

/// The text of UTF-8 bytes, nullopt when they are no UTF-8.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

bool saneSpan(const FeeSpan& span, const QString& date)
{
    return span.pmove_code != BuiltInRows::kKey && IsChargedLocation(span.at) && saneNumber(span.quantity) && span.quantity >= 0
           && saneNumber(span.pmove_price_month) && saneNumber(span.pmove_price_day) && span.returned.isEmpty()
           && (span.start.isEmpty() || isDate(span.start)) && span.start < date
           && (span.pmove_date_end.isEmpty() || isDate(span.pmove_date_end));
}

/// Whether spans are in the order a pass opens them, each of a movement of its own: starts never
/// descending, and no movement twice among the spans of one start (spans of different starts come from
/// different movements, whose dates differ).
bool openedInOrder(const std::vector<FeeSpan>& spans)
{
    std::vector<qint64> codes;
    for (size_t from = 0; from < spans.size();) {
        size_t to = from + 1;
        while (to < spans.size() && spans[to].start == spans[from].start)
            ++to;
        if (to < spans.size() && spans[to].start < spans[from].start)
            return false;
        codes.clear();
        for (size_t i = from; i < to; ++i)
            codes.push_back(spans[i].pmove_code);
        std::sort(codes.begin(), codes.end());
        if (std::adjacent_find(codes.begin(), codes.end()) != codes.end())
            return false;
        from = to;
    }
    return true;
}

}  // namespace

std::optional<FeeState> FeeState::unpack(QByteArrayView bytes, qint64 prodCode, const QString& className, const QString& date,
                                         quint64 mostSpans)
{
    ByteReader in(bytes);
    if (in.byte() != kForm)
        return std::nullopt;
    FeeState state;
    const quint8 flags = in.byte();
    if (flags & ~kMovedBefore)
        return std::nullopt;
    state.movedBefore = flags & kMovedBefore;
    // Every count is checked before anything is made for it: each text takes a byte at least, each span
    // kLeastSpanBytes, and a state holds each text of its spans once, four at the most per span. The
    // texts are first stepped over, unread, to reach the count of the spans. Room grows only with what
    // was read: a count never makes room by itself.
    const quint64 textCount = in.varint();
    if (!in.ok() || textCount > in.left())
        return std::nullopt;
    ByteReader ahead = in;
    for (quint64 i = 0; i < textCount && ahead.ok(); ++i)
        ahead.text();
    const quint64 spanCount = ahead.varint();
    if (!ahead.ok() || spanCount > ahead.left() / kLeastSpanBytes || spanCount > mostSpans || textCount > 4 * spanCount)
        return std::nullopt;
    if (spanCount > 0 && !state.movedBefore)
        return std::nullopt;
    constexpr quint64 kRoomAhead = 64;
    std::vector<QString> texts;
    texts.reserve(size_t(std::min(textCount, kRoomAhead)));
    for (quint64 i = 0; i < textCount && in.ok(); ++i) {
        std::optional<QString> text = utf8Text(in.text());
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    in.varint();
    state.openSpans.reserve(size_t(std::min(spanCount, kRoomAhead)));
    for (quint64 i = 0; i < spanCount && in.ok(); ++i) {
        FeeSpan span;
        span.prod_code = prodCode;
        span.prod_classname = className;
        span.pmove_code = in.integer();
        const qint64 site = in.integer();
        const qint64 client = in.integer();
        span.at = StockLocation(SiteCode(site), ClientCode(client));
        span.quantity = in.number();
        const quint64 md = in.varint();
        span.pmove_price_month = in.number();
        span.pmove_price_day = in.number();
        const quint64 start = in.varint();
        const quint64 returned = in.varint();
        const quint64 dateEnd = in.varint();
        for (quint64 id : {md, start, returned, dateEnd})
            if (id >= texts.size())
                return std::nullopt;
        span.pmove_price_md = texts[size_t(md)];
        span.start = texts[size_t(start)];
        span.returned = texts[size_t(returned)];
        span.pmove_date_end = texts[size_t(dateEnd)];
        if (!in.ok() || !saneSpan(span, date))
            return std::nullopt;
        state.openSpans.push_back(std::move(span));
    }
    if (!in.ok() || !in.atEnd() || !openedInOrder(state.openSpans))
        return std::nullopt;
    return state;
}

namespace {

/// A span of a kept state waiting to be checked: the movement it names, the state (its position among
/// those read) and the span.
struct NamedMove {
    qint64 key;
    size_t state;
    const FeeSpan* span;
};

/// Whether an opening movement of the ledger is the one that opened a span of goods `code`: of that
/// goods, on the span's date, at its place, having brought no less than the span holds.
bool opened(const FeeMoveRepo::OpeningMove& m, qint64 code, const FeeSpan& span)
{
    return m.prod_code == code && span.quantity <= m.brought
           && span.at == StockLocation(SiteCode(m.in_site), ClientCode(m.in_client))
           && QAnyStringView(span.start) == QAnyStringView(QUtf8StringView(m.pmove_date_in));
}

}  // namespace

void ReadKeptStates(DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates,
                    const std::function<void(qint64 code, const QString& date, QByteArrayView bytes, quint64 mostSpans)>& each,
                    KeptStateTrust trust)
{
    struct Kept {
        qint64 code;
        QString date;
        qint64 size;
        QByteArray bytes;
        quint64 mostSpans = FeeState::kAnySpans;
        std::optional<FeeState> state = std::nullopt;
    };
    std::vector<Kept> kept;
    FeeStateRepo::states(connection, firstCode, lastCode, dates, kFewStateBytes,
                         [&kept](qint64 code, const QString& date, qint64 size, QByteArrayView bytes) {
                             kept.push_back({code, date, size, bytes.toByteArray()});
                         });
    // Every state, small or large, is checked against the movements its spans name: a state the ledger
    // does not bear out reads as none, and is counted from the ledger. No two spans of a state name one
    // movement (unpack takes no two of one date, and a span's date must be its movement's), so a state
    // borne out holds no more spans than its goods has stock-ins and voucher items before its date, and
    // no span more than its movement brought. The movements are read in one walk over the waiting
    // states' goods in the goods index, once their spans are many (so that the states waiting unpacked
    // stay a few megabytes) and at the end.
    size_t handed = 0;
    size_t waitingSpans = 0;
    const auto checkWaiting = [&](size_t end) {
        // The spans waiting by the movement each names, and how many of each state's the walk over the
        // goods' opening movements finds opened as they stand.
        std::vector<NamedMove> named;
        named.reserve(waitingSpans);
        QString latest;
        for (size_t i = handed; i < end; ++i) {
            if (!kept[i].state)
                continue;
            latest = std::max(latest, kept[i].date);
            for (const FeeSpan& span : kept[i].state->openSpans)
                named.push_back({span.pmove_code, i, &span});
        }
        const auto byKey = [](const NamedMove& x, const NamedMove& y) { return x.key < y.key; };
        std::sort(named.begin(), named.end(), byKey);
        const size_t first = handed;
        std::vector<size_t> found(end - first, 0);
        if (!named.empty())
            FeeMoveRepo::openingMoves(
                connection, kept[handed].code, kept[end - 1].code, latest, [&](const FeeMoveRepo::OpeningMove& m) {
                    const auto [from, to] =
                        std::equal_range(named.begin(), named.end(), NamedMove{m.pmove_code, 0, nullptr}, byKey);
                    for (auto n = from; n != to; ++n)
                        if (opened(m, kept[n->state].code, *n->span))
                            ++found[n->state - first];
                });
        for (; handed < end; ++handed) {
            Kept& k = kept[handed];
            if (trust == KeptStateTrust::BorneOut && (!k.state || found[handed - first] != k.state->openSpans.size()))
                k.bytes.clear();
            k.state.reset();
            each(k.code, k.date, k.bytes, k.mostSpans);
            k.bytes = QByteArray();
        }
        waitingSpans = 0;
    };
    for (size_t i = 0; i < kept.size(); ++i) {
        Kept& k = kept[i];
        if (k.size > kFewStateBytes) {
            // Read only when its size is within what its goods can have open; checked again on the bytes
            // read, which another PC may have replaced meanwhile.
            const qint64 moves = FeeMoveRepo::openingMovesBefore(connection, k.code, k.date);
            const auto within = [moves](qint64 size) { return size <= kStateHeadBytes + moves * kMostSpanBytes; };
            if (within(k.size))
                k.bytes = FeeStateRepo::stateBytes(connection, k.code, k.date);
            if (!within(k.bytes.size()))
                k.bytes.clear();
            k.mostSpans = quint64(moves);
        }
        if (trust == KeptStateTrust::BorneOut)
            k.state = FeeState::unpack(k.bytes, k.code, QString(), k.date, k.mostSpans);
        waitingSpans += k.state ? k.state->openSpans.size() : 0;
        if (waitingSpans >= kSpansCheckedAtOnce)
            checkWaiting(i + 1);
    }
    checkWaiting(kept.size());
}

std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates)
{
    std::vector<FeeState> states;
    if (dates.empty())
        return states;
    FeeMoveRepo::PackedReader reader;
    reader.ofGoods(prodCode, dates.back());
    PackedFeeMoves& packed = reader.moves();
    packed.sortForSpans();
    FeeSpanBuilder builder(dates.front(), [](std::vector<FeeSpan>&) {});
    builder.resume(prodCode, {});
    FeeMove move;
    size_t next = 0;
    for (const QString& date : dates) {
        const QByteArray before = date.toUtf8();
        for (; next < packed.moves.size() && packed.utf8[packed.moves[next].dateIn] < before; ++next) {
            packed.fill(packed.moves[next], move);
            builder.add(move);
        }
        states.push_back({builder.openSpans(), next > 0});
    }
    return states;
}
