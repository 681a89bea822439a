#include "db/Recordset.h"

#include <type_traits>
#include <utility>

#include <cstring>
#include <mutex>

#include "core/AppError.h"
#include "db/DBErrors.h"

namespace {

quint32 foldIn(quint32 hash, char16_t u)
{
    if (u >= u'A' && u <= u'Z')
        u = char16_t(u + 32);
    return (hash ^ u) * 16777619u;
}

/// A cheap hash of a name from its length and a few of its characters, ASCII letters folded to lower
/// case, so that names differing only in case meet. Used for ASCII column names only; any view of such
/// a name (UTF-16, Latin-1 or UTF-8) gives the same hash, since its code units are the characters.
quint32 hashOf(QAnyStringView name)
{
    return name.visit([](auto view) -> quint32 {
        const qsizetype size = view.size();
        if (size == 0)
            return 0;
        auto unit = [&view](qsizetype i) {
            if constexpr (std::is_same_v<decltype(view), QStringView>)
                return char16_t(view[i].unicode());
            else
                return char16_t(static_cast<unsigned char>(view.data()[i]));
        };
        quint32 hash = 2166136261u ^ quint32(size);
        hash = foldIn(hash, unit(0));
        hash = foldIn(hash, unit(size - 1));
        hash = foldIn(hash, unit(size / 2));
        hash = foldIn(hash, unit(size / 3));
        return foldIn(hash, unit((2 * size) / 3));
    });
}

enum CellKind : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };

constexpr size_t kBlockSize = size_t(1) << 20;
/// Blocks kept for the next row sets: enough for a few hundred thousand rows.
constexpr size_t kPoolLimit = 64;

/// Released blocks of the standard size, reused so that reading a large result does not ask the
/// system for fresh memory each time. The services run in one thread; the lock keeps a stray caller
/// from another thread harmless.
struct BlockPool {
    std::mutex mutex;
    std::vector<char*> free;
    ~BlockPool()
    {
        for (char* block : free)
            delete[] block;
    }
};

BlockPool& pool()
{
    static BlockPool instance;
    return instance;
}

bool asciiFoldedEquals(QByteArrayView view, const QByteArray& folded)
{
    if (view.size() != folded.size())
        return false;
    for (qsizetype i = 0; i < view.size(); ++i) {
        char c = view[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != folded[i])
            return false;
    }
    return true;
}

quint32 cellSize(const char* cell)
{
    switch (cell[0]) {
    case kInteger:
    case kReal:
        return 9;
    case kText:
    case kBlob: {
        quint32 bytes = 0;
        std::memcpy(&bytes, cell + 1, 4);
        return 5 + bytes;
    }
    default:
        return 1;
    }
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

RecordsetBlock::RecordsetBlock(size_t capacity)
    : m_capacity(capacity)
{
    if (capacity == kBlockSize) {
        std::lock_guard lock(pool().mutex);
        if (!pool().free.empty()) {
            m_data = pool().free.back();
            pool().free.pop_back();
            return;
        }
    }
    m_data = new char[capacity];
}

RecordsetBlock::~RecordsetBlock()
{
    if (!m_data)
        return;
    if (m_capacity == kBlockSize) {
        std::lock_guard lock(pool().mutex);
        if (pool().free.size() < kPoolLimit) {
            pool().free.push_back(m_data);
            return;
        }
    }
    delete[] m_data;
}

RecordsetBlock::RecordsetBlock(RecordsetBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0))
{
}

RecordsetBlock& RecordsetBlock::operator=(RecordsetBlock&& other) noexcept
{
    if (this != &other) {
        RecordsetBlock old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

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
        if (sameValue(decodeCell(rowData(m_row), index), value))
            break;
    }
}

QString Recordset::fieldName(int index) const
{
    return m_names.value(index);
}

int Recordset::fieldIndex(QAnyStringView name) const
{
    if (!m_slots.empty()) {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hashOf(name) & mask;; slot = (slot + 1) & mask) {
            const int index = m_slots[slot];
            if (index < 0)
                break;
            const QByteArray& ascii = m_asciiNames[size_t(index)];
            const bool same = name.visit([&](auto view) {
                if constexpr (std::is_same_v<decltype(view), QStringView>)
                    return view.compare(QLatin1StringView(ascii), Qt::CaseInsensitive) == 0;
                else
                    return asciiFoldedEquals(QByteArrayView(view.data(), view.size()), ascii);
            });
            if (same)
                return index;
        }
    }
    // Names that are not ASCII (such as Hangul aliases) are few: compared one by one.
    for (const int index : m_nonAsciiNames) {
        if (QAnyStringView::compare(name, m_names.at(index), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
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
    indexCurrent();
    const size_t i = size_t(index);
    if (!m_decoded[i]) {
        m_current[i] = decodeCell(rowData(m_row), index);
        m_decoded[i] = true;
    }
    return m_current[i];
}

void Recordset::indexCurrent() const
{
    if (m_indexedRow == m_row)
        return;
    const size_t columns = size_t(fieldCount());
    m_cellOffsets.resize(columns);
    m_current.resize(columns);
    m_decoded.assign(columns, false);
    const char* data = rowData(m_row);
    quint32 offset = 0;
    for (size_t i = 0; i < columns; ++i) {
        m_cellOffsets[i] = offset;
        offset += cellSize(data + offset);
    }
    m_indexedRow = m_row;
}

QVariant Recordset::decodeCell(const char* row, int column) const
{
    const char* cell = row;
    if (m_indexedRow == m_row && row == rowData(m_row)) {
        cell = row + m_cellOffsets[size_t(column)];
    } else {
        for (int i = 0; i < column; ++i)
            cell += cellSize(cell);
    }
    switch (cell[0]) {
    case kInteger: {
        qint64 value = 0;
        std::memcpy(&value, cell + 1, 8);
        return QVariant(qlonglong(value));
    }
    case kReal: {
        double value = 0;
        std::memcpy(&value, cell + 1, 8);
        return QVariant(value);
    }
    case kText:
    case kBlob: {
        quint32 bytes = 0;
        std::memcpy(&bytes, cell + 1, 4);
        if (cell[0] == kText)
            return QVariant(QString::fromUtf8(cell + 5, qsizetype(bytes)));
        return QVariant(QByteArray(cell + 5, qsizetype(bytes)));
    }
    default:
        return QVariant();
    }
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
        const QString& name = names.at(i);
        bool ascii = true;
        for (const QChar c : name)
            ascii = ascii && c.unicode() < 128;
        m_target.m_asciiNames.push_back(ascii ? name.toLower().toLatin1() : QByteArray());
        // The first of two columns with one name wins, as a lookup by name finds the first.
        if (m_target.fieldIndex(name) >= 0)
            continue;
        if (!ascii) {
            m_target.m_nonAsciiNames.push_back(i);
            continue;
        }
        size_t slot = hashOf(name) & mask;
        while (m_target.m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_target.m_slots[slot] = i;
    }
}

void RecordsetBuilder::beginRow()
{
    m_rowOffset = m_used;
    m_target.m_rowStart.push_back({quint32(m_target.m_blocks.size() - (m_block ? 1 : 0)), quint32(m_used)});
}

char* RecordsetBuilder::reserve(size_t bytes)
{
    if (m_block && m_used + bytes <= m_capacity)
        return m_block + m_used;
    // A new block; the part of the row written so far moves along, so a row never spans two blocks.
    const size_t rowSoFar = m_block ? m_used - m_rowOffset : 0;
    const size_t needed = rowSoFar + bytes;
    RecordsetBlock block(needed <= kBlockSize ? kBlockSize : needed * 2);
    if (rowSoFar > 0)
        std::memcpy(block.get(), m_block + m_rowOffset, rowSoFar);
    m_block = block.get();
    m_capacity = block.capacity();
    m_target.m_blocks.push_back(std::move(block));
    m_used = rowSoFar;
    m_rowOffset = 0;
    if (!m_target.m_rowStart.empty())
        m_target.m_rowStart.back() = {quint32(m_target.m_blocks.size() - 1), 0};
    return m_block + m_used;
}

void RecordsetBuilder::put(char kind, const void* data, size_t bytes)
{
    char* out = reserve(1 + bytes);
    out[0] = kind;
    if (bytes > 0)
        std::memcpy(out + 1, data, bytes);
    m_used += 1 + bytes;
}

void RecordsetBuilder::putSized(char kind, const void* data, quint32 bytes)
{
    char* out = reserve(5 + size_t(bytes));
    out[0] = kind;
    std::memcpy(out + 1, &bytes, 4);
    if (bytes > 0)
        std::memcpy(out + 5, data, bytes);
    m_used += 5 + size_t(bytes);
}

void RecordsetBuilder::finish()
{
    m_target.m_rowCount = int(m_target.m_rowStart.size());
    m_target.m_row = 0;
    m_target.m_indexedRow = -1;
    m_target.m_open = true;
}
