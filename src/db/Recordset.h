#pragma once
#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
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

    bool m_open = false;
    int m_rowCount = 0;
    int m_row = 0;
    QStringList m_names;
    std::vector<int> m_slots;  // open-addressing table of column positions, by folded name hash
    std::vector<QVariant> m_cells;  // row after row
};

/// Fills a row set; used by the database services only.
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(Recordset& target) : m_target(target) {}
    void setColumns(const QStringList& names);
    /// Appends the next cell (row after row, column after column).
    void append(QVariant&& value) { m_target.m_cells.push_back(std::move(value)); }
    void reserveRows(int rows);
    /// Opens the row set on its first row.
    void finish();

private:
    Recordset& m_target;
};
