#pragma once
#include <QString>
#include <QVariant>
#include <vector>

#include "grid/SpreadColumn.h"

/// A read-only table of rows that fills a grid (the grid's DataSource): the database layer's row set is
/// adapted to this, so the grid depends on no database header. Rows and columns count from 0 here.
class SpreadRowSource {
public:
    virtual ~SpreadRowSource() = default;
    virtual int columnCount() const = 0;
    /// Name of column c, shown as its header text.
    virtual QString columnName(int c) const = 0;
    virtual int rowCount() const = 0;
    /// Value at row r, column c; a null QVariant for a missing value.
    virtual QVariant value(int r, int c) const = 0;
};

/// Takes the cells of a fill (SpreadGrid::fillRows) row after row, straight into the grid's own storage,
/// so that a large result passes through no table of its own on the way in.
class SpreadRowWriter {
public:
    /// The next cell: columns 1, 2, ... of a row, after its last column the first of the next row.
    void append(const QVariant& value)
    {
        m_columns[m_next].append(value);
        advance();
    }
    void append(const QString& text)
    {
        m_columns[m_next].append(QVariant(text));
        advance();
    }
    /// Rows begun so far.
    int rows() const { return m_count > 0 ? int(m_columns[0].size()) : 0; }

private:
    friend class SpreadModel;
    SpreadRowWriter(SpreadColumn* columns, int count) : m_columns(columns), m_count(count) {}
    void advance()
    {
        if (++m_next == m_count)
            m_next = 0;
    }

    SpreadColumn* m_columns;
    int m_count;
    int m_next = 0;
};
