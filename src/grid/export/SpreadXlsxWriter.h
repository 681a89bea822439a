#pragma once
#include <QString>

#include "grid/SpreadGrid.h"

class FigureShapes;

/// Writes a grid to an Excel workbook (.xlsx) with libxlsxwriter in constant-memory mode, so that the
/// memory used stays flat however many rows the grid holds.
///
/// What the sheet holds, row for row as the grid shows it:
/// - rows 1..MaxRows of the grid, from the sheet's first row; rows the grid hides are written hidden;
/// - the columns the grid shows, in order and without gaps (hidden columns are left out), each as wide
///   as in the grid (the grid's column width is in character widths, as the sheet's is), and wider where
///   its widest figure needs more (ColumnWidth);
/// - number cells, formula cells and cells holding a number value as numbers: number cells in the
///   grid's number format (decimal places, thousands separator, negatives in red), the others in the
///   general format; every other cell as text (a button cell as its caption);
/// - bold and the horizontal and vertical alignment the grid gives a cell;
/// - before the columns, the row-header columns of a grid whose row headers have a layout of their own
///   (RowHeaderColumns);
/// - a joined block (joined cells, joined row-header cells, a run of equal texts in a merging column) as
///   one merged range over the sheet cells it covers, its text in the first of them (a block anchored
///   in a hidden column: the anchor's text); the other cells hold nothing. A joined cell lying within a
///   run of its merging column gives way to the run, as on the screen.
/// Header rows of the grid are not written by themselves: the caller copies them into data rows first.
///
/// The file appears under its name only when it is complete: the workbook is written under a hidden
/// temporary name in the same folder and renamed at the end, and an existing file is never replaced.
/// Each export appends one line to the log file: the time, the file, the sheet, the rows and columns
/// written and the result (with the reason of a failure).
class SpreadXlsxWriter final : public SpreadExcelWriter {
public:
    bool exportSheet(const SpreadGrid& grid, const QString& file, const QString& sheetName, const QString& logFile) override;
    /// The grid has one sheet: the book is that sheet, named "Sheet1".
    bool exportBook(const SpreadGrid& grid, const QString& file, const QString& logFile) override;

    /// The row-header columns written before the grid's columns: all of them when the grid shows row
    /// headers with a layout or texts of their own (several row-header columns, joined row-header cells,
    /// a row's own caption; each block merged, its text centred and bold); 0 for a plain numbered row
    /// header.
    static int RowHeaderColumns(const SpreadGrid& grid);

    /// The width a sheet column is given, in the sheet's character widths: the grid column's set width,
    /// or the width its widest figure (number in its format, or code) needs in the sheet's font
    /// (kSheetFont at kSheetFontPoints, bold for a bold cell) with kFigureMargin to spare for the
    /// cell's margins and for the fonts a spreadsheet puts in its place, whichever is wider.
    static double ColumnWidth(double designed, const FigureShapes& figures);
    /// The workbook's default font, which every cell is written in.
    static constexpr const char* kSheetFont = "Calibri";
    static constexpr double kSheetFontPoints = 11;
    /// Character widths a column keeps beyond its widest figure.
    static constexpr double kFigureMargin = 1.0;

    /// The writer SpreadGrid uses while no other is installed.
    static SpreadXlsxWriter& instance();

    /// Why the last export failed (empty after a success).
    QString lastError() const { return m_lastError; }

private:
    bool write(const SpreadGrid& grid, const QString& file, const QString& sheetName, const QString& logFile);

    QString m_lastError;
};
