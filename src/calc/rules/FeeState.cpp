#include "calc/rules/FeeState.h"

#include "calc/repo/FeeMoveRepo.h"
#include "core/TextPool.h"

#include <cmath>
#include <cstring>

namespace {

/// The first byte of every packed state; another form gets another mark.
constexpr quint8 kForm = 1;
constexpr quint8 kMovedBefore = 0x1;
/// A number kept as a whole number (a varint), or as its eight bytes.
constexpr quint8 kWhole = 0;
constexpr quint8 kBits = 1;

class Writer {
public:
    void byte(quint8 b) { m_out.append(char(b)); }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            byte(quint8(v | 0x80));
            v >>= 7;
        }
        byte(quint8(v));
    }
    void integer(qint64 v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void number(double v)
    {
        // Whole numbers of up to 53 bits (not -0) as varints; everything else bit for bit.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= 9007199254740992.0 && !(v == 0 && std::signbit(v))) {
            byte(kWhole);
            integer(qint64(v));
            return;
        }
        byte(kBits);
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            byte(quint8(bits >> (8 * i)));
    }
    void text(const QByteArray& utf8)
    {
        varint(quint64(utf8.size()));
        m_out.append(utf8);
    }
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

class Reader {
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_in.size(); }
    quint8 byte()
    {
        if (m_at >= m_in.size()) {
            m_ok = false;
            return 0;
        }
        return quint8(m_in[m_at++]);
    }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        m_ok = false;
        return 0;
    }
    qint64 integer()
    {
        const quint64 v = varint();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    double number()
    {
        const quint8 form = byte();
        if (form == kWhole)
            return double(integer());
        if (form != kBits) {
            m_ok = false;
            return 0;
        }
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(byte()) << (8 * i);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArrayView text()
    {
        const quint64 size = varint();
        if (!m_ok || size > quint64(m_in.size() - m_at)) {
            m_ok = false;
            return {};
        }
        const QByteArrayView t = m_in.sliced(m_at, qsizetype(size));
        m_at += qsizetype(size);
        return t;
    }

private:
    QByteArrayView m_in;
    qsizetype m_at = 0;
    bool m_ok = true;
};

}  // namespace

QByteArray FeeState::pack() const
{
    // The texts of the state, each once, by position.
    TextPool texts;
    for (const FeeSpan& span : openSpans) {
        texts.id(span.pmove_price_md.toUtf8());
        texts.id(span.start.toUtf8());
        texts.id(span.returned.toUtf8());
        texts.id(span.pmove_date_end.toUtf8());
    }
    Writer out;
    out.byte(kForm);
    out.byte(movedBefore ? kMovedBefore : 0);
    out.varint(quint64(texts.utf8().size()));
    for (const QByteArray& t : texts.utf8())
        out.text(t);
    out.varint(quint64(openSpans.size()));
    for (const FeeSpan& span : openSpans) {
        out.integer(span.pmove_code);
        out.integer(span.at.site());
        out.integer(span.at.client());
        out.number(span.quantity);
        out.varint(texts.id(span.pmove_price_md.toUtf8()));
        out.number(span.pmove_price_month);
        out.number(span.pmove_price_day);
        out.varint(texts.id(span.start.toUtf8()));
        out.varint(texts.id(span.returned.toUtf8()));
        out.varint(texts.id(span.pmove_date_end.toUtf8()));
    }
    return out.take();
}

std::optional<FeeState> FeeState::unpack(QByteArrayView bytes, qint64 prodCode, const QString& className)
{
    Reader in(bytes);
    if (in.byte() != kForm)
        return std::nullopt;
    FeeState state;
    const quint8 flags = in.byte();
    state.movedBefore = flags & kMovedBefore;
    const quint64 textCount = in.varint();
    if (!in.ok() || textCount > quint64(bytes.size()))
        return std::nullopt;
    std::vector<QString> texts;
    texts.reserve(size_t(textCount));
    for (quint64 i = 0; i < textCount && in.ok(); ++i)
        texts.push_back(QString::fromUtf8(in.text()));
    const quint64 spanCount = in.varint();
    if (!in.ok() || spanCount > quint64(bytes.size()))
        return std::nullopt;
    state.openSpans.reserve(size_t(spanCount));
    bool badText = false;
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
            badText = badText || id >= texts.size();
        if (badText)
            break;
        span.pmove_price_md = texts[size_t(md)];
        span.start = texts[size_t(start)];
        span.returned = texts[size_t(returned)];
        span.pmove_date_end = texts[size_t(dateEnd)];
        state.openSpans.push_back(std::move(span));
    }
    if (!in.ok() || badText || !in.atEnd())
        return std::nullopt;
    return state;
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
