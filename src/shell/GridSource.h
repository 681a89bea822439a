#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "db/QueryRow.h"
#include "grid/SpreadRowSource.h"

class SpreadGrid;

/// The grid of a list or search window as the entity declares it: its columns (column 1 holds the
/// record's key and is hidden, the entity's columns follow) and how its records are read and written
/// into rows. The reads throw AppError (the repositories' convention); the window shows the failure.
class GridSource {
public:
    virtual ~GridSource() = default;

    /// Number of columns, the key column included.
    virtual int columnCount() const = 0;
    /// Header text and width (in character widths of the grid's font) of a column, counted from 1.
    virtual QString header(int col) const = 0;
    virtual double width(int col) const = 0;

    /// Runs the window's query and writes its records in order into rows 1, 2, ...: the row count is set
    /// once from the number of records, then the cells are written. Returns the number of records.
    virtual int fill(SpreadGrid& grid) const = 0;
    /// Reads one record by key (whatever the window's query conditions) and writes it into the row as
    /// fill writes a row; false, with nothing written, when there is no such record.
    virtual bool fillRow(SpreadGrid& grid, int row, qint64 key) const = 0;
};

/// Writes one cell (kept out of the template so that its header needs no grid).
void WriteGridCell(SpreadGrid& grid, int col, int row, const QString& text);
/// Writes a number into one cell as its value, not as a text.
void WriteGridNumber(SpreadGrid& grid, int col, int row, double value);
/// Fills the grid with the cells write hands the writer row after row (SpreadGrid::fillRows).
void FillGridRows(SpreadGrid& grid, const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write);

/// A grid over the row structs of a repository: each column names a header, a width and the text of a
/// row struct it shows (or, for a number column, the number it holds); the query hands its rows in order to a function (the
/// repository's visiting read, which keeps no rows), the read by key is the repository's.
///
///     using Grid = RowGridSource<UserRow>;
///     Grid grid({{QStringLiteral("사용자 code"), 8, Grid::field(&UserRow::code)},
///                {QStringLiteral("사용자 ID"), 12, Grid::field(&UserRow::loginid)}},
///               [](const Grid::Each& each) { UserRepo::listByOffice(g_nOfficeCode, each); }, &UserRepo::byKey);
template <class Row>
class RowGridSource final : public GridSource {
public:
    struct Column {
        QString header;
        double width = 10;
        std::function<QString(const Row&)> text;
        /// A number column's member (text left empty): the cell holds the number itself, which its number
        /// cell formats and which sums read as it is, with no text made or parsed on the way.
        double Row::*number = nullptr;
    };
    using Each = std::function<void(const Row&)>;
    /// Runs the query and hands each row in order to the function.
    using Query = std::function<void(const Each&)>;
    using ByKey = std::function<std::optional<Row>(qint64)>;
    /// Called after a row's cells are written (colours of a row by its record); may be empty.
    using Decorate = std::function<void(SpreadGrid&, int row, const Row&)>;

    RowGridSource(std::vector<Column> columns, Query query, ByKey byKey, Decorate decorate = {})
        : m_columns(std::move(columns)), m_query(std::move(query)), m_byKey(std::move(byKey)), m_decorate(std::move(decorate))
    {
    }

    /// The text of a member: a text as it is, a number in decimal.
    static std::function<QString(const Row&)> field(QString Row::*member)
    {
        return [member](const Row& r) { return r.*member; };
    }
    static std::function<QString(const Row&)> field(qint64 Row::*member)
    {
        return [member](const Row& r) { return QString::number(r.*member); };
    }

    int columnCount() const override { return int(m_columns.size()); }
    QString header(int col) const override { return m_columns.at(size_t(col - 1)).header; }
    double width(int col) const override { return m_columns.at(size_t(col - 1)).width; }

    int fill(SpreadGrid& grid) const override
    {
        QStringList headers;
        for (const Column& c : m_columns)
            headers << c.header;
        // The rows come straight from the engine as it reads them and their texts go straight into the
        // grid: no copy of the result is made on the way. Rows are kept only where they are decorated,
        // after the grid is filled. A failure part way through leaves the grid with no rows.
        std::vector<Row> kept;
        int count = 0;
        FillGridRows(grid, headers, [&](SpreadRowWriter& cells) {
            const StreamedReads streamed;
            m_query([&](const Row& record) {
                for (const Column& c : m_columns) {
                    if (c.number)
                        cells.append(QVariant(record.*c.number));
                    else
                        cells.append(c.text(record));
                }
                ++count;
                if (m_decorate)
                    kept.push_back(record);
            });
        });
        for (size_t i = 0; i < kept.size(); ++i)
            m_decorate(grid, int(i) + 1, kept[i]);
        return count;
    }

    bool fillRow(SpreadGrid& grid, int row, qint64 key) const override
    {
        const std::optional<Row> found = m_byKey(key);
        if (!found)
            return false;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const Column& column = m_columns[c];
            if (column.number)
                WriteGridNumber(grid, int(c) + 1, row, (*found).*column.number);
            else
                WriteGridCell(grid, int(c) + 1, row, column.text(*found));
        }
        if (m_decorate)
            m_decorate(grid, row, *found);
        return true;
    }

private:
    std::vector<Column> m_columns;
    Query m_query;
    ByKey m_byKey;
    Decorate m_decorate;
};

/// DesignSheet of a list or search window: the columns, header texts and widths of the source, the
/// house style with every option on (no rows), and the key column hidden.
void DesignSheet(SpreadGrid& grid, const GridSource& source);

/// The record key of a grid row (-2 the active row): the number at the start of the text of column 1;
/// 0 when the grid has no rows or the text starts with no number.
qint64 GetSelCode(const SpreadGrid& grid, int row);

/// SyncUpdate of a list or search window: a new record gets a new last row, an edited one is rewritten
/// in the active row (nothing when there is none), read by key through the source; the written row
/// becomes the active row. A failed read shows its box.
void SyncGridRow(SpreadGrid& grid, const GridSource& source, qint32 eUpdateMode, qint64 nCode);
