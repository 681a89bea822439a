#include "db/Recordset.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include <cstring>
#include <mutex>

#include <QStringDecoder>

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
static_assert(kBlockSize / sizeof(const char*) == size_t(1) << 17, "an index block holds 2^kIndexShift row starts");

/// Released blocks of the standard size, reused so that reading a large result does not ask the
/// system for fresh memory each time: fresh memory costs a page fault per page on first use, which for
/// a result of a million rows is more than the engine takes to read them. The pool keeps every block
/// released, so it never holds more than the row sets held at their largest. The services run in one
/// thread; the lock keeps a stray caller from another thread harmless.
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
    case kReal: return 9;
    case kText:
    case kBlob: {
        quint32 bytes = 0;
        std::memcpy(&bytes, cell + 1, 4);
        return 5 + bytes;
    }
    default: return 1;
    }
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

RecordsetBlock::RecordsetBlock(size_t capacity) : m_capacity(capacity)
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
        pool().free.push_back(m_data);
        return;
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

void Recordset::throwClosed()
{
    throw AppError(DBError::kRecordsetClosed, QStringLiteral("Operation is not allowed when the object is closed."));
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
        const char* cell = rowData(m_row);
        for (int i = 0; i < index; ++i)
            cell += cellSize(cell);
        if (sameValue(decodeCell(cell), value))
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

[[noreturn]] void Recordset::throwItemNotFound()
{
    throw AppError(DBError::kItemNotFound,
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

int Recordset::uncachedFieldIndex(QAnyStringView name, int encoding, quint32 hash) const
{
    const int index = fieldIndex(name);
    // Unknown names are not kept: they fail anyway. A full table stops taking names (at most half
    // full, so that a search always meets a free slot).
    if (index < 0 || m_lookupCache.empty() || size_t(m_lookupCacheUsed + 1) * 2 > m_lookupCache.size())
        return index;
    const size_t mask = m_lookupCache.size() - 1;
    size_t slot = hash & mask;
    while (m_lookupCache[slot].index >= 0)
        slot = (slot + 1) & mask;
    LookupCacheEntry& entry = m_lookupCache[slot];
    entry.hash = hash;
    entry.encoding = encoding;
    entry.bytes = QByteArray(static_cast<const char*>(name.data()), name.size_bytes());
    entry.index = index;
    ++m_lookupCacheUsed;
    return index;
}

void Recordset::decodeCurrent() const
{
    m_current.resize(size_t(fieldCount()));
    const char* cell = rowData(m_row);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (QVariant& value : m_current) {
        // A column mostly keeps its kind from row to row: the value of the previous row is overwritten
        // in place, so walking a large result allocates next to nothing. A text that a caller still
        // holds is shared and is copied by the write, so the caller's copy never changes.
        const int type = value.typeId();
        if (cell[0] == kText && type == QMetaType::QString) {
            quint32 bytes = 0;
            std::memcpy(&bytes, cell + 1, 4);
            QString& text = *static_cast<QString*>(value.data());
            text.resize(qsizetype(bytes));
            QChar* begin = text.data();
            QChar* end = decoder.appendToBuffer(begin, QByteArrayView(cell + 5, qsizetype(bytes)));
            text.resize(end - begin);
            cell += 5 + bytes;
        } else if (cell[0] == kInteger && type == QMetaType::LongLong) {
            std::memcpy(value.data(), cell + 1, 8);
            cell += 9;
        } else if (cell[0] == kReal && type == QMetaType::Double) {
            std::memcpy(value.data(), cell + 1, 8);
            cell += 9;
        } else {
            value = decodeCell(cell);
        }
    }
    m_decodedRow = m_row;
}

void Recordset::locateCells() const
{
    m_cells.resize(size_t(fieldCount()));
    const char* cell = rowData(m_row);
    for (const char*& start : m_cells) {
        start = cell;
        cell += cellSize(cell);
    }
    m_cellsRow = m_row;
}

QString Recordset::fieldText(int index) const
{
    const char* cell = cellAt(index);
    if (cell[0] == kText) {
        quint32 bytes = 0;
        std::memcpy(&bytes, cell + 1, 4);
        return QString::fromUtf8(cell + 5, qsizetype(bytes));
    }
    if (cell[0] == kNull)
        return QString();
    return decodeCell(cell).toString();
}

qint64 Recordset::fieldInteger(int index) const
{
    const char* cell = cellAt(index);
    if (cell[0] == kInteger) {
        qint64 value = 0;
        std::memcpy(&value, cell + 1, 8);
        return value;
    }
    if (cell[0] == kNull)
        return 0;
    return decodeCell(cell).toLongLong();
}

double Recordset::fieldReal(int index) const
{
    const char* cell = cellAt(index);
    if (cell[0] == kReal) {
        double value = 0;
        std::memcpy(&value, cell + 1, 8);
        return value;
    }
    if (cell[0] == kNull)
        return 0;
    return decodeCell(cell).toDouble();
}

QVariant Recordset::decodeCell(const char*& cell)
{
    const char kind = cell[0];
    switch (kind) {
    case kInteger: {
        qint64 value = 0;
        std::memcpy(&value, cell + 1, 8);
        cell += 9;
        return QVariant(qlonglong(value));
    }
    case kReal: {
        double value = 0;
        std::memcpy(&value, cell + 1, 8);
        cell += 9;
        return QVariant(value);
    }
    case kText:
    case kBlob: {
        quint32 bytes = 0;
        std::memcpy(&bytes, cell + 1, 4);
        const char* start = cell + 5;
        cell = start + bytes;
        if (kind == kText)
            return QVariant(QString::fromUtf8(start, qsizetype(bytes)));
        return QVariant(QByteArray(start, qsizetype(bytes)));
    }
    default: cell += 1; return QVariant();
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
    // Room for every column under a few spellings (a literal, a QString, upper or lower case).
    m_target.m_lookupCache.assign(std::max<size_t>(16, size * 2), {});
    m_target.m_lookupCacheUsed = 0;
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

char* RecordsetBuilder::newBlock(size_t bytes)
{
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
    if (m_rowSlot)
        *m_rowSlot = m_block;
    return m_block + m_used;
}

void RecordsetBuilder::newIndexBlock()
{
    RecordsetBlock block(kBlockSize);
    m_indexData = reinterpret_cast<const char**>(block.get());
    m_target.m_index.push_back(std::move(block));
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
    m_target.m_rowCount = m_rows;
    m_target.m_row = 0;
    m_target.m_decodedRow = -1;
    m_target.m_cellsRow = -1;
    m_target.m_open = true;
}
