#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <cmath>
#include <cstring>

/// Numbers packed into bytes and read back bit for bit: unsigned whole numbers as varints (seven bits a
/// byte, the high bit set on all but the last), signed ones zigzagged into them, and doubles as a form
/// byte followed by a varint when whole (up to 53 bits, not -0) or by their eight bytes (or, shorter, as
/// one varint whose lowest bit tells the two apart).
namespace ByteCodec {
/// The forms of a packed double.
constexpr quint8 kWhole = 0;
constexpr quint8 kBits = 1;
/// 2^53: whole numbers up to this size are doubles exactly.
constexpr double kLargestWhole = 9007199254740992.0;
/// Whether a double is packed as a whole number: finite, whole, of up to 53 bits, and not -0, so that
/// it reads back bit for bit from its integer.
inline bool packsWhole(double v)
{
    return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= kLargestWhole && !(v == 0 && std::signbit(v));
}
/// A signed number as an unsigned one whose size follows its magnitude, and back.
inline quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}
inline qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}
/// A varint written at `out` (ten bytes at most); gives the byte after it.
inline quint8* putVarint(quint8* out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = quint8(v | 0x80);
        v >>= 7;
    }
    *out++ = quint8(v);
    return out;
}
/// A varint read from `in`, which moves past it; unchecked, for bytes the program packed itself in
/// memory (ByteReader checks what it reads).
inline quint64 getVarint(const quint8*& in)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = *in++;
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}
}  // namespace ByteCodec

/// Packs numbers and texts into bytes.
class ByteWriter {
public:
    void byte(quint8 b) { m_out.append(char(b)); }
    void varint(quint64 v)
    {
        quint8 packed[10];
        m_out.append(reinterpret_cast<const char*>(packed), ByteCodec::putVarint(packed, v) - packed);
    }
    void integer(qint64 v) { varint(ByteCodec::zigzag(v)); }
    void number(double v)
    {
        // Whole numbers of up to 53 bits (not -0) as varints; everything else bit for bit.
        if (ByteCodec::packsWhole(v)) {
            byte(ByteCodec::kWhole);
            integer(qint64(v));
            return;
        }
        byte(ByteCodec::kBits);
        bits(v);
    }
    /// A double in one varint when whole (up to 53 bits, not -0): its zigzag shifted left by one; else
    /// the varint 1 and its eight bytes. Small whole numbers take a byte.
    void shortNumber(double v)
    {
        if (ByteCodec::packsWhole(v)) {
            varint(ByteCodec::zigzag(qint64(v)) << 1);
            return;
        }
        varint(1);
        bits(v);
    }
    void text(const QByteArray& utf8)
    {
        varint(quint64(utf8.size()));
        m_out.append(utf8);
    }
    /// The bytes packed so far.
    QByteArrayView bytes() const { return m_out; }
    /// Starts over, keeping the room made.
    void reset() { m_out.resize(0); }
    QByteArray take() { return std::move(m_out); }

private:
    /// The double's eight bytes, low byte first.
    void bits(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            byte(quint8(bits >> (8 * i)));
    }

    QByteArray m_out;
};

/// Reads what ByteWriter packed; a read past the end or a malformed varint makes ok() false.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView in) : m_in(in) {}
    /// The reader holds a view of the bytes, not a copy: a temporary array would be gone before the first read.
    explicit ByteReader(QByteArray&&) = delete;
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_in.size(); }
    /// The bytes not read yet.
    quint64 left() const { return quint64(m_in.size() - m_at); }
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
    qint64 integer() { return ByteCodec::unzigzag(varint()); }
    double number()
    {
        const quint8 form = byte();
        if (form == ByteCodec::kWhole)
            return double(integer());
        if (form != ByteCodec::kBits) {
            m_ok = false;
            return 0;
        }
        return bits();
    }
    double shortNumber()
    {
        const quint64 v = varint();
        if (!(v & 1))
            return double(ByteCodec::unzigzag(v >> 1));
        if (v != 1) {
            m_ok = false;
            return 0;
        }
        return bits();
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
    /// A double from its eight bytes.
    double bits()
    {
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(byte()) << (8 * i);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArrayView m_in;
    qsizetype m_at = 0;
    bool m_ok = true;
};
