// The grid print preview: page stepping in the page matrices, the counter, the zoom table, the
// page-number column of merging grids, painting only the pages shown, and printing from it.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "grid/print/FrmSPPrint_Preview.h"
#include "grid/print/FrmSPPrint_PrintDlg.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/DialogService.h"

namespace {

using Preview = FrmSPPrint_Preview;

// GridPrintFixture is a base and the grid a member, so the printer and print settings are ready
// before the grid is built, and each test starts with an empty grid of its own.
class PrintPreviewTest : public testing::Test, public GridPrintFixture {
protected:
    // Preview takes no grid argument, so the global must point at this grid before a test builds
    // one. The base destructor sets it back to null.
    PrintPreviewTest() { g_objPrintSheet = &grid; }

    // Fills the grid so that its print takes exactly `pages` pages.
    void fillPages(int pages)
    {
        // 1000 rows overflow the first page, so the layout has a second page start to read. That
        // entry then serves as the number of rows per page.
        fill(grid, 1000, 3);
        const int perPage = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).rowPageStart[1];
        // One row more than the full pages opens the last page. With 50 rows per page and 3 pages
        // this gives 101 rows, split 50, 50 and 1.
        grid.setMaxRows(perPage * (pages - 1) + 1);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(pages, SpreadPrintJob::PrintPageCount(grid));
    }

    SpreadGrid grid;
};

TEST_F(PrintPreviewTest, OnePagePrintHasNoPagingAndCountsOneOfOne)
{
    fill(grid, 5, 2);
    Preview preview;
    EXPECT_FALSE(preview.isButtonEnabled(Preview::ColNext));
    EXPECT_FALSE(preview.isButtonEnabled(Preview::ColPrevious));
    EXPECT_TRUE(preview.isButtonEnabled(Preview::ColPrint));
    EXPECT_EQ(QStringLiteral("Page 1 of 1"), preview.pageCounterText());
    EXPECT_FALSE(preview.m_bPrintedOK);
    EXPECT_EQ(QStringLiteral("스프레드 인쇄 미리보기"), preview.windowTitle());
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
}

// A step moves by the number of pages on screen and lands on the first page of the next screenful.
// Two across, five pages go 1, 3, 5 and back 3, 1; four pages stop at 3, because page 4 is already
// showing beside it.
TEST_F(PrintPreviewTest, NextAndPreviousStepByTheScreenful)
{
    struct Case {
        const char* name;
        int pages;
        qint16 zoom;
        std::vector<int> afterNext;      // PageCurrent after each Next until Next is disabled
        std::vector<int> afterPrevious;  // then after each Previous until Previous is disabled
    };
    const Case cases[] = {
        {"five pages, two across", 5, 10, {3, 5}, {3, 1}},
        {"four pages, two across", 4, 10, {3}, {1}},
        {"seven pages, six at once", 7, 13, {7}, {1}},
        {"three pages, one at once", 3, 8, {2, 3}, {2, 1}},
    };
    for (const Case& c : cases) {
        fillPages(c.pages);
        // The zoom is set before the preview is built, which starts with it. A new preview per
        // case also starts again at page 1.
        g_nPrintZoomType = c.zoom;
        Preview preview;
        for (int expected : c.afterNext) {
            ASSERT_TRUE(preview.isButtonEnabled(Preview::ColNext)) << c.name;
            preview.ButtonCellClicked(Preview::ColNext);
            EXPECT_EQ(expected, preview.pageView()->PageCurrent()) << c.name;
            EXPECT_TRUE(preview.isButtonEnabled(Preview::ColPrevious)) << c.name;
        }
        EXPECT_FALSE(preview.isButtonEnabled(Preview::ColNext)) << c.name;
        // The counter names the first page on screen, not the last: four pages shown two across
        // end at "Page 3 of 4".
        EXPECT_EQ(QStringLiteral("Page %1 of %2").arg(c.afterNext.back()).arg(c.pages), preview.pageCounterText()) << c.name;
        for (int expected : c.afterPrevious) {
            ASSERT_TRUE(preview.isButtonEnabled(Preview::ColPrevious)) << c.name;
            preview.ButtonCellClicked(Preview::ColPrevious);
            EXPECT_EQ(expected, preview.pageView()->PageCurrent()) << c.name;
        }
        EXPECT_FALSE(preview.isButtonEnabled(Preview::ColPrevious)) << c.name;
        EXPECT_TRUE(preview.isButtonEnabled(Preview::ColNext)) << c.name;
    }
}

TEST_F(PrintPreviewTest, ZoomIndexesSetTheViewAsTheZoomTableSays)
{
    fillPages(2);
    Preview preview;
    SpreadPageView* view = preview.pageView();
    // A -1 marks a value that is not checked for that index.
    struct Case {
        qint16 index;
        int type, scale, across, down, perScreen;
    };
    const Case cases[] = {
        {0, SpreadPageView::ViewPercentage, 200, -1, -1, 1},  {6, SpreadPageView::ViewPercentage, 10, -1, -1, 1},
        {7, SpreadPageView::ViewPageWidth, -1, -1, -1, 1},    {8, SpreadPageView::ViewPageHeight, -1, -1, -1, 1},
        {9, SpreadPageView::ViewWholePage, -1, -1, -1, 1},    {10, SpreadPageView::ViewMultiplePages, -1, 2, 1, 2},
        {11, SpreadPageView::ViewMultiplePages, -1, 3, 1, 3}, {12, SpreadPageView::ViewMultiplePages, -1, 2, 2, 4},
        {13, SpreadPageView::ViewMultiplePages, -1, 3, 2, 6},
    };
    // ApplyPreviewZoom is given only the index, yet it changes the view of the open preview, so
    // the preview must stay alive through the loop.
    for (const Case& c : cases) {
        ApplyPreviewZoom(c.index);
        EXPECT_EQ(c.type, view->ViewType()) << c.index;
        if (c.scale > 0) {
            EXPECT_EQ(c.scale, view->ViewScale()) << c.index;
        }
        if (c.across > 0) {
            EXPECT_EQ(c.across, view->PagesAcross()) << c.index;
            EXPECT_EQ(c.down, view->PagesDown()) << c.index;
        }
        // This is the room on screen, across times down, and not the number of pages present:
        // index 13 gives 3 x 2 = 6 although the print has only two pages.
        EXPECT_EQ(c.perScreen, view->PagesPerScreen()) << c.index;
    }
    // The last case was index 13, so its six-page view is what must still stand.
    ApplyPreviewZoom(14);  // outside the table: nothing changes
    EXPECT_EQ(SpreadPageView::ViewMultiplePages, view->ViewType());
    EXPECT_EQ(6, view->PagesPerScreen());
}

// The same button goes both ways: from six pages per screen to one, then back to the six of zoom
// 13.
TEST_F(PrintPreviewTest, ZoomButtonSwitchesToOnePageAtFullSizeAndBack)
{
    fillPages(3);
    g_nPrintZoomType = 13;
    Preview preview;
    preview.ButtonCellClicked(Preview::ColZoom);
    EXPECT_TRUE(preview.pageView()->zoomedIn());
    EXPECT_EQ(1, preview.pageView()->PagesPerScreen());
    preview.ButtonCellClicked(Preview::ColZoom);
    EXPECT_EQ(6, preview.pageView()->PagesPerScreen());
}

TEST_F(PrintPreviewTest, TextTipsShowCaptionsOfEnabledButtonsAndTheCounter)
{
    fill(grid, 5, 2);
    Preview preview;
    EXPECT_EQ(QStringLiteral("Print"), preview.textTip(Preview::ColPrint));
    EXPECT_EQ(QString(), preview.textTip(Preview::ColNext));  // disabled
    EXPECT_EQ(QStringLiteral("Page 1 of 1"), preview.textTip(Preview::ColCounter));
    EXPECT_EQ(QString(), preview.textTip(12));
}

// Equal text in all rows would make one merged run over all three pages. While the preview is
// open, a hidden column in front carries a number that changes at each page end, and the data
// moves one column to the right.
TEST_F(PrintPreviewTest, MergingFirstColumnGetsAPageNumberColumnWhileOpen)
{
    fillPages(3);
    const int rows = grid.MaxRows();
    for (int r = 1; r <= rows; ++r)
        grid.SetText(1, r, QStringLiteral("같은현장"));
    // setCol chooses the column that setColMerge, and later ColHidden, work on.
    grid.setCol(1);
    grid.setColMerge(1);
    {
        Preview preview;
        EXPECT_EQ(4, grid.MaxCols());
        EXPECT_EQ(QStringLiteral("MERGE_COL"), grid.ColTagOf(1));
        grid.setCol(1);
        EXPECT_TRUE(grid.ColHidden());
        EXPECT_EQ(1, grid.ColMergeOf(1));
        // The data column, now second, changes its merge setting from 1 to 2 while the preview is
        // open and has 1 again afterwards.
        EXPECT_EQ(2, grid.ColMergeOf(2));
        EXPECT_EQ(QStringLiteral("같은현장"), grid.sheet().text(2, 1));
        // One number per printed page: rows of different pages never share one.
        const std::vector<int> breaks = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).breakRows();
        // Three pages have two page ends; the ASSERT also guards the two index reads below.
        ASSERT_EQ(2u, breaks.size());
        for (int r = 1; r <= rows; ++r) {
            // Each break is the first row of a new page. With breaks at 51 and 101, row 50 gets 0,
            // row 51 gets 1 and row 101 gets 2.
            const int page = r < breaks[0] ? 0 : r < breaks[1] ? 1 : 2;
            ASSERT_EQ(QString::number(page), grid.sheet().text(1, r)) << "row " << r;
        }
        EXPECT_EQ(3, preview.pageView()->pageCount());
        preview.ButtonCellClicked(Preview::ColClose);
    }
    // After closing, the extra column is gone and the text is back in column 1 down to the last
    // row.
    EXPECT_EQ(3, grid.MaxCols());
    EXPECT_EQ(1, grid.ColMergeOf(1));
    EXPECT_EQ(QString(), grid.ColTagOf(1));
    EXPECT_EQ(QStringLiteral("같은현장"), grid.sheet().text(1, rows));
}

TEST_F(PrintPreviewTest, GridWhoseFirstColumnDoesNotMergeIsLeftAlone)
{
    fillPages(3);
    Preview preview;
    EXPECT_EQ(3, grid.MaxCols());
    EXPECT_EQ(QString(), grid.ColTagOf(1));
    EXPECT_EQ(QStringLiteral("r1c1"), grid.sheet().text(1, 1));
}

TEST_F(PrintPreviewTest, ReturningFromPageSetupLaysThePagesOutAgain)
{
    fillPages(5);
    // The cell texts here all differ; the merge setting alone brings in the page-number column.
    grid.setCol(1);
    grid.setColMerge(1);
    Preview preview;
    EXPECT_EQ(QStringLiteral("Page 1 of 5"), preview.pageCounterText());
    // The driver is queued before the click, because it has to operate the setup dialog while that
    // dialog is open.
    DialogService::pushDriver([](QDialog& setup) {
        setup.findChild<QRadioButton*>(QStringLiteral("porientation_1"))->setChecked(true);
        setup.findChild<QPushButton*>(QStringLiteral("Command2_0"))->click();
    });
    preview.ButtonCellClicked(Preview::ColSetup);
    // Counted afresh after setup: landscape pages hold fewer rows, so the same grid needs more
    // than five.
    const int landscapePages = SpreadPrintJob::PrintPageCount(grid);
    EXPECT_GT(landscapePages, 5);
    EXPECT_EQ(QStringLiteral("Page 1 of %1").arg(landscapePages), preview.pageCounterText());
    EXPECT_EQ(landscapePages, preview.pageView()->pageCount());
    // The page-number column follows the new page ends.
    const std::vector<int> breaks = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).breakRows();
    // The first row after the new page end carries 1 and the row above it still 0, so the numbers
    // were rewritten for landscape.
    EXPECT_EQ(QStringLiteral("1"), grid.sheet().text(1, breaks[0]));
    EXPECT_EQ(QStringLiteral("0"), grid.sheet().text(1, breaks[0] - 1));
}

// With 40 pages, painting more than the visible screenful would show at once in the count.
TEST_F(PrintPreviewTest, PreviewPaintsOnlyThePagesItShows)
{
    fillPages(40);
    struct Case {
        qint16 zoom;
        int painted;
    };
    for (const Case c : {Case{8, 1}, Case{10, 2}, Case{13, 6}}) {
        g_nPrintZoomType = c.zoom;
        Preview preview;
        preview.resize(1000, 800);
        preview.pageView()->resize(1000, 750);
        // Grabbing the viewport forces a paint without showing the window; the fixed sizes above
        // keep the view the same for each zoom.
        preview.pageView()->viewport()->grab();
        EXPECT_EQ(c.painted, preview.pageView()->paintedPages()) << c.zoom;
        preview.pageView()->viewport()->grab();  // shown again: no page painted anew
        EXPECT_EQ(c.painted, preview.pageView()->paintedPages()) << c.zoom;
    }
}

TEST_F(PrintPreviewTest, PrintingFromTheDialogClosesDialogAndPreviewAndCountsAsPrinted)
{
    fillPages(2);
    // Drivers are used in the order queued: this one gets the preview, and its Print click opens
    // the dialog that the second one operates. When the click returns, that dialog is finished and
    // the preview must be closed too.
    DialogService::pushDriver([](QDialog& preview) {
        static_cast<Preview&>(preview).ButtonCellClicked(Preview::ColPrint);
        EXPECT_FALSE(preview.isVisible());
    });
    DialogService::pushDriver([](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();  // "인쇄"
        EXPECT_EQ(QDialog::Accepted, dialog.result());
    });
    EXPECT_TRUE(printAsCallersDo(grid, QStringLiteral("FrmUser_Admin"), false));
    EXPECT_EQ(2, printed().pageCount());
}

TEST_F(PrintPreviewTest, ClosingTheDialogLeavesThePreviewOpen)
{
    fillPages(2);
    DialogService::pushDriver([](QDialog& preview) {
        static_cast<Preview&>(preview).ButtonCellClicked(Preview::ColPrint);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_FALSE(static_cast<Preview&>(preview).m_bPrintedOK);
        // The preview is still open after the dialog was closed, so the driver has to end it
        // before the print call can return.
        preview.reject();
    });
    DialogService::pushDriver([](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("Command3"))->click();  // "닫기"
    });
    EXPECT_FALSE(printAsCallersDo(grid, QStringLiteral("FrmUser_Admin"), false));
    // Each test has its own temporary folder, so a file here could come only from this print.
    EXPECT_FALSE(QFile::exists(lastPdf()));
}

}  // namespace
