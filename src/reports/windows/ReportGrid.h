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

/// Appends the rows of the table below the grid's rows, with their row colours.
void AppendReportRows(SpreadGrid& grid, const ReportTable& table);
