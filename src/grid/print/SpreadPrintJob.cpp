/*
 * Counts, lists and prints a grid's pages, laying them out afresh from the grid's print properties
 * for each count, break list or print. The break list and the place reached in it are kept in
 * those properties, so ResetPageBreaks must run before NextPageBreak can walk the rows.
 */
#include "grid/print/SpreadPrintJob.h"

#include <QPainter>
#include <QPrinter>

#include "grid/SpreadGrid.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPagePainter.h"
#include "grid/print/SpreadPrintProps.h"

namespace SpreadPrintJob {

int PrintPageCount(SpreadGrid& grid)
{
    return SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).pageCount();
}

void ResetPageBreaks(SpreadGrid& grid)
{
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    props.pageBreaks = SpreadPageLayout::build(grid, props).breakRows();
    props.nextBreakIndex = 0;
}

int NextPageBreak(SpreadGrid& grid)
{
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    // Also the case before any reset, when the list is still empty.
    if (props.nextBreakIndex >= props.pageBreaks.size())
        return -1;
    return props.pageBreaks[props.nextBreakIndex++];
}

bool StartPrint(SpreadGrid& grid, QPrinter& printer)
{
    SpreadPrintProps& props = SpreadPrintProps::of(grid);
    // The printer's paper replaces the stored one before the layout is built, because the page
    // count depends on it.
    props.pageSize = printer.pageLayout().pageSize();
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, props);
    const int count = layout.pageCount();
    int first = 1;
    int last = count;
    if (props.PrintRange == SpreadPrintProps::RangeCurrentPage) {
        first = last = std::clamp(props.currentPage, 1, count);
    } else if (props.PrintRange == SpreadPrintProps::RangePages) {
        // Pages 3 to 9 of a five-page print become 3 to 5; pages 7 to 9 become 7 to 5, an empty
        // range.
        first = std::max(1, props.PrintFromPage);
        last = std::min(count, props.PrintToPage);
    }
    // An empty range counts as success and leaves the printer unopened.
    if (first > last)
        return true;

    // With full page and no margins the painter's origin is the corner of the paper. This is set
    // before begin so that the first page has it too.
    printer.setFullPage(true);
    printer.setPageOrientation(layout.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // At 600 dots per inch a point is about 8.33 pixels.
    const double pointPixels = painter.device()->logicalDpiX() / 72.0;
    for (int page = first; page <= last; ++page) {
        // begin has already opened the first page.
        if (page > first)
            printer.newPage();
        paintSpreadPage(painter, grid, layout, page - 1, pointPixels);
    }
    return painter.end();
}

}  // namespace SpreadPrintJob
