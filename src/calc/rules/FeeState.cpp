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

void ReadKeptStates(DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates,
                    const std::function<void(const KeptFeeState& state)>& each, KeptStateTrust trust, const LedgerDigestOf& known,
                    UnknownLedger unknown)
{
    struct Kept {
        qint64 code;
        QString date;
        qint64 size;
        QByteArray bytes;
        QByteArray tag;
        quint64 mostSpans = FeeState::kAnySpans;
        FeeDigest ledger;
    };
    std::vector<Kept> kept;
    FeeStateRepo::states(connection, firstCode, lastCode, dates, kFewStateBytes,
                         [&kept](qint64 code, const QString& date, qint64 size, QByteArrayView bytes, QByteArrayView tag) {
                             kept.push_back({code, date, size, bytes.toByteArray(), tag.toByteArray(), FeeState::kAnySpans, {}});
                         });
    for (Kept& k : kept) {
        if (k.size <= kFewStateBytes || (trust == KeptStateTrust::Tagged && k.tag.isEmpty()))
            continue;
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
    if (trust == KeptStateTrust::Tagged) {
        // The states whose goods' moves before their dates are read here.
        std::vector<char> toRead(kept.size(), 0);
        for (size_t i = 0; i < kept.size(); ++i) {
            Kept& k = kept[i];
            if (k.tag.isEmpty())
                continue;
            const std::optional<FeeDigest> ledger = known ? known(k.code, k.date) : std::nullopt;
            if (ledger)
                k.ledger = *ledger;
            else if (known && unknown == UnknownLedger::Distrusted)
                k.tag.clear();
            else
                toRead[i] = 1;
        }
        // Their moves before the latest of their dates, in one walk over the goods index: each counts in
        // the digest of every such state of its goods dated after it.
        QString latest;
        qint64 firstCode = 0;
        qint64 lastCode = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (!toRead[i])
                continue;
            if (latest.isEmpty())
                firstCode = kept[i].code;
            lastCode = kept[i].code;
            latest = std::max(latest, kept[i].date);
        }
        if (!latest.isEmpty()) {
            std::vector<QByteArray> stateDates(kept.size());
            for (size_t i = 0; i < kept.size(); ++i)
                stateDates[i] = kept[i].date.toUtf8();
            FeeMoveRepo::PackedReader reader(connection);
            size_t from = 0;
            size_t to = 0;
            reader.takeFirst([&](const FeeMove& move) {
                const qint64 code = move.prod_code;
                // The states are in the order of their goods' codes, as the moves come mostly.
                if (from == to || kept[from].code != code) {
                    const auto byCode = [](const Kept& k, qint64 c) { return k.code < c; };
                    from = size_t(std::lower_bound(kept.begin(), kept.end(), code, byCode) - kept.begin());
                    for (to = from; to < kept.size() && kept[to].code == code;)
                        ++to;
                }
                std::optional<FeeDigest> digest;
                for (size_t i = from; i < to; ++i) {
                    if (toRead[i] && move.dateIn < QByteArrayView(stateDates[i])) {
                        if (!digest)
                            digest = MoveDigest(move);
                        kept[i].ledger += *digest;
                    }
                }
                return true;
            });
            reader.ofGoodsBefore(firstCode, lastCode, latest);
        }
    }
    for (Kept& k : kept) {
        KeptFeeState state{k.code, k.date, k.bytes, k.mostSpans, k.tag, k.ledger};
        if (trust == KeptStateTrust::Tagged) {
            const std::optional<FeeDigest> tag = FeeDigest::fromBytes(k.tag);
            if (!tag || *tag != StateTag(k.code, k.date.toUtf8(), k.ledger, k.bytes))
                state.bytes = QByteArrayView();
            state.tag = QByteArrayView();
        }
        each(state);
        k.bytes = QByteArray();
    }
}

std::vector<FeeState> CountFeeStates(qint64 prodCode, const std::vector<QString>& dates, std::vector<FeeDigest>* ledgers)
{
    std::vector<FeeState> states;
    if (ledgers)
        ledgers->clear();
    if (dates.empty())
        return states;
    FeeMoveRepo::PackedReader reader;
    reader.ofGoods(prodCode, dates.back());
    FeeMoveList& moves = reader.moves();
    moves.sortForSpans();
    FeeSpanBuilder builder(dates.front(), [](std::vector<FeeSpan>&) {});
    builder.resume(prodCode, {});
    FeeDigest ledger;
    size_t next = 0;
    for (const QString& date : dates) {
        const QByteArray before = date.toUtf8();
        for (; next < moves.size() && moves.dateIn(next) < QByteArrayView(before); ++next) {
            const FeeMove move = moves.at(next);
            // A state's spans take their goods' class when it is unpacked.
            builder.add(move, QString());
            if (ledgers)
                ledger += MoveDigest(move);
        }
        states.push_back({builder.openSpans(), next > 0});
        if (ledgers)
            ledgers->push_back(ledger);
    }
    return states;
}

std::vector<FeeStateRepo::KeptState> CountKeptStates(qint64 prodCode, const std::vector<QString>& dates)
{
    std::vector<FeeDigest> ledgers;
    const std::vector<FeeState> counted = CountFeeStates(prodCode, dates, &ledgers);
    std::vector<FeeStateRepo::KeptState> kept;
    kept.reserve(dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
        QByteArray bytes = counted[i].pack();
        const QByteArray tag = StateTag(prodCode, dates[i].toUtf8(), ledgers[i], bytes).bytes();
        kept.push_back({prodCode, dates[i], std::move(bytes), tag});
    }
    return kept;
}
