#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

/// Keeps each distinct text of a read once, as the engine's bytes and as a QString, in two lists the
/// caller owns; every text is named by its position there. An open-addressing table of positions looked
/// up by the bytes, so that a text seen before costs no allocation: the reads pass several texts of
/// every row through it.
class TextPool {
public:
    TextPool(std::vector<QString>& texts, std::vector<QByteArray>& utf8) : m_texts(texts), m_utf8(utf8), m_slots(64, kEmpty)
    {
        for (quint32 id = 0; id < quint32(m_utf8.size()); ++id)
            enter(id);
    }

    /// The position of the text, added when new.
    quint32 id(QByteArrayView utf8)
    {
        const quint64 hash = hashOf(utf8);
        size_t slot = size_t(hash) & (m_slots.size() - 1);
        while (m_slots[slot] != kEmpty) {
            const quint32 id = m_slots[slot];
            if (m_hashes[id] == hash && m_utf8[id] == utf8)
                return id;
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        const auto id = quint32(m_texts.size());
        m_utf8.emplace_back(utf8.data(), utf8.size());
        m_texts.push_back(QString::fromUtf8(utf8));
        m_hashes.push_back(hash);
        m_slots[slot] = id;
        if (m_hashes.size() * 2 > m_slots.size())
            grow();
        return id;
    }
    /// The text itself (a copy that shares the kept one).
    QString text(QByteArrayView utf8) { return m_texts[id(utf8)]; }

private:
    static constexpr quint32 kEmpty = ~quint32(0);
    /// FNV-1a over the bytes.
    static quint64 hashOf(QByteArrayView bytes)
    {
        quint64 h = 14695981039346656037ull;
        for (const char c : bytes) {
            h ^= quint8(c);
            h *= 1099511628211ull;
        }
        return h ^ (h >> 29);
    }
    void enter(quint32 id)
    {
        m_hashes.push_back(hashOf(m_utf8[id]));
        if (m_hashes.size() * 2 > m_slots.size())
            grow();
        else
            place(m_slots, id);
    }
    void place(std::vector<quint32>& table, quint32 id) const
    {
        size_t slot = size_t(m_hashes[id]) & (table.size() - 1);
        while (table[slot] != kEmpty)
            slot = (slot + 1) & (table.size() - 1);
        table[slot] = id;
    }
    void grow()
    {
        std::vector<quint32> table(m_slots.size() * 2, kEmpty);
        for (quint32 id = 0; id < quint32(m_hashes.size()); ++id)
            place(table, id);
        m_slots = std::move(table);
    }
    std::vector<QString>& m_texts;
    std::vector<QByteArray>& m_utf8;
    /// Per slot the text's position, kEmpty for none; per text its hash.
    std::vector<quint32> m_slots;
    std::vector<quint64> m_hashes;
};
