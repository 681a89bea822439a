/*
 * Hashes ledger moves and packed states into the keyed digests by which a kept state is matched to
 * its ledger. A SipHasher takes its input in pieces through add() and gives the result once
 * through finish(); FieldWriter lays the fixed-size fields out as bytes for it. MoveDigest covers
 * one move, and FeeState.cpp adds these up into a ledger digest, which StateTag then hashes with
 * the goods' code, the date and the packed bytes. Tags are compared with kept ones, so the byte
 * layout, field order and keys must stay as they are for kept tags to match.
 */
#include "calc/rules/FeeStateDigest.h"

#include <bit>

namespace {

// Puts the first byte lowest, whatever the machine's own byte order: 01 02 followed by six zeros
// gives 0x0201, 513.
quint64 littleEndian(const quint8* bytes)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return v;
}

/// SipHash-2-4 over bytes handed on in pieces.
class SipHasher {
public:
    SipHasher(const quint8 (&key)[16], bool wide) : m_wide(wide)
    {
        const quint64 k0 = littleEndian(key);
        const quint64 k1 = littleEndian(key + 8);
        v0 = 0x736f6d6570736575ull ^ k0;
        v1 = 0x646f72616e646f6dull ^ k1;
        v2 = 0x6c7967656e657261ull ^ k0;
        v3 = 0x7465646279746573ull ^ k1;
        if (wide)
            v1 ^= 0xee;
    }

    // Piece bounds leave no trace in the digest: "ab" then "c" hashes as "abc". With 3 bytes held,
    // a piece of 10 gives 5 to complete the block and leaves 5 held.
    void add(QByteArrayView bytes)
    {
        const auto* p = reinterpret_cast<const quint8*>(bytes.data());
        qsizetype left = bytes.size();
        m_length += quint64(left);
        // A block begun by the piece before is filled first.
        while (m_held > 0 && m_held < 8 && left > 0) {
            m_block[m_held++] = *p++;
            --left;
        }
        if (m_held == 8) {
            compress(littleEndian(m_block));
            m_held = 0;
        }
        for (; left >= 8; p += 8, left -= 8)
            compress(littleEndian(p));
        // At most seven bytes remain, and m_held is 0 whenever there are some, so fewer than eight
        // are held between calls.
        for (; left > 0; --left)
            m_block[m_held++] = *p++;
    }

    // Changes the state it reads, so it is called once, after the last add().
    FeeDigest finish()
    {
        // The last block carries the length modulo 256 in its top byte and the held bytes below.
        // After 11 bytes that is 11 on top and three bytes at the bottom; after 16 it is the
        // length alone.
        quint64 last = (m_length & 0xff) << 56;
        for (int i = 0; i < m_held; ++i)
            last |= quint64(m_block[i]) << (8 * i);
        compress(last);
        v2 ^= m_wide ? 0xee : 0xff;
        for (int i = 0; i < 4; ++i)
            round();
        FeeDigest digest;
        digest.low = v0 ^ v1 ^ v2 ^ v3;
        // The second half needs four more rounds; without wide, high is not set here.
        if (m_wide) {
            v1 ^= 0xdd;
            for (int i = 0; i < 4; ++i)
                round();
            digest.high = v0 ^ v1 ^ v2 ^ v3;
        }
        return digest;
    }

private:
    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void compress(quint64 m)
    {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }

    quint64 v0, v1, v2, v3;
    quint8 m_block[8] = {};
    int m_held = 0;
    quint64 m_length = 0;
    bool m_wide;
};

/// The program's keys: one for the moves, one for the states' tags.
constexpr quint8 kMoveKey[16] = {0x5b, 0x1e, 0xa4, 0x73, 0x0c, 0xd9, 0x62, 0x8f, 0x31, 0xe7, 0x4a, 0xb0, 0x96, 0x2d, 0xf5, 0x18};
// With another key here, the tags already kept no longer match, and ReadKeptStates hands their
// states on without bytes.
constexpr quint8 kTagKey[16] = {0xc2, 0x47, 0x9e, 0x05, 0x7b, 0x3a, 0xe1, 0x6d, 0x88, 0x14, 0xfc, 0x59, 0x20, 0xb6, 0x0f, 0xd3};
/// The first byte hashed of every tag: a tag of another form (a later build that digests otherwise)
/// never matches.
constexpr quint8 kTagForm = 1;

/// Fixed-size fields written least significant byte first.
class FieldWriter {
public:
    void word(quint64 v)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes[m_used++] = quint8(v >> (8 * i));
    }
    // Takes the bit pattern, so 0.0 and -0.0 give different digests.
    void number(double v) { word(std::bit_cast<quint64>(v)); }
    void byte(quint8 b) { m_bytes[m_used++] = b; }
    QByteArrayView view() const { return {reinterpret_cast<const char*>(m_bytes), m_used}; }

private:
    // Writes are not checked against this size; the longest use, in MoveDigest, takes 97 bytes.
    quint8 m_bytes[128];
    qsizetype m_used = 0;
};

}  // namespace

QByteArray FeeDigest::bytes() const
{
    FieldWriter out;
    out.word(low);
    out.word(high);
    return out.view().toByteArray();
}

std::optional<FeeDigest> FeeDigest::fromBytes(QByteArrayView bytes)
{
    // Comes before the reads below, which need 16 bytes; an empty tag ends here as nullopt.
    if (bytes.size() != kBytes)
        return std::nullopt;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    return FeeDigest{littleEndian(p), littleEndian(p + 8)};
}

FeeDigest SipHash(const quint8 (&key)[16], std::initializer_list<QByteArrayView> pieces, bool wide)
{
    SipHasher hasher(key, wide);
    for (QByteArrayView piece : pieces)
        hasher.add(piece);
    return hasher.finish();
}

FeeDigest MoveDigest(const FeeMove& move)
{
    // Every number in eight bytes, every text after its length: no two moves read alike.
    FieldWriter fields;
    fields.word(quint64(move.pmove_code));
    fields.byte(move.kind);
    fields.word(quint64(move.out_site));
    fields.word(quint64(move.out_client));
    fields.word(quint64(move.in_site));
    fields.word(quint64(move.in_client));
    fields.number(move.out);
    fields.number(move.in);
    fields.number(move.month);
    fields.number(move.day);
    // The lengths keep neighbouring texts apart: "12" and "3" would otherwise hash like "1" and
    // "23".
    fields.word(quint64(move.priceMd.size()));
    fields.word(quint64(move.dateIn.size()));
    fields.word(quint64(move.dateEnd.size()));
    SipHasher hasher(kMoveKey, true);
    hasher.add(fields.view());
    // The texts, of any length, go straight to the hasher and not through the fixed buffer.
    hasher.add(move.priceMd);
    hasher.add(move.dateIn);
    hasher.add(move.dateEnd);
    return hasher.finish();
}

FeeDigest StateTag(qint64 prodCode, QByteArrayView date, const FeeDigest& ledger, QByteArrayView bytes)
{
    FieldWriter head;
    head.byte(kTagForm);
    head.word(quint64(prodCode));
    head.word(ledger.low);
    head.word(ledger.high);
    head.word(quint64(date.size()));
    head.word(quint64(bytes.size()));
    SipHasher hasher(kTagKey, true);
    hasher.add(head.view());
    hasher.add(date);
    hasher.add(bytes);
    return hasher.finish();
}
