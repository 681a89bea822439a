/*
 * Gives each distinct text a number that indexes the texts, their bytes, their keys and their
 * hashes alike, so these four lists grow together and nothing leaves them. id() builds a key,
 * tries the text found last, then probes the table, and appends when no slot matches. The slots
 * hold numbers only, so grow() refills them from the kept hashes without touching the texts.
 */
#include "core/TextPool.h"

#include <algorithm>
#include <cstring>

namespace {

quint64 load8(const char* p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

quint64 load4(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

TextPool::Key TextPool::keyOf(QByteArrayView bytes)
{
    // Up to 16 bytes, every byte in the key (its first and last 8 or 4 bytes overlapping): with the size,
    // the key is the text. Longer ones by their FNV-1a hash, compared byte by byte as well.
    const qsizetype n = bytes.size();
    const char* p = bytes.data();
    Key key{0, 0, n};
    if (n >= 8 && n <= kShort) {
        key.a = load8(p);
        key.b = load8(p + n - 8);
    } else if (n >= 4 && n < 8) {
        // "hello" gives "hell" in the low half and "ello" in the high; load4 returns 64 bits, so
        // the shift loses nothing.
        key.a = load4(p) | load4(p + n - 4) << 32;
    } else if (n > 0 && n < 4) {
        // For one byte all three picks are p[0]; for two, the last is taken twice.
        key.a = quint64(quint8(p[0])) | quint64(quint8(p[n / 2])) << 8 | quint64(quint8(p[n - 1])) << 16;
    } else if (n > kShort) {
        quint64 h = 14695981039346656037ull;
        for (const char c : bytes) {
            h ^= quint8(c);
            h *= 1099511628211ull;
        }
        key.a = h;
    }
    return key;
}

quint64 TextPool::hashOf(const Key& key)
{
    // Every bit of both words reaches the low bits that pick a slot (dates differ in their last bytes).
    const auto mix = [](quint64 h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    };
    return mix(key.a ^ mix(key.b ^ quint64(key.size)));
}

bool TextPool::equal(quint32 id, const Key& key, QByteArrayView bytes) const
{
    const Key& kept = m_keys[id];
    if (kept.a != key.a || kept.b != key.b || kept.size != key.size)
        return false;
    return key.size <= kShort || (*m_utf8)[id] == bytes;
}

TextPool::TextPool() : m_texts(&m_ownTexts), m_utf8(&m_ownUtf8), m_slots(64, kEmpty)
{
}

TextPool::TextPool(std::vector<QString>& texts, std::vector<QByteArray>& utf8)
    : m_texts(&texts), m_utf8(&utf8), m_slots(64, kEmpty)
{
    for (quint32 id = 0; id < quint32(m_utf8->size()); ++id)
        enter(id);
}

quint32 TextPool::id(QByteArrayView utf8)
{
    const Key key = keyOf(utf8);
    // m_last is kEmpty until the first text and must not index the lists then.
    if (m_last != kEmpty && equal(m_last, key, utf8))
        return m_last;
    const quint64 hash = hashOf(key);
    // The size starts at 64 and only doubles, so the mask is the remainder.
    size_t slot = size_t(hash) & (m_slots.size() - 1);
    while (m_slots[slot] != kEmpty) {
        const quint32 id = m_slots[slot];
        if (m_hashes[id] == hash && equal(id, key, utf8))
            return m_last = id;
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    const auto id = quint32(m_texts->size());
    m_utf8->emplace_back(utf8.data(), utf8.size());
    m_texts->push_back(QString::fromUtf8(utf8));
    m_keys.push_back(key);
    m_hashes.push_back(hash);
    m_slots[slot] = id;
    // At most half the slots stay filled, so a probe always meets an empty one: the 33rd text
    // turns 64 slots into 128.
    if (m_hashes.size() * 2 > m_slots.size())
        grow();
    return m_last = id;
}

std::vector<quint32> TextPool::ranks() const
{
    const std::vector<QByteArray>& kept = *m_utf8;
    std::vector<quint32> order(kept.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::sort(order.begin(), order.end(), [&kept](quint32 a, quint32 b) { return kept[a] < kept[b]; });
    std::vector<quint32> rank(kept.size());
    // Turns the order round: for "c", "a", "b" the order is 1, 2, 0 and the ranks are 2, 0, 1.
    for (size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = quint32(r);
    return rank;
}

void TextPool::enter(quint32 id)
{
    m_keys.push_back(keyOf((*m_utf8)[id]));
    m_hashes.push_back(hashOf(m_keys.back()));
    // grow() places every text that has a hash, this one included; placing it again would fill two
    // slots.
    if (m_hashes.size() * 2 > m_slots.size())
        grow();
    else
        place(m_slots, id);
}

void TextPool::place(std::vector<quint32>& table, quint32 id) const
{
    size_t slot = size_t(m_hashes[id]) & (table.size() - 1);
    while (table[slot] != kEmpty)
        slot = (slot + 1) & (table.size() - 1);
    table[slot] = id;
}

void TextPool::grow()
{
    std::vector<quint32> table(m_slots.size() * 2, kEmpty);
    for (quint32 id = 0; id < quint32(m_hashes.size()); ++id)
        place(table, id);
    m_slots = std::move(table);
}
