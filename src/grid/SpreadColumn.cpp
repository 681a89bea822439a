/*
 * Holds the values of one column in a sparse or a dense layout and chooses between them itself. A
 * sparse column finds a slot by binary search in m_keys, whose entries pair by index with m_words;
 * a dense one indexes m_words and m_kinds by slot. In both, a word is the bits of a double or an
 * index into m_others, so a word of the second sort must be released before it is overwritten or
 * dropped. Inserting into a sparse column ends in densifyIfFull, and a dense column stays dense
 * until clear. Dense access does not check the slot, so callers must keep it below size().
 */
#include "grid/SpreadColumn.h"

#include <algorithm>
#include <bit>

namespace {

// Slot 5 has the key 10 as a number and 11 as another value; slot 6 starts at 12. Keys thus sort
// by slot whatever the kind. The shift leaves 31 bits for the slot.
quint32 numberKey(size_t slot)
{
    return quint32(slot) << 1;
}

quint32 otherKey(size_t slot)
{
    return (quint32(slot) << 1) | 1u;
}

// Only a double qualifies. An int goes to m_others, since stored as a double it would lose its
// type.
bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::Double;
}

}  // namespace

size_t SpreadColumn::find(size_t slot) const
{
    // The number key is the lower of a slot's two keys, so the search for 10 stops at 10 or at 11,
    // whichever is present.
    return size_t(std::lower_bound(m_keys.begin(), m_keys.end(), numberKey(slot)) - m_keys.begin());
}

QVariant SpreadColumn::read(quint64 word, Kind kind) const
{
    switch (kind) {
    case Number: return QVariant(std::bit_cast<double>(word));
    case Other: return m_others[size_t(word)];
    default: return QVariant();
    }
}

QVariant SpreadColumn::at(size_t slot) const
{
    if (m_dense)
        return read(m_words[slot], Kind(m_kinds[slot]));
    const size_t i = find(slot);
    if (!foundAt(i, slot))
        return QVariant();
    return read(m_words[i], m_keys[i] & 1u ? Other : Number);
}

std::optional<double> SpreadColumn::number(size_t slot) const
{
    if (m_dense) {
        if (m_kinds[slot] != Number)
            return std::nullopt;
        return std::bit_cast<double>(m_words[slot]);
    }
    const size_t i = find(slot);
    if (!foundAt(i, slot) || (m_keys[i] & 1u))
        return std::nullopt;
    return std::bit_cast<double>(m_words[i]);
}

quint64 SpreadColumn::keep(const QVariant& value)
{
    // Freed places are used first: with three places and 1 in m_free, the value goes to 1; with
    // m_free empty it goes to a new place 3.
    if (m_free.empty()) {
        m_others.push_back(value);
        return quint64(m_others.size() - 1);
    }
    const quint32 index = m_free.back();
    m_free.pop_back();
    m_others[index] = value;
    return index;
}

void SpreadColumn::release(quint64 word)
{
    // The place is emptied but not removed, because removal would shift the later values and
    // falsify the indexes in other words.
    m_others[size_t(word)] = QVariant();
    m_free.push_back(quint32(word));
}

void SpreadColumn::set(size_t slot, const QVariant& value)
{
    if (!value.isValid())
        erase(slot);
    else if (isNumber(value))
        setNumber(slot, value.toDouble());
    else
        setOther(slot, value);
}

void SpreadColumn::setNumber(size_t slot, double value)
{
    const quint64 word = std::bit_cast<quint64>(value);
    if (m_dense) {
        // The old word is the only record of the place in m_others, so it has to be released
        // before it is overwritten.
        if (m_kinds[slot] == Other)
            release(m_words[slot]);
        m_kinds[slot] = Number;
        m_words[slot] = word;
        return;
    }
    // A slot beyond the last key can be added at the end without breaking the ascending order.
    if (m_keys.empty() || (m_keys.back() >> 1) < slot) {
        m_keys.push_back(numberKey(slot));
        m_words.push_back(word);
        densifyIfFull();
        return;
    }
    const size_t i = find(slot);
    if (foundAt(i, slot)) {
        if (m_keys[i] & 1u)
            release(m_words[i]);
        // The key is rewritten too, to clear the low bit if the slot held another kind of value.
        m_keys[i] = numberKey(slot);
        m_words[i] = word;
        return;
    }
    m_keys.insert(m_keys.begin() + qsizetype(i), numberKey(slot));
    m_words.insert(m_words.begin() + qsizetype(i), word);
    densifyIfFull();
}

void SpreadColumn::setOther(size_t slot, const QVariant& value)
{
    if (m_dense) {
        // When the slot already has a place in m_others, the new value takes that place and the
        // word stays the same.
        if (m_kinds[slot] == Other) {
            m_others[size_t(m_words[slot])] = value;
        } else {
            m_words[slot] = keep(value);
            m_kinds[slot] = Other;
        }
        return;
    }
    const size_t i = find(slot);
    if (foundAt(i, slot)) {
        if (m_keys[i] & 1u) {
            m_others[size_t(m_words[i])] = value;
        } else {
            m_keys[i] = otherKey(slot);
            m_words[i] = keep(value);
        }
        return;
    }
    m_keys.insert(m_keys.begin() + qsizetype(i), otherKey(slot));
    m_words.insert(m_words.begin() + qsizetype(i), keep(value));
    densifyIfFull();
}

void SpreadColumn::erase(size_t slot)
{
    if (m_dense) {
        if (m_kinds[slot] == Other)
            release(m_words[slot]);
        // The old word may remain, since read and number ignore it for the kind None.
        m_kinds[slot] = None;
        return;
    }
    const size_t i = find(slot);
    if (!foundAt(i, slot))
        return;
    if (m_keys[i] & 1u)
        release(m_words[i]);
    m_keys.erase(m_keys.begin() + qsizetype(i));
    m_words.erase(m_words.begin() + qsizetype(i));
}

QVariant SpreadColumn::take(size_t slot)
{
    QVariant value;
    if (m_dense) {
        if (m_kinds[slot] == Other)
            value = std::move(m_others[size_t(m_words[slot])]);
        else
            value = read(m_words[slot], Kind(m_kinds[slot]));
    } else {
        const size_t i = find(slot);
        if (!foundAt(i, slot))
            return QVariant();
        value = m_keys[i] & 1u ? std::move(m_others[size_t(m_words[i])]) : read(m_words[i], Number);
    }
    // The moved-from place still belongs to the slot; erase releases it and removes the entry.
    erase(slot);
    return value;
}

void SpreadColumn::resize(size_t size)
{
    if (m_dense) {
        // Places of dropped values are released before the cut, or they could not be used again.
        // When the column grows, this loop does not run.
        for (size_t s = size; s < m_size; ++s) {
            if (m_kinds[s] == Other)
                release(m_words[s]);
        }
        m_words.resize(size);
        m_kinds.resize(size, None);
    } else {
        // The first key at or past the new end; all keys from there on are dropped. When the
        // column grows, that is the end of m_keys.
        const size_t first = find(size);
        for (size_t i = first; i < m_keys.size(); ++i) {
            if (m_keys[i] & 1u)
                release(m_words[i]);
        }
        m_keys.resize(first);
        m_words.resize(first);
    }
    m_size = size;
}

void SpreadColumn::clear()
{
    m_keys.clear();
    m_words.clear();
    m_kinds.clear();
    m_others.clear();
    // m_free has to go with m_others, or keep would hand out indexes that no longer exist.
    m_free.clear();
    m_size = 0;
    m_dense = false;
}

void SpreadColumn::shrinkToFit()
{
    // With 100 slots, a capacity above 2 * 100 + 1024 = 1224 is given back; a smaller surplus is
    // left for later growth.
    if (m_words.capacity() > 2 * m_words.size() + 1024) {
        m_words.shrink_to_fit();
        m_kinds.shrink_to_fit();
    }
    m_keys.shrink_to_fit();
    // Equal sizes mean every place is free and no word refers to one, so both lists can go. With
    // one place still in use, the places must stay where they are.
    if (m_others.size() == m_free.size()) {
        m_others.clear();
        m_free.clear();
    }
    m_others.shrink_to_fit();
    m_free.shrink_to_fit();
}

void SpreadColumn::append(const QVariant& value)
{
    // The size grows first, so that set, and a change of layout inside it, already counts the new
    // slot.
    ++m_size;
    if (m_dense) {
        m_words.push_back(0);
        m_kinds.push_back(None);
    }
    if (value.isValid())
        set(m_size - 1, value);
}

void SpreadColumn::empty(const std::vector<bool>& marked)
{
    const size_t end = std::min(m_size, marked.size());
    if (m_dense) {
        for (size_t s = 0; s < end; ++s) {
            if (marked[s] && m_kinds[s] != None) {
                if (m_kinds[s] == Other)
                    release(m_words[s]);
                m_kinds[s] = None;
            }
        }
        return;
    }
    // Moves the remaining entries forward in place; kept never passes i, so no unread entry is
    // overwritten. With slots 1, 4 and 7 stored and 4 marked, slot 7 moves to index 1 and both
    // vectors are cut to 2.
    size_t kept = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const size_t slot = m_keys[i] >> 1;
        if (slot < end && marked[slot]) {
            if (m_keys[i] & 1u)
                release(m_words[i]);
            continue;
        }
        m_keys[kept] = m_keys[i];
        m_words[kept] = m_words[i];
        ++kept;
    }
    m_keys.resize(kept);
    m_words.resize(kept);
}

void SpreadColumn::densifyIfFull()
{
    // With 100 slots the change comes at 25 values; with 40 slots a quarter would be 10, but the
    // minimum of 16 decides.
    if (m_keys.size() < 16 || m_keys.size() * 4 < m_size)
        return;
    std::vector<quint64> words(m_size, 0);
    std::vector<quint8> kinds(m_size, None);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        // The slot indexes arrays of m_size entries, so each stored slot must be below m_size.
        // Words are copied unchanged, which keeps the indexes into m_others valid.
        const size_t slot = m_keys[i] >> 1;
        words[slot] = m_words[i];
        kinds[slot] = m_keys[i] & 1u ? Other : Number;
    }
    m_words = std::move(words);
    m_kinds = std::move(kinds);
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_dense = true;
}
