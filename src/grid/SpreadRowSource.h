#pragma once
#include <QString>
#include <QVariant>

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
