#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

/// Keeps each distinct text once, as its UTF-8 bytes and as a QString, numbered by its position as it
/// first comes: the reads and the packed states that pass texts of every row through it name each text by
/// its number. An open-addressing table of positions looked up by the bytes, so that a text seen before
/// costs no allocation, and the text looked up last is found without the table (rows sorted by a text
/// mostly repeat the one before). A short text (a date, a fee basis) is read as two words and compared as
/// such, without a call to compare bytes: a pass over the ledger looks up three texts of every move.
///
/// The two lists are the pool's own, or two lists the caller owns and keeps after the pool is gone; either
/// way the pool must not be copied or moved while it is used.
class TextPool {
public:
    /// A pool with lists of its own.
    TextPool();
    /// A pool over the caller's lists, which hold the same texts at the same positions; those already in
    /// them are entered.
    TextPool(std::vector<QString>& texts, std::vector<QByteArray>& utf8);
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    /// The number of the text, added when new.
    quint32 id(QByteArrayView utf8);
    /// The text itself (a copy that shares the kept one).
    QString text(QByteArrayView utf8) { return (*m_texts)[id(utf8)]; }

    /// The texts by number.
    const std::vector<QString>& texts() const { return *m_texts; }
    const std::vector<QByteArray>& utf8() const { return *m_utf8; }
    /// The rank of each text, by number, in the order of their bytes (the database's order of texts).
    std::vector<quint32> ranks() const;

private:
    static constexpr quint32 kEmpty = ~quint32(0);
    /// Texts of up to this many bytes are told apart by their keys alone.
    static constexpr qsizetype kShort = 16;
    /// A text's bytes in two words (a short one's all of them, a longer one's hash) and its size.
    struct Key {
        quint64 a;
        quint64 b;
        qsizetype size;
    };
    static Key keyOf(QByteArrayView bytes);
    static quint64 hashOf(const Key& key);
    /// Whether the text numbered `id` is `bytes`, whose key is `key`.
    bool equal(quint32 id, const Key& key, QByteArrayView bytes) const;
    void enter(quint32 id);
    void place(std::vector<quint32>& table, quint32 id) const;
    void grow();

    std::vector<QString> m_ownTexts;
    std::vector<QByteArray> m_ownUtf8;
    std::vector<QString>* m_texts;
    std::vector<QByteArray>* m_utf8;
    /// Per slot the text's number, kEmpty for none; per text its key and hash.
    std::vector<quint32> m_slots;
    std::vector<Key> m_keys;
    std::vector<quint64> m_hashes;
    quint32 m_last = kEmpty;
};
