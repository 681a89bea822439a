#pragma once
#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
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
/// Field names are compared without regard to case.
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
    /// null QVariant for a null field.
    const QVariant& field(QAnyStringView name) const;
    /// Value of the current row's field by position, 0 being the first column.
    const QVariant& field(int index) const;
    /// Position of a column, -1 when the query has none of that name.
    int fieldIndex(QAnyStringView name) const;

    /// Closes the row set and drops its rows.
    void close();

private:
    friend class RecordsetBuilder;
    /// Where a row begins: a block of the row data and the offset in it.
    struct RowStart {
        quint32 block;
        quint32 offset;
    };
    void checkCurrent() const;
    const char* rowData(int row) const { return m_blocks[m_rowStart[size_t(row)].block].get() + m_rowStart[size_t(row)].offset; }
    QVariant decodeCell(const char* data, int column) const;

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
    /// two blocks. Only the fields read are turned into values, for the current row, so a large result
    /// costs little more memory than its data, and blocks are reused from one row set to the next.
    std::vector<RecordsetBlock> m_blocks;
    std::vector<RowStart> m_rowStart;
    /// Offsets of the current row's cells (from the row's start) and the values read so far.
    mutable std::vector<quint32> m_cellOffsets;
    mutable std::vector<QVariant> m_current;
    mutable std::vector<bool> m_decoded;
    mutable int m_indexedRow = -1;
    void indexCurrent() const;
};

/// Fills a row set; used by the database services only.
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(Recordset& target) : m_target(target) {}
    void setColumns(const QStringList& names);
    /// Starts the next row; its cells follow in column order.
    void beginRow();
    void appendNull() { put(char(0), nullptr, 0); }
    void appendInteger(qint64 value) { put(char(1), &value, 8); }
    void appendReal(double value) { put(char(2), &value, 8); }
    void appendText(const char* utf8, int bytes) { putSized(char(3), utf8, quint32(bytes)); }
    void appendBlob(const void* data, int bytes) { putSized(char(4), data, quint32(bytes)); }
    /// Opens the row set on its first row.
    void finish();

private:
    void put(char kind, const void* data, size_t bytes);
    void putSized(char kind, const void* data, quint32 bytes);
    /// Makes room for the given bytes, moving the row begun so far into a new block when needed.
    char* reserve(size_t bytes);

    Recordset& m_target;
    char* m_block = nullptr;
    size_t m_used = 0;
    size_t m_capacity = 0;
    size_t m_rowOffset = 0;
};
