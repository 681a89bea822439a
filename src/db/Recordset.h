#pragma once
#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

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
    void checkCurrent() const;
    /// Decodes the current row into m_current unless it is there already.
    void decodeCurrent() const;
    QVariant decodeCell(size_t& offset) const;
    static void skipCell(const char* data, size_t& offset);

    bool m_open = false;
    int m_rowCount = 0;
    int m_row = 0;
    QStringList m_names;
    std::vector<int> m_slots;  // open-addressing table of column positions, by folded name hash
    /// The rows in a compact form, one after another: per cell a kind byte, then 8 bytes for a number,
    /// or a 4-byte length and the bytes for a text (UTF-8) or binary value. Only the current row is
    /// decoded into values, so a large result costs little more memory than its data.
    std::vector<char> m_data;
    std::vector<size_t> m_rowStart;
    mutable std::vector<QVariant> m_current;
    mutable int m_decodedRow = -1;
};

/// Fills a row set; used by the database services only.
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(Recordset& target) : m_target(target) {}
    void setColumns(const QStringList& names);
    /// Starts the next row; its cells follow in column order.
    void beginRow() { m_target.m_rowStart.push_back(m_target.m_data.size()); }
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char* utf8, int bytes);
    void appendBlob(const void* data, int bytes);
    /// Opens the row set on its first row.
    void finish();

private:
    void appendBytes(const void* data, size_t bytes);
    Recordset& m_target;
};
