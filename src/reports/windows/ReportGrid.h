#pragma once
#include <vector>

#include "reports/rows/ReportTable.h"

class SpreadGrid;

/// The one renderer of the reports: puts the columns and rows of a report table into the report's grid.
/// Printing and the Excel export take the grid from there.

/// The house style options of a report's grid (CommonSpreadDesign), all on unless a report says otherwise.
struct ReportSheetStyle {
    bool locked = true;
    bool clearRows = true;
    bool sortable = true;
    bool singleRowSelect = true;
    bool bandedRows = true;
};

/// The grid design of a report: the columns with their header texts and widths, the house style, both
/// scroll bars, number cells (with thousands separators and the column's decimals, taking any value a
/// report computes: a number is never cut to an input range) and the hidden columns.
void DesignReportSheet(SpreadGrid& grid, const std::vector<ReportColumn>& columns, const ReportSheetStyle& style = {});

/// Rebuilds the columns of a report whose columns change at each query: the grid gets exactly these
/// columns (whatever stood beyond them goes, spans and header texts included), with their header texts,
/// widths, number cells and hidden columns, without touching the grid's house style.
void DesignReportColumns(SpreadGrid& grid, const std::vector<ReportColumn>& columns);

/// A text of the top header row over a run of columns (from 1) in a grid with two header rows.
struct ReportHeaderGroup {
    int firstCol = 0;
    int cols = 1;
    QString text;
};

/// Two column-header rows: each group's text stands in the top row as one cell over its columns, whose
/// own headers move to the second row; a column in no group shows its header as one cell over both rows.
/// Call after the columns are designed.
void SetReportHeaderGroups(SpreadGrid& grid, const std::vector<ReportHeaderGroup>& groups);

/// Joins the cells of a row from a column over a number of columns (a total row's label).
void JoinReportCells(SpreadGrid& grid, int row, int firstCol, int cols);

/// Appends the rows of the table below the grid's rows, with their row colours.
void AppendReportRows(SpreadGrid& grid, const ReportTable& table);
