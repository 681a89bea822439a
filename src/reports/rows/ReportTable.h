#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

/// What a report computation hands its window: the columns and the rows of the result, with no widget in
/// sight. One renderer (reports/windows/ReportGrid.h) puts it into the report's grid, from where printing
/// and the Excel export take it.

/// How a column's cells read.
enum class ReportCellKind {
    Text,    ///< shown as written
    Number,  ///< a number cell: plain number text in, thousands separators and the column's decimals shown
};

/// One column: header text, width in character widths of the grid's font, kind and decimals (numbers).
struct ReportColumn {
    QString header;
    double width = 8;
    ReportCellKind kind = ReportCellKind::Text;
    int decimals = 0;
    bool hidden = false;
};

/// One row: the texts of its cells from column 1 on (fewer than the columns leave the rest empty; a
/// number cell's text is a plain number such as "-1234.5", or empty), and a colour for the whole row.
struct ReportRow {
    QStringList cells;
    /// Colour number r + 256·g + 65536·b of the whole row; only when hasBackColor.
    quint32 backColor = 0;
    bool hasBackColor = false;
    /// One cell from column 1 across every column, showing column 1's text even when that column is hidden.
    bool merged = false;
};

/// A number as a number cell's plain text: no exponent, no trailing zeros ("286000", "0.5", "-12"), and
/// every digit the value holds, so that the cell keeps the value unrounded ("0.30000000000000004",
/// "0.3333333333333333"); the column's decimals round it only where it is shown.
inline QString ReportNumberText(double value)
{
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

/// The rows of a report as they go into its grid, in order.
struct ReportTable {
    std::vector<ReportRow> rows;
    bool empty() const { return rows.empty(); }
};
