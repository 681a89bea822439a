#pragma once
#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

/// A block of row data, returned to a shared pool when the row set lets it go.
class RecordsetBlock {
public:
    RecordsetBlock() = default;
    explicit RecordsetBlock(size_t capacity);
    ~RecordsetBlock();
    RecordsetBlock(RecordsetBlock&& other) noexcept;
    RecordsetBlock& operator=(RecordsetBlock&& other) noexcept;
    char* get() const { return m_data; }
    size_t capacity() const { return m_capacity; }

private:
    char* m_data = nullptr;
    size_t m_capacity = 0;
};

/// A read-only snapshot of all rows of one query, as DBOpenRecordset hands it back: every row is
/// fetched when the query runs, so the row count is known at once and no open read holds a lock.
/// The caller owns it and closes it with CloseRecordset; a closed (or never opened) row set is empty.
///
/// Reading a field at the end of the rows, by a name or position the query does not have, or on a
/// closed row set throws AppError (DBError::kNoCurrentRecord, kItemNotFound, kRecordsetClosed).
/// Field names are compared without regard to case. A row set can be moved, not copied.
class Recordset {
public:
    Recordset() = default;

    /// True between a successful DBOpenRecordset and CloseRecordset.
    bool isOpen() const { return m_open; }
    /// Number of rows (0 when closed).
    int recordCount() const { return m_open ? m_rowCount : 0; }
    /// True when there is no current row (no rows, or moved past the last one).
    bool eof() const { return !m_open || m_row >= m_rowCount; }
    /// Moves to the next row. Throws AppError when already at the end or closed.
    void moveNext();
    /// Moves to the first row (stays at the end when there is none). Throws AppError when closed.
    void moveFirst();
    /// Moves forward, from the current row on, to the first row whose column equals the value (texts
    /// without regard to case, numbers by value); at the end of the rows when none does. Throws
    /// AppError for an unknown column or a closed row set.
    void find(QAnyStringView column, const QVariant& value);

    /// Number of columns.
    int fieldCount() const { return int(m_names.size()); }
    /// Name of a column as the query gives it.
    QString fieldName(int index) const;
    /// Value of the current row's field by column name: qlonglong, double, QString, QByteArray, or a
    /// null QVariant for a null field. The reference is valid until the row set moves or closes.
    const QVariant& field(QAnyStringView name) const
    {
        if (!m_open)
            throwClosed();
        const int index = cachedFieldIndex(name);
        if (index < 0)
            throwItemNotFound();
        return currentValue(index);
    }
    /// Value of the current row's field by position, 0 being the first column.
    const QVariant& field(int index) const
    {
        if (index < 0 || index >= fieldCount()) {
            checkCurrent();
            throwItemNotFound();
        }
        return currentValue(index);
    }
    /// Position of a column, -1 when the query has none of that name.
    int fieldIndex(QAnyStringView name) const;

    /// Reads of the current row's field by position that build no QVariant, for code that maps many rows
    /// into types of its own: each gives what field(index) converted gives (QVariant::toString,
    /// toLongLong, toDouble), a null field the null text or 0. They fail as field(index) does.
    bool fieldIsNull(int index) const { return *cellAt(index) == 0; }
    QString fieldText(int index) const;
    qint64 fieldInteger(int index) const;
    double fieldReal(int index) const;

    /// Closes the row set and drops its rows.
    void close();

private:
    friend class RecordsetBuilder;
    /// Row starts per index block (a block of pointers).
    static constexpr int kIndexShift = 17;
    static constexpr int kIndexMask = (1 << kIndexShift) - 1;
    void checkCurrent() const;
    [[noreturn]] static void throwItemNotFound();
    [[noreturn]] static void throwClosed();
    const QVariant& currentValue(int index) const
    {
        if (m_row >= m_rowCount || !m_open)
            checkCurrent();
        if (m_decodedRow != m_row)
            decodeCurrent();
        return m_current[size_t(index)];
    }
    const char* rowData(int row) const
    {
        return reinterpret_cast<const char* const*>(m_index[size_t(row) >> kIndexShift].get())[row & kIndexMask];
    }
    /// Decodes the cell that begins at the pointer and moves the pointer past it.
    static QVariant decodeCell(const char*& cell);
    void decodeCurrent() const;
    /// Where the current row's field begins in the row data.
    const char* cellAt(int index) const
    {
        if (index < 0 || index >= fieldCount()) {
            checkCurrent();
            throwItemNotFound();
        }
        if (m_row >= m_rowCount || !m_open)
            checkCurrent();
        if (m_cellsRow != m_row)
            locateCells();
        return m_cells[size_t(index)];
    }
    void locateCells() const;

    bool m_open = false;
    int m_rowCount = 0;
    int m_row = 0;
    QStringList m_names;
    /// Lower-case names for a fast comparison with ASCII names (empty for names that are not ASCII).
    std::vector<QByteArray> m_asciiNames;
    std::vector<int> m_slots;  // open-addressing table of the ASCII names' positions, by folded hash
    std::vector<int> m_nonAsciiNames;
    /// The rows in a compact form, one after another in blocks: per cell a kind byte, then 8 bytes for a
    /// number, or a 4-byte length and the bytes for a text (UTF-8) or binary value. A row never spans
    /// two blocks. Only the current row is turned into values, when a field of it is read, so a large result
    /// costs little more memory than its data. Blocks are reused from one row set to the next, so that
    /// a large result does not take fresh memory from the system on every query.
    std::vector<RecordsetBlock> m_blocks;
    /// Where each row begins, in blocks of pointers taken from the same reused storage.
    std::vector<RecordsetBlock> m_index;

    /// Callers name the same fields row after row: a small table keyed by the name's text (exactly as
    /// given, in its encoding) answers them without comparing names letter by letter.
    struct LookupCacheEntry {
        quint32 hash = 0;
        int encoding = 0;
        int index = -1;  // -1: a free slot
        QByteArray bytes;
    };
    /// A cheap hash of the name's bytes: its length, its first and its last eight bytes (names differ
    /// there); names that meet anyway take the next slot.
    static quint32 contentHash(const char* data, qsizetype bytes, int encoding)
    {
        quint64 head = 0;
        quint64 tail = 0;
        if (bytes >= 8) {
            std::memcpy(&head, data, 8);
            std::memcpy(&tail, data + bytes - 8, 8);
        } else {
            std::memcpy(&head, data, size_t(bytes));
        }
        quint64 hash = (head ^ (quint64(bytes) << 56) ^ quint64(encoding)) * 0x9E3779B97F4A7C15ull;
        hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
        return quint32(hash >> 32);
    }
    int cachedFieldIndex(QAnyStringView name) const
    {
        const int encoding = name.visit([](auto view) {
            using View = decltype(view);
            return std::is_same_v<View, QStringView> ? 2 : std::is_same_v<View, QLatin1StringView> ? 1 : 0;
        });
        const auto* data = static_cast<const char*>(name.data());
        const qsizetype bytes = name.size_bytes();
        const quint32 hash = contentHash(data, bytes, encoding);
        const size_t mask = m_lookupCache.size() - 1;
        for (size_t slot = hash & mask; !m_lookupCache.empty(); slot = (slot + 1) & mask) {
            const LookupCacheEntry& entry = m_lookupCache[slot];
            if (entry.index < 0)
                break;
            if (entry.hash == hash && entry.encoding == encoding && entry.bytes.size() == bytes
                && std::memcmp(entry.bytes.constData(), data, size_t(bytes)) == 0)
                return entry.index;
        }
        return uncachedFieldIndex(name, encoding, hash);
    }
    int uncachedFieldIndex(QAnyStringView name, int encoding, quint32 hash) const;
    /// Open addressing, at most half full; sized when the columns are set.
    mutable std::vector<LookupCacheEntry> m_lookupCache;
    mutable int m_lookupCacheUsed = 0;
    /// The current row's values, decoded when one of its fields is first read.
    mutable std::vector<QVariant> m_current;
    mutable int m_decodedRow = -1;
    /// Where each field of the current row begins, found when a field of it is first read by kind.
    mutable std::vector<const char*> m_cells;
    mutable int m_cellsRow = -1;
};

/// Fills a row set; used by the database services only.
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(Recordset& target) : m_target(target) {}
    void setColumns(const QStringList& names);
    /// Starts the next row; its cells follow in column order.
    void beginRow()
    {
        if (!m_block)
            newBlock(0);
        if ((m_rows & Recordset::kIndexMask) == 0)
            newIndexBlock();
        m_rowOffset = m_used;
        m_rowSlot = m_indexData + (m_rows & Recordset::kIndexMask);
        *m_rowSlot = m_block + m_used;
        ++m_rows;
    }
    void appendNull()
    {
        *reserve(1) = 0;
        ++m_used;
    }
    void appendInteger(qint64 value) { putFixed(char(1), &value); }
    void appendReal(double value) { putFixed(char(2), &value); }
    void appendText(const char* utf8, int bytes) { putSized(char(3), utf8, quint32(bytes)); }
    void appendBlob(const void* data, int bytes) { putSized(char(4), data, quint32(bytes)); }
    /// Opens the row set on its first row.
    void finish();

private:
    void putFixed(char kind, const void* eightBytes)
    {
        char* out = reserve(9);
        out[0] = kind;
        std::memcpy(out + 1, eightBytes, 8);
        m_used += 9;
    }
    void putSized(char kind, const void* data, quint32 bytes);
    /// Room for the given bytes at the end of the current block.
    char* reserve(size_t bytes) { return m_block && m_used + bytes <= m_capacity ? m_block + m_used : newBlock(bytes); }
    /// Starts a new block, moving the row begun so far into it, so a row never spans two blocks.
    char* newBlock(size_t bytes);
    void newIndexBlock();

    Recordset& m_target;
    char* m_block = nullptr;
    size_t m_used = 0;
    size_t m_capacity = 0;
    size_t m_rowOffset = 0;
    int m_rows = 0;
    const char** m_indexData = nullptr;
    /// The index entry of the row being written (nullptr before the first row).
    const char** m_rowSlot = nullptr;
};
