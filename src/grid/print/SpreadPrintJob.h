#pragma once

class QPrinter;
class SpreadGrid;

/// The print operations of a grid, on its print properties (SpreadPrintProps).
namespace SpreadPrintJob {

/// Pages the grid's print takes with its present print properties (the range's block included).
int PrintPageCount(SpreadGrid& grid);

/// NextPageBreak set to -1: starts the page breaks over from the first.
void ResetPageBreaks(SpreadGrid& grid);
/// NextPageBreak read: the next row at which the print starts a new page, -1 when none is left.
int NextPageBreak(SpreadGrid& grid);

/// Prints on printer what the grid's print range says, laid out on the printer's paper. False when the
/// printer could not be opened (nothing was printed).
bool StartPrint(SpreadGrid& grid, QPrinter& printer);

}  // namespace SpreadPrintJob
