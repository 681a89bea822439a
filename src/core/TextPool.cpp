#include "core/TextPool.h"

#include <algorithm>

namespace {

/// FNV-1a over the bytes.
quint64 hashOf(QByteArrayView bytes)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

}  // namespace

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
    std::vector<QByteArray>& kept = *m_utf8;
    if (m_last != kEmpty && kept[m_last] == utf8)
        return m_last;
    const quint64 hash = hashOf(utf8);
    size_t slot = size_t(hash) & (m_slots.size() - 1);
    while (m_slots[slot] != kEmpty) {
        const quint32 id = m_slots[slot];
        if (m_hashes[id] == hash && kept[id] == utf8)
            return m_last = id;
        slot = (slot + 1) & (m_slots.size() - 1);
    }
    const auto id = quint32(m_texts->size());
    kept.emplace_back(utf8.data(), utf8.size());
    m_texts->push_back(QString::fromUtf8(utf8));
    m_hashes.push_back(hash);
    m_slots[slot] = id;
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
    for (size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = quint32(r);
    return rank;
}

void TextPool::enter(quint32 id)
{
    m_hashes.push_back(hashOf((*m_utf8)[id]));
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
