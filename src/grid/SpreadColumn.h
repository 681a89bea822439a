#pragma once
#include <QVariant>
#include <algorithm>
#include <utility>
#include <vector>

/// The values of one grid column by storage slot. A column that holds few values keeps only those, by
/// slot; once a quarter of its slots hold one it keeps every slot, as a plain array. A wide sheet of
/// scattered values (the stock matrix: thousands of goods columns over some thousand places) then holds
/// its values, not its columns times its rows, while a filled list keeps the array it always had.
///
/// An absent value reads as the invalid QVariant, as a slot never written does; writing the invalid
/// QVariant empties the slot.
class SpreadColumn {
public:
    SpreadColumn() = default;
    explicit SpreadColumn(size_t size) : m_size(size) {}

    size_t size() const { return m_size; }
    /// True when every slot is stored.
    bool dense() const { return m_dense; }
    /// The slots that hold a value other than the invalid one (a dense column counts every slot).
    size_t stored() const { return m_dense ? m_all.size() : m_some.size(); }

    const QVariant& at(size_t slot) const
    {
        if (m_dense)
            return m_all[slot];
        const auto it = find(slot);
        return it != m_some.end() && it->first == slot ? it->second : empty();
    }

    void set(size_t slot, QVariant value)
    {
        if (m_dense) {
            m_all[slot] = std::move(value);
            return;
        }
        const auto it = find(slot);
        const bool present = it != m_some.end() && it->first == slot;
        if (!value.isValid()) {
            if (present)
                m_some.erase(it);
            return;
        }
        if (present) {
            it->second = std::move(value);
            return;
        }
        m_some.emplace(it, slot, std::move(value));
        densifyIfFull();
    }

    /// The value of a slot, moved out; the slot is left empty.
    QVariant take(size_t slot)
    {
        if (m_dense)
            return std::exchange(m_all[slot], QVariant());
        const auto it = find(slot);
        if (it == m_some.end() || it->first != slot)
            return QVariant();
        QVariant value = std::move(it->second);
        m_some.erase(it);
        return value;
    }

    /// Slots at and after `size` are dropped; new slots are empty.
    void resize(size_t size)
    {
        if (m_dense) {
            m_all.resize(size);
        } else {
            m_some.erase(find(size), m_some.end());
        }
        m_size = size;
    }

    /// No slots; the array a dense column had is kept for the next fill (see shrinkToFit).
    void clear()
    {
        m_all.clear();
        m_some.clear();
        m_size = 0;
        m_dense = false;
    }

    /// Gives back the array of a dense column far larger than its slots.
    void shrinkToFit()
    {
        if (m_all.capacity() > 2 * m_all.size() + 1024)
            m_all.shrink_to_fit();
        m_some.shrink_to_fit();
    }

    /// A new slot at the end (a fill writes its rows in order).
    void append(QVariant value)
    {
        if (m_dense) {
            m_all.push_back(std::move(value));
        } else if (value.isValid()) {
            m_some.emplace_back(m_size, std::move(value));
            ++m_size;
            densifyIfFull();
            return;
        }
        ++m_size;
    }

private:
    using Entry = std::pair<size_t, QVariant>;

    static const QVariant& empty()
    {
        static const QVariant none;
        return none;
    }

    std::vector<Entry>::iterator find(size_t slot)
    {
        return std::lower_bound(m_some.begin(), m_some.end(), slot, [](const Entry& e, size_t s) { return e.first < s; });
    }
    std::vector<Entry>::const_iterator find(size_t slot) const
    {
        return std::lower_bound(m_some.begin(), m_some.end(), slot, [](const Entry& e, size_t s) { return e.first < s; });
    }

    /// Keeps every slot once a quarter of them hold a value (a few slots stay by slot regardless).
    void densifyIfFull()
    {
        if (m_some.size() < 16 || m_some.size() * 4 < m_size)
            return;
        m_all.clear();
        m_all.resize(m_size);
        for (Entry& e : m_some)
            m_all[e.first] = std::move(e.second);
        m_some.clear();
        m_some.shrink_to_fit();
        m_dense = true;
    }

    size_t m_size = 0;
    bool m_dense = false;
    /// A dense column's slots.
    std::vector<QVariant> m_all;
    /// A sparse column's values, by slot.
    std::vector<Entry> m_some;
};
