#pragma once
#include <QVariant>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

/// The values of one grid column by storage slot. A number (a double) is kept as its eight bytes; any
/// other value as a QVariant of its own, reached from its slot. A column that holds few values keeps only
/// those, by slot; once a quarter of its slots hold one it keeps every slot, as plain arrays. A wide sheet
/// of scattered values (the stock matrix: thousands of goods columns over some thousand places) then holds
/// its values, not its columns times its rows, and a sheet of numbers holds numbers, not a QVariant each.
///
/// An absent value reads as the invalid QVariant, as a slot never written does; writing the invalid
/// QVariant empties the slot. A value reads back as it was written, its type included.
class SpreadColumn {
public:
    SpreadColumn() = default;
    explicit SpreadColumn(size_t size) : m_size(size) {}

    size_t size() const { return m_size; }
    /// True when every slot is stored.
    bool dense() const { return m_dense; }
    /// The slots that hold a value other than the invalid one (a dense column counts every slot).
    size_t stored() const { return m_dense ? m_size : m_keys.size(); }

    /// The value of a slot; the invalid QVariant for an empty slot.
    QVariant at(size_t slot) const;
    /// The number a slot holds; nothing for an empty slot or a value that is not a double.
    std::optional<double> number(size_t slot) const;

    void set(size_t slot, const QVariant& value);
    /// Writes a number, as set does with a double. Slots written in ascending order (a fill in row order)
    /// are added at the end, without a search.
    void setNumber(size_t slot, double value);
    /// The value of a slot, moved out; the slot is left empty.
    QVariant take(size_t slot);
    /// Slots at and after `size` are dropped; new slots are empty.
    void resize(size_t size);
    /// No slots; the arrays a dense column had are kept for the next fill (see shrinkToFit).
    void clear();
    /// Gives back the arrays of a dense column far larger than its slots.
    void shrinkToFit();
    /// A new slot at the end (a fill writes its rows in order).
    void append(const QVariant& value);
    /// Empties the slots marked true; slots past the end of `marked` are left as they are.
    void empty(const std::vector<bool>& marked);

private:
    enum Kind : quint8 { None, Number, Other };

    /// The index in m_keys of a sparse column's slot, or of the first slot after it.
    size_t find(size_t slot) const;
    bool foundAt(size_t index, size_t slot) const { return index < m_keys.size() && (m_keys[index] >> 1) == slot; }
    /// The value of a stored word of the given kind.
    QVariant read(quint64 word, Kind kind) const;
    /// A place for a value other than a number; its index becomes the word.
    quint64 keep(const QVariant& value);
    void release(quint64 word);
    void erase(size_t slot);
    void setOther(size_t slot, const QVariant& value);
    /// Keeps every slot once a quarter of them hold a value (a few slots stay by slot regardless).
    void densifyIfFull();

    size_t m_size = 0;
    bool m_dense = false;
    /// A sparse column's slots in ascending order, each shifted left by one with the low bit set for a
    /// value other than a number; m_words holds their words in the same order.
    std::vector<quint32> m_keys;
    /// Each value as one word: a number's bits, or the index of the value in m_others. A dense column has
    /// one per slot, beside its kind in m_kinds.
    std::vector<quint64> m_words;
    std::vector<quint8> m_kinds;
    /// The values other than numbers; places emptied since are listed in m_free and taken again first.
    std::vector<QVariant> m_others;
    std::vector<quint32> m_free;
};
