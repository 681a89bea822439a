#include "db/Recordset.h"

#include <type_traits>

#include <cstring>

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

enum CellKind : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };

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
    for (; m_row < m_rowCount; ++m_row) {
        size_t offset = m_rowStart[size_t(m_row)];
        for (int i = 0; i < index; ++i)
            skipCell(m_data.data(), offset);
        if (sameValue(decodeCell(offset), value))
            break;
    }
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
    decodeCurrent();
    return m_current[size_t(index)];
}

void Recordset::skipCell(const char* data, size_t& offset)
{
    const char kind = data[offset++];
    if (kind == kInteger || kind == kReal) {
        offset += 8;
    } else if (kind == kText || kind == kBlob) {
        quint32 bytes = 0;
        std::memcpy(&bytes, data + offset, 4);
        offset += 4 + bytes;
    }
}

QVariant Recordset::decodeCell(size_t& offset) const
{
    const char* data = m_data.data();
    const char kind = data[offset++];
    switch (kind) {
    case kInteger: {
        qint64 value = 0;
        std::memcpy(&value, data + offset, 8);
        offset += 8;
        return QVariant(qlonglong(value));
    }
    case kReal: {
        double value = 0;
        std::memcpy(&value, data + offset, 8);
        offset += 8;
        return QVariant(value);
    }
    case kText:
    case kBlob: {
        quint32 bytes = 0;
        std::memcpy(&bytes, data + offset, 4);
        offset += 4;
        const char* start = data + offset;
        offset += bytes;
        if (kind == kText)
            return QVariant(QString::fromUtf8(start, qsizetype(bytes)));
        return QVariant(QByteArray(start, qsizetype(bytes)));
    }
    default:
        return QVariant();
    }
}

void Recordset::decodeCurrent() const
{
    if (m_decodedRow == m_row)
        return;
    size_t offset = m_rowStart[size_t(m_row)];
    m_current.resize(size_t(fieldCount()));
    for (QVariant& value : m_current)
        value = decodeCell(offset);
    m_decodedRow = m_row;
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

void RecordsetBuilder::appendBytes(const void* data, size_t bytes)
{
    const char* begin = static_cast<const char*>(data);
    m_target.m_data.insert(m_target.m_data.end(), begin, begin + bytes);
}

void RecordsetBuilder::appendNull()
{
    m_target.m_data.push_back(kNull);
}

void RecordsetBuilder::appendInteger(qint64 value)
{
    m_target.m_data.push_back(kInteger);
    appendBytes(&value, 8);
}

void RecordsetBuilder::appendReal(double value)
{
    m_target.m_data.push_back(kReal);
    appendBytes(&value, 8);
}

void RecordsetBuilder::appendText(const char* utf8, int bytes)
{
    m_target.m_data.push_back(kText);
    const quint32 length = quint32(bytes);
    appendBytes(&length, 4);
    appendBytes(utf8, length);
}

void RecordsetBuilder::appendBlob(const void* data, int bytes)
{
    m_target.m_data.push_back(kBlob);
    const quint32 length = quint32(bytes);
    appendBytes(&length, 4);
    appendBytes(data, length);
}

void RecordsetBuilder::finish()
{
    m_target.m_rowCount = int(m_target.m_rowStart.size());
    m_target.m_row = 0;
    m_target.m_decodedRow = -1;
    m_target.m_open = true;
}
