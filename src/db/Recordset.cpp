#include "db/Recordset.h"

#include <type_traits>

#include "core/AppError.h"
#include "db/DBErrors.h"

namespace {

quint32 foldIn(quint32 hash, char16_t u)
{
    if (u >= u'A' && u <= u'Z')
        u = char16_t(u + 32);
    return (hash ^ u) * 16777619u;
}

/// Hash of a name with ASCII letters folded to lower case, so that names differing only in case meet.
/// Every view is hashed by its UTF-16 code units, so one name hashes alike in any encoding.
quint32 hashOf(QAnyStringView name)
{
    return name.visit([name](auto view) -> quint32 {
        using View = decltype(view);
        quint32 hash = 2166136261u;
        if constexpr (std::is_same_v<View, QStringView>) {
            for (const QChar c : view)
                hash = foldIn(hash, c.unicode());
        } else {
            const QByteArrayView bytes(view.data(), view.size());
            if constexpr (std::is_same_v<View, QUtf8StringView>) {
                for (const char c : bytes) {
                    if (static_cast<unsigned char>(c) >= 0x80)
                        return hashOf(QAnyStringView(name.toString()));
                }
            }
            // Latin-1 and ASCII bytes are their own UTF-16 code units.
            for (const char c : bytes)
                hash = foldIn(hash, char16_t(static_cast<unsigned char>(c)));
        }
        return hash;
    });
}

[[noreturn]] void throwClosed()
{
    throw AppError(DBError::kRecordsetClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

bool sameValue(const QVariant& cell, const QVariant& value)
{
    if (cell.isNull() || value.isNull())
        return cell.isNull() && value.isNull();
    const bool cellText = cell.typeId() == QMetaType::QString;
    const bool valueText = value.typeId() == QMetaType::QString;
    if (cellText && valueText)
        return cell.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
    if (!cellText && !valueText)
        return cell.toDouble() == value.toDouble();
    bool ok = false;
    const double number = (cellText ? cell : value).toString().trimmed().toDouble(&ok);
    return ok && number == (cellText ? value : cell).toDouble();
}

}  // namespace

void Recordset::checkCurrent() const
{
    if (!m_open)
        throwClosed();
    if (m_row >= m_rowCount)
        throw AppError(DBError::kNoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                                      "requires a current record."));
}

void Recordset::moveNext()
{
    checkCurrent();
    ++m_row;
}

void Recordset::moveFirst()
{
    if (!m_open)
        throwClosed();
    m_row = 0;
}

void Recordset::find(QAnyStringView column, const QVariant& value)
{
    if (!m_open)
        throwClosed();
    const int index = fieldIndex(column);
    if (index < 0)
        field(column);  // throws the not-found error
    const int columns = fieldCount();
    while (m_row < m_rowCount && !sameValue(m_cells[size_t(m_row) * columns + index], value))
        ++m_row;
}

QString Recordset::fieldName(int index) const
{
    return m_names.value(index);
}

int Recordset::fieldIndex(QAnyStringView name) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hashOf(name) & mask;; slot = (slot + 1) & mask) {
        const int index = m_slots[slot];
        if (index < 0)
            return -1;
        if (QAnyStringView::compare(name, m_names.at(index), Qt::CaseInsensitive) == 0)
            return index;
    }
}

const QVariant& Recordset::field(QAnyStringView name) const
{
    if (!m_open)
        throwClosed();
    const int index = fieldIndex(name);
    if (index < 0)
        throw AppError(DBError::kItemNotFound,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return field(index);
}

const QVariant& Recordset::field(int index) const
{
    checkCurrent();
    if (index < 0 || index >= fieldCount())
        throw AppError(DBError::kItemNotFound,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_cells[size_t(m_row) * fieldCount() + index];
}

void Recordset::close()
{
    *this = Recordset();
}

void RecordsetBuilder::setColumns(const QStringList& names)
{
    m_target = Recordset();
    m_target.m_names = names;
    size_t size = 4;
    while (size < size_t(names.size()) * 2)
        size *= 2;
    m_target.m_slots.assign(size, -1);
    const size_t mask = size - 1;
    for (int i = 0; i < names.size(); ++i) {
        // The first of two columns with one name wins, as a lookup by name finds the first.
        if (m_target.fieldIndex(names.at(i)) >= 0)
            continue;
        size_t slot = hashOf(names.at(i)) & mask;
        while (m_target.m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_target.m_slots[slot] = i;
    }
}

void RecordsetBuilder::reserveRows(int rows)
{
    m_target.m_cells.reserve(size_t(rows) * size_t(m_target.fieldCount()));
}

void RecordsetBuilder::finish()
{
    const int columns = m_target.fieldCount();
    m_target.m_rowCount = columns > 0 ? int(m_target.m_cells.size() / size_t(columns)) : 0;
    m_target.m_row = 0;
    m_target.m_open = true;
}
