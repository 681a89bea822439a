#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

/// A written .xlsx workbook read back for tests: the zip is opened with libarchive and the sheet, the
/// shared strings and the styles are parsed, so that a test sees each cell as Excel would: its text or
/// number, its number format and whether it is bold and how it is aligned.
struct XlsxCell {
    bool isNumber = false;
    double number = 0;
    QString text;  // the text of a text cell; the number as written for a number cell
    bool bold = false;
    QString hAlign;  // "center", "left", "right" or "" (general)
    QString vAlign;  // "center", "top", "bottom" or "" (bottom, Excel's default)
    QString numFmt;  // format code of the cell's number format ("General" when none)
};

struct XlsxBook {
    QStringList entries;             // the files in the zip
    QStringList sheetNames;          // in the workbook's order
    QHash<QString, XlsxCell> cells;  // first sheet, by reference ("A1")
    QSet<int> hiddenRows;            // 1-based
    QHash<int, double> colWidths;    // 1-based column -> width
    QStringList merged;              // the merged ranges ("A1:C1"), in the sheet's order
    int lastRow = 0;
    int lastCol = 0;

    /// The cell at a reference; an empty (default) cell when the sheet has none there.
    XlsxCell cell(const QString& ref) const { return cells.value(ref); }
    bool has(const QString& ref) const { return cells.contains(ref); }
    /// The merged range that holds a cell ("A1:C1"); "" when the cell is merged with no other.
    QString mergedRangeAt(const QString& ref) const;
    /// The width a column was set to, in characters (the file holds it with the cell padding libxlsxwriter
    /// adds: 5/7 of a character).
    double columnWidth(int col) const { return colWidths.value(col) - 5.0 / 7.0; }
    /// The width of a text in the workbook's default font (Calibri 11, bold when told), in the sheet's
    /// unit of width: the width of "0" in that font.
    static double textWidth(const QString& text, bool bold);

    /// Reads a workbook; nullopt with the reason in error when the file is no readable zip or holds
    /// malformed XML.
    static std::optional<XlsxBook> read(const QString& file, QString* error = nullptr);
};
