// Grid prints read back from PDF: pages, repeated headers, merged cells across page ends, header and
// footer codes, ranges and options.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>
#include <optional>

#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "support/ColumnDrag.h"
#include "support/PrintedSheet.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPagePainter.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/modSpread60.h"
#include "grid/print/modSpreadPrint.h"

namespace {

class SpreadPrintPdfTest : public testing::Test, public GridPrintFixture {
protected:
    SpreadPrintProps& props() { return SpreadPrintProps::of(grid); }
    // Prints with the grid's present print properties into a new PDF.
    PrintedPdf print()
    {
        printToNewPdf();
        EXPECT_TRUE(SpreadPrintJob::StartPrint(grid, SpreadPrint::printer()));
        return printed();
    }
    static bool hasWord(const std::vector<PrintedPdf::Word>& words, const QString& text)
    {
        return std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
    }

    SpreadGrid grid;
};

TEST_F(SpreadPrintPdfTest, LongListRunsOverPagesWithHeadersOnEachAndTheCountKnownBefore)
{
    fill(grid, 120, 4);
    ASSERT_TRUE(printAsCallersDo(grid, QStringLiteral("FrmClient_Admin"), true));
    const PrintedPdf pdf = printed();
    const int pages = pdf.pageCount();
    EXPECT_EQ(SpreadPrintJob::PrintPageCount(grid), pages);
    ASSERT_GE(pages, 3);
    int rowsSeen = 0;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdf.pageText(p);
        EXPECT_TRUE(text.contains(QStringLiteral("H4"))) << "page " << p;
        EXPECT_TRUE(text.contains(QStringLiteral("제목"))) << "page " << p;
        EXPECT_TRUE(text.contains(QStringLiteral("사용자"))) << "page " << p;
        rowsSeen += int(text.count(QStringLiteral("c4")));
    }
    EXPECT_EQ(120, rowsSeen);  // every row once, none lost at a page end
}

// A button cell prints the caption the grid shows on it (the value under it is never shown).
TEST_F(SpreadPrintPdfTest, ButtonCellsPrintTheirCaption)
{
    fill(grid, 3, 3);
    grid.setCol(3);
    grid.setRow(2);
    grid.setCellType(Spread::CellTypeButton);
    grid.setButtonText(QStringLiteral("표시"));
    ASSERT_TRUE(printAsCallersDo(grid, QStringLiteral("FrmProduct_Admin"), true));
    const QString text = printed().pageText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("표시")));
    EXPECT_TRUE(text.contains(QStringLiteral("r3c3")));
    EXPECT_FALSE(text.contains(QStringLiteral("r2c3")));
}

TEST_F(SpreadPrintPdfTest, SeveralHeaderRowsWithJoinedCellsRepeatOnEveryPage)
{
    fill(grid, 100, 3);
    grid.setColHeaderRows(2);
    grid.SetText(1, -1000, QStringLiteral("그룹머리"));
    grid.AddCellSpan(1, -1000, 2, 1);
    grid.SetText(1, -999, QStringLiteral("아래1"));
    const PrintedPdf pdf = print();
    ASSERT_GE(pdf.pageCount(), 2);
    for (int p = 1; p <= pdf.pageCount(); ++p) {
        EXPECT_EQ(1, pdf.pageText(p).count(QStringLiteral("그룹머리"))) << "page " << p;
        EXPECT_TRUE(pdf.pageText(p).contains(QStringLiteral("아래1"))) << "page " << p;
    }
}

TEST_F(SpreadPrintPdfTest, MergedCellsAcrossAPageEndShowTheirTextOnBothPages)
{
    fill(grid, 80, 3);
    for (int r = 1; r <= 80; ++r)
        grid.SetText(1, r, r <= 70 ? QStringLiteral("현장A") : QStringLiteral("현장B"));
    grid.setCol(1);
    grid.setColMerge(1);
    grid.AddCellSpan(3, 40, 1, 20);  // a joined block across the first page end
    grid.SetText(3, 40, QStringLiteral("JOINED"));
    const PrintedPdf pdf = print();
    ASSERT_EQ(2, pdf.pageCount());
    const std::vector<int> breaks = SpreadPageLayout::build(grid, props()).breakRows();
    ASSERT_EQ(1u, breaks.size());
    ASSERT_GT(breaks[0], 40);
    ASSERT_LT(breaks[0], 60);
    // One merged cell per page: the text stands once on each page.
    EXPECT_EQ(1, pdf.pageText(1).count(QStringLiteral("현장A")));
    EXPECT_EQ(1, pdf.pageText(2).count(QStringLiteral("현장A")));
    EXPECT_EQ(1, pdf.pageText(2).count(QStringLiteral("현장B")));
    EXPECT_EQ(1, pdf.pageText(1).count(QStringLiteral("JOINED")));
    EXPECT_EQ(1, pdf.pageText(2).count(QStringLiteral("JOINED")));
}

TEST_F(SpreadPrintPdfTest, HeaderAndFooterCodesPrintAsTheyMean)
{
    Clock::setNow(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    fill(grid, 100, 2);
    props().PrintHeader = QStringLiteral("/lLEFTX/cCENTERX/rRIGHTX/n/cA//B/n");
    props().PrintFooter = SpreadPrint::buildFooter(true, QString(), 16, Clock::today());
    Clock::reset();
    const PrintedPdf pdf = print();
    const int pages = pdf.pageCount();
    ASSERT_EQ(3, pages);
    struct Case {
        int page;
        const char* text;
    };
    const Case cases[] = {{1, "Page: 1/3"}, {2, "Page: 2/3"}, {3, "Page: 3/3"}, {2, "출력일:2024.03.07"}, {3, "A/B"}};
    for (const Case& c : cases)
        EXPECT_TRUE(pdf.pageText(c.page).contains(QString::fromUtf8(c.text))) << c.text << " on page " << c.page;

    const double paperWidth = QPageSize(QPageSize::A4).size(QPageSize::Point).width();
    const double left = props().PrintMarginLeft / 20.0;
    const double right = paperWidth - props().PrintMarginRight / 20.0;
    for (const PrintedPdf::Word& w : pdf.words(2)) {
        if (w.text == QLatin1String("LEFTX")) {
            EXPECT_NEAR(left, w.left, 1.0);
        }
        if (w.text == QLatin1String("RIGHTX")) {
            EXPECT_NEAR(right, w.right, 1.0);
        }
        if (w.text == QLatin1String("CENTERX")) {
            EXPECT_NEAR((left + right) / 2, (w.left + w.right) / 2, 1.0);
        }
    }
    EXPECT_TRUE(hasWord(pdf.words(2), QStringLiteral("LEFTX")));
}

TEST_F(SpreadPrintPdfTest, FontCodesChangeTheFontOfWhatFollows)
{
    fill(grid, 2, 2);
    props().PrintHeader = QStringLiteral("/fn\"굴림체\"/fz\"24\"/fb1/fs1/fz\"8\"/fb0/fs2/f1/lBIG/n/f2/lSMALL/n/f1/lAGAIN/n");
    const PrintedPdf pdf = print();
    double big = 0;
    double small = 0;
    double again = 0;
    double top = 0;
    for (const PrintedPdf::Word& w : pdf.words(1)) {
        if (w.text == QLatin1String("BIG"))
            big = w.right - w.left, top = w.top;
        if (w.text == QLatin1String("SMALL"))
            small = w.right - w.left;
        if (w.text == QLatin1String("AGAIN"))
            again = w.right - w.left;
    }
    // "BIG" at 24 points is wider than "SMALL" at 8; font 1 comes back with /f1.
    EXPECT_GT(big, small);
    EXPECT_GT(again, small * 2);
    EXPECT_NEAR(props().PrintMarginTop / 20.0, top, 8.0);
    EXPECT_TRUE(pdf.fontNames().contains(QStringLiteral("NanumGothicCoding-Bold"))) << pdf.fontNames().join(' ').toStdString();
}

TEST_F(SpreadPrintPdfTest, SlashInCallerTextPrintsAsItself)
{
    fill(grid, 2, 2);
    ASSERT_TRUE(
        printAsCallersDo(grid, QStringLiteral("FrmReport_1"), true, QStringLiteral("A/B현장 3/4"), QStringLiteral("X/p")));
    const QString text = printed().pageText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("A/B현장 3/4")));
    EXPECT_TRUE(text.contains(QStringLiteral("X/p")));
}

TEST_F(SpreadPrintPdfTest, RangesPrintTheirPartOnly)
{
    fill(grid, 150, 3);
    props().PrintFooter = QStringLiteral("/lPAGE/p/n");
    const int pages = SpreadPrintJob::PrintPageCount(grid);
    ASSERT_EQ(4, pages);
    struct Case {
        const char* name;
        int range;
        int from, to, current;
        QStringList pageMarks;
    };
    const Case cases[] = {
        {"pages 2 to 3", SpreadPrintProps::RangePages, 2, 3, 1, {"PAGE2", "PAGE3"}},
        {"pages beyond the end", SpreadPrintProps::RangePages, 3, 40000, 1, {"PAGE3", "PAGE4"}},
        {"current page", SpreadPrintProps::RangeCurrentPage, 1, 1, 3, {"PAGE3"}},
        {"all", SpreadPrintProps::RangeAll, 1, 1, 1, {"PAGE1", "PAGE2", "PAGE3", "PAGE4"}},
    };
    for (const Case& c : cases) {
        props().PrintRange = c.range;
        props().PrintFromPage = c.from;
        props().PrintToPage = c.to;
        props().currentPage = c.current;
        const PrintedPdf pdf = print();
        ASSERT_EQ(c.pageMarks.size(), pdf.pageCount()) << c.name;
        for (int p = 1; p <= pdf.pageCount(); ++p)
            EXPECT_TRUE(pdf.pageText(p).contains(c.pageMarks.at(p - 1))) << c.name << " page " << p;
    }
}

TEST_F(SpreadPrintPdfTest, BlockRangePrintsTheChosenCells)
{
    fill(grid, 20, 4);
    grid.setCol(2);
    grid.setCol2(3);
    grid.setRow(5);
    grid.setRow2(6);
    props().PrintRange = SpreadPrintProps::RangeBlock;
    const PrintedPdf pdf = print();
    ASSERT_EQ(1, pdf.pageCount());
    const QString text = pdf.pageText(1);
    for (const char* in : {"r5c2", "r5c3", "r6c2", "r6c3", "H2", "H3"})
        EXPECT_TRUE(text.contains(QLatin1String(in))) << in;
    for (const char* out : {"r5c1", "r5c4", "r4c2", "r7c3", "H1", "H4"})
        EXPECT_FALSE(text.contains(QLatin1String(out))) << out;
}

TEST_F(SpreadPrintPdfTest, HiddenRowsAndColumnsAreNotPrinted)
{
    fill(grid, 5, 3);
    grid.setCol(2);
    grid.setColHidden(true);
    grid.setRow(3);
    grid.setRowHidden(true);
    const QString text = print().pageText(1);
    EXPECT_TRUE(text.contains(QStringLiteral("r2c3")));
    EXPECT_FALSE(text.contains(QStringLiteral("r1c2")));
    EXPECT_FALSE(text.contains(QStringLiteral("r3c1")));
}

TEST_F(SpreadPrintPdfTest, WideSheetRunsDownThenAcross)
{
    fill(grid, 60, 30);
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
    ASSERT_GE(layout.bands.size(), 2u);
    ASSERT_EQ(2, layout.rowPages());
    const PrintedPdf pdf = print();
    ASSERT_EQ(layout.pageCount(), pdf.pageCount());
    const int firstOfBand2 = layout.columns[size_t(layout.bands[1].first)].col;
    EXPECT_TRUE(pdf.pageText(1).contains(QStringLiteral("r1c1 ")));
    EXPECT_TRUE(pdf.pageText(2).contains(QStringLiteral("r60c1")));  // down first
    EXPECT_TRUE(pdf.pageText(3).contains(QStringLiteral("r1c%1").arg(firstOfBand2)));
    EXPECT_FALSE(pdf.pageText(3).contains(QStringLiteral("r1c1 ")));
    // Row headers stand on every page, also the pages of later columns.
    EXPECT_TRUE(hasWord(pdf.words(3), QStringLiteral("17")));
}

TEST_F(SpreadPrintPdfTest, FitToPagePutsTheWholeSheetOnOnePageOnTheSideThatShowsItLarger)
{
    struct Case {
        const char* name;
        int rows, cols;
        int orientation;
    };
    const Case cases[] = {{"long list", 200, 30, 1}, {"wide table", 10, 40, 2}};
    for (const Case& c : cases) {
        fill(grid, c.rows, c.cols);
        props().PrintScalingMethod = 1;
        props().PrintOrientation = 1;
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        EXPECT_EQ(c.orientation, layout.orientation) << c.name;
        EXPECT_LT(layout.scale, 1.0) << c.name;
        const PrintedPdf pdf = print();
        ASSERT_EQ(1, pdf.pageCount()) << c.name;
        const QString text = pdf.pageText(1);
        EXPECT_TRUE(text.contains(QStringLiteral("r1c1"))) << c.name;
        EXPECT_TRUE(text.contains(QStringLiteral("r%1c%2").arg(c.rows).arg(c.cols))) << c.name;
    }
}

TEST_F(SpreadPrintPdfTest, LandscapePrintsOnPaperOnItsSide)
{
    fill(grid, 60, 3);
    props().PrintOrientation = 2;
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
    EXPECT_GT(layout.paper.width(), layout.paper.height());
    const PrintedPdf pdf = print();
    EXPECT_EQ(layout.pageCount(), pdf.pageCount());
    // A word near the right edge of a landscape sheet lies beyond the width of the upright sheet.
    props().PrintHeader = QStringLiteral("/rEDGE/n");
    double right = 0;
    for (const PrintedPdf::Word& w : print().words(1))
        if (w.text == QLatin1String("EDGE"))
            right = w.right;
    EXPECT_GT(right, QPageSize(QPageSize::A4).size(QPageSize::Point).width());
}

TEST_F(SpreadPrintPdfTest, HeaderOptionsLeaveOutColumnAndRowHeaders)
{
    fill(grid, 20, 2);
    struct Case {
        int colHeaders, rowHeaders;
        bool headerShown, numbersShown;
    };
    const Case cases[] = {{1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}};
    for (const Case& c : cases) {
        props().PrintColHeaders = c.colHeaders;
        props().PrintRowHeaders = c.rowHeaders;
        const std::vector<PrintedPdf::Word> words = print().words(1);
        EXPECT_EQ(c.headerShown, hasWord(words, QStringLiteral("H2"))) << c.colHeaders << c.rowHeaders;
        EXPECT_EQ(c.numbersShown, hasWord(words, QStringLiteral("17"))) << c.colHeaders << c.rowHeaders;
    }
}

// The look options, seen on the page as painted (the same painting the printer gets).
TEST_F(SpreadPrintPdfTest, ColourAndShadowOptionsDecideWhatIsColoured)
{
    fill(grid, 4, 2);
    grid.setCol(1);
    grid.setRow(2);
    grid.setBackColor(255);  // red, as a colour number
    const auto render = [this] {
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        QImage page(qRound(layout.paper.width()), qRound(layout.paper.height()), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        paintSpreadPage(p, grid, layout, 0, 1.0);
        return page;
    };
    const auto has = [](const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    };
    const QRgb red = qRgb(255, 0, 0);
    const QRgb shading = qRgb(204, 226, 244);
    struct Case {
        int color, shadows;
        bool red, shading;
    };
    const Case cases[] = {{1, 1, true, true}, {0, 1, false, false}, {1, 0, true, false}};
    for (const Case& c : cases) {
        props().PrintColor = c.color;
        props().PrintShadows = c.shadows;
        const QImage page = render();
        EXPECT_EQ(c.red, has(page, red)) << "color " << c.color << " shadows " << c.shadows;
        EXPECT_EQ(c.shading, has(page, shading)) << "color " << c.color << " shadows " << c.shadows;
    }
}

// Columns too narrow for their texts take the room the page leaves beside the sheet: a long name prints
// whole when the room suffices; when it does not, the room is shared up to the page's edge and no column
// goes to another page.
TEST_F(SpreadPrintPdfTest, NarrowColumnsTakeTheRoomThePageLeavesForTheirTexts)
{
    const QString name = QStringLiteral("대한건설주식회사서울지점자재센터");
    const struct Case {
        const char* name;
        int cols;
        double width;  // of the other columns, in characters
        bool whole;
    } cases[] = {{"room for the whole name", 4, 8, true}, {"less room than the names need", 9, 10, false}};
    for (const Case& c : cases) {
        fill(grid, 5, c.cols);
        for (int col = 1; col <= c.cols; ++col)
            grid.setColWidth(col, col == 2 || col == 3 ? 3 : c.width);
        grid.SetText(2, 1, name);
        grid.SetText(3, 2, name);
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        ASSERT_EQ(1u, layout.bands.size()) << c.name;
        double sheetWidth = layout.rowHeaderWidth;
        for (const SpreadPageLayout::Column& column : layout.columns)
            sheetWidth += column.width;
        EXPECT_LE(sheetWidth, layout.sheetArea.width() + 0.01) << c.name;
        if (!c.whole) {
            EXPECT_NEAR(layout.sheetArea.width(), sheetWidth, 0.01) << c.name << ": the room is used up to the page's edge";
        }

        const PrintedPdf pdf = print();
        ASSERT_EQ(1, pdf.pageCount()) << c.name;
        const std::vector<PrintedPdf::Word> words = pdf.words(1);
        const auto find = [&words](const QString& text) {
            const auto it = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
            return it == words.end() ? std::optional<PrintedPdf::Word>() : *it;
        };
        if (c.whole) {
            const auto first = find(name);
            const auto next = find(QStringLiteral("r1c3"));
            ASSERT_TRUE(first && next) << c.name << ": the name and the next column's text run together";
            EXPECT_LT(first->right, next->left) << c.name << ": the name runs into the next column";
        }
        // The last column's text stands on the page.
        const auto last = find(QStringLiteral("r1c%1").arg(c.cols));
        ASSERT_TRUE(last) << c.name;
        EXPECT_LE(last->right, layout.paper.width() - layout.marginRight) << c.name;
    }
}

// A figure or a code never prints cut at its cell's edge (an amount cut on the left reads as another
// amount): wider than its cell, it prints smaller, also in a larger font than the grid's. Sheets that
// fill the page, with and without fit to page.
TEST_F(SpreadPrintPdfTest, FiguresAndCodesPrintWholeInColumnsTooNarrowForThem)
{
    for (const int fitToPage : {0, 1}) {
        SCOPED_TRACE(fitToPage ? "fit to page" : "no scaling");
        fill(grid, 3, 14);
        grid.setColWidth(-1, 10);
        grid.setColWidth(3, 4);
        grid.setColWidth(4, 4);
        grid.setCol(3);
        grid.setRow(Spread::kAll);
        grid.setTypeHAlign(Spread::AlignEnd);
        grid.SetText(3, 1, QStringLiteral("3,000,000"));
        grid.SetText(4, 1, QStringLiteral("00000001"));
        grid.SetText(3, 2, QStringLiteral("1,234,500"));
        // The total row: bold and larger than the grid's font.
        grid.SetText(3, 3, QStringLiteral("1,562,373,000"));
        grid.setCol(3);
        grid.setRow(3);
        grid.setFontBold(true);
        grid.setFontSize(14);
        props().PrintScalingMethod = fitToPage;

        const PrintedPdf pdf = print();
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        const struct {
            int col, row;
        } cells[] = {{3, 1}, {4, 1}, {3, 2}, {3, 3}};
        for (const auto& c : cells) {
            const QString text = grid.sheet().displayText(c.col, c.row);
            const std::optional<PrintedCell> cell = printedCell(layout, c.col, c.row);
            ASSERT_TRUE(cell) << text.toStdString();
            EXPECT_TRUE(cell->wordInside(pdf, text)) << text.toStdString() << " is not printed whole inside its cell";
        }
        const std::optional<PrintedCell> last = printedCell(layout, 14, 3);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->wordInside(pdf, QStringLiteral("r3c14"))) << "every column is printed";
    }
}

// Columns of figures a user narrowed on screen (figures shown as marks there) print wide enough for their
// figures at the sheet's font: every amount and code prints whole inside its cell and as large as the
// texts beside it, with and without fit to page, on a sheet that fills the page, also after a column was
// put in before them (as the preview puts in its page-number column).
TEST_F(SpreadPrintPdfTest, ColumnsNarrowedOnScreenPrintTheirFiguresWholeAtTheirSize)
{
    enum { Amount = 3, Code = 4, Cols = 14 };  // the sheet fills the page
    grid.resize(900, 300);
    grid.show();
    const struct {
        const char* name;
        int fitToPage;
        int inserted;  // columns put in before column 1 after the narrowing
    } cases[] = {{"no scaling", 0, 0}, {"fit to page", 1, 0}, {"a column put in before them", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(grid, 3, Cols);
        SetNumberCell(grid, Amount, 0);
        const char* amounts[] = {"3000", "3000000", "1562373000"};
        for (int r = 1; r <= 3; ++r) {
            grid.SetText(Amount, r, QString::fromLatin1(amounts[r - 1]));
            grid.SetText(Code, r, QStringLiteral("000000000%1").arg(r));
            grid.SetText(Code + 1, r, QStringLiteral("비고"));  // no figure beside them
        }
        grid.setColWidth(-1, 10);
        QCoreApplication::processEvents();
        DragColumnEdge(grid, Amount, 12);
        DragColumnEdge(grid, Code, 12);
        ASSERT_LT(grid.columnWidth(Amount - 1), 20) << "the user's width";
        // Painting is off while the column goes in and the print runs, as the preview does it.
        grid.setReDraw(c.inserted == 0);
        if (c.inserted > 0)
            grid.InsertCols(1, c.inserted);
        props().PrintScalingMethod = c.fitToPage;

        const PrintedPdf pdf = print();
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        grid.setReDraw(true);
        const int first = 1 + c.inserted;
        for (int row = 1; row <= 3; ++row) {
            const std::optional<PrintedCell> beside = printedCell(layout, first, row);
            ASSERT_TRUE(beside);
            const auto text = beside->wordInside(pdf, QStringLiteral("r%1c1").arg(row));
            ASSERT_TRUE(text);
            for (const int col : {Amount + c.inserted, Code + c.inserted}) {
                const QString figure = grid.sheet().displayText(col, row);
                ASSERT_FALSE(figure.isEmpty());
                const std::optional<PrintedCell> cell = printedCell(layout, col, row);
                ASSERT_TRUE(cell) << figure.toStdString();
                const auto word = cell->wordInside(pdf, figure);
                ASSERT_TRUE(word) << figure.toStdString() << " is not printed whole inside its cell";
                EXPECT_GE(word->bottom - word->top, 0.95 * (text->bottom - text->top))
                    << figure.toStdString() << " is printed smaller than the texts beside it";
            }
        }
    }
}

// A figure in a cell joined over columns too narrow for it (a code over two narrow columns of a sheet
// that fills the page) prints whole inside the joined cell and as large as the texts beside it: the print
// widens the block's last column. With and without fit to page, and for a block where the page's columns
// end, whose columns then go to the next page together.
TEST_F(SpreadPrintPdfTest, AFigureInCellsJoinedAcrossNarrowColumnsPrintsWholeAtItsSize)
{
    const struct {
        const char* name;
        int col;  // the block's first column
        int fitToPage;
    } cases[] = {{"no scaling", 2, 0}, {"fit to page", 2, 1}, {"where the page's columns end", 10, 0}};
    const QString code = QStringLiteral("000000000000000000000000000001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(grid, 2, 14);
        grid.setColWidth(-1, 10);
        grid.setColWidth(c.col, 1.5);
        grid.setColWidth(c.col + 1, 1.5);
        grid.SetText(c.col, 1, code);
        grid.AddCellSpan(c.col, 1, 2, 1);
        props().PrintScalingMethod = c.fitToPage;

        const PrintedPdf pdf = print();
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        const std::optional<PrintedCell> first = printedCell(layout, c.col, 1);
        const std::optional<PrintedCell> second = printedCell(layout, c.col + 1, 1);
        const std::optional<PrintedCell> beside = printedCell(layout, 1, 1);
        ASSERT_TRUE(first && second && beside);
        ASSERT_EQ(first->page, second->page) << "the joined cell is split over two pages";
        const PrintedCell joined{first->page, first->left, second->right};
        const auto word = joined.wordInside(pdf, code);
        ASSERT_TRUE(word) << "the code is not printed whole inside its joined cell";
        const auto text = beside->wordInside(pdf, QStringLiteral("r1c1"));
        ASSERT_TRUE(text);
        EXPECT_GE(word->bottom - word->top, 0.95 * (text->bottom - text->top)) << "the code is printed smaller";
        for (int page = 1; page <= pdf.pageCount(); ++page)
            EXPECT_FALSE(pdf.pageText(page).contains(QLatin1Char('#'))) << "page " << page;
    }
}

// A figure wider than the page, in a column or in cells joined across columns, wraps onto lines inside
// its cell at its size: read in order its lines give the whole figure, and its row grows to hold them,
// between the rows above and below.
TEST_F(SpreadPrintPdfTest, AFigureWiderThanThePageWrapsOntoLinesInsideItsCell)
{
    const QString code = QString(149, QLatin1Char('0')) + QLatin1Char('1');
    for (const int joinedColumns : {1, 2}) {
        SCOPED_TRACE(joinedColumns == 1 ? "a column" : "cells joined across two columns");
        fill(grid, 3, 4);
        grid.setColWidth(-1, 10);
        grid.SetText(2, 2, code);
        if (joinedColumns > 1)
            grid.AddCellSpan(2, 2, joinedColumns, 1);

        const PrintedPdf pdf = print();
        const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
        const std::optional<PrintedCell> first = printedCell(layout, 2, 2);
        const std::optional<PrintedCell> last = printedCell(layout, 1 + joinedColumns, 2);
        const std::optional<PrintedCell> beside = printedCell(layout, 1, 2);
        ASSERT_TRUE(first && last && beside);
        ASSERT_EQ(first->page, last->page);
        EXPECT_LE(last->right, layout.paper.width() - layout.marginRight) << "the cell reaches beyond the page";
        const auto above = beside->wordInside(pdf, QStringLiteral("r1c1"));
        const auto text = beside->wordInside(pdf, QStringLiteral("r2c1"));
        const auto below = beside->wordInside(pdf, QStringLiteral("r3c1"));
        ASSERT_TRUE(above && text && below);

        std::vector<PrintedPdf::Word> lines;
        for (const PrintedPdf::Word& w : pdf.words(first->page)) {
            EXPECT_FALSE(w.text.contains(QLatin1Char('#')));
            if (w.left >= first->left - 0.5 && w.right <= last->right + 0.5 && !w.text.isEmpty()
                && std::all_of(w.text.begin(), w.text.end(), [](QChar ch) { return ch.isDigit(); }))
                lines.push_back(w);
        }
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
        QString read;
        for (const PrintedPdf::Word& line : lines) {
            read += line.text;
            EXPECT_GE(line.bottom - line.top, 0.95 * (text->bottom - text->top)) << "a line printed smaller";
            EXPECT_GE(line.top, above->bottom) << "a line reaches into the row above";
            EXPECT_LE(line.bottom, below->top) << "a line reaches into the row below";
        }
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(code, read);
    }
}

// Figures written into a column just before the print, before the grid has measured them on screen, print
// whole at their size: the print reads such a column as one whose figures may not fit.
TEST_F(SpreadPrintPdfTest, FiguresWrittenJustBeforeThePrintPrintWholeAtTheirSize)
{
    fill(grid, 2, 14);
    grid.setColWidth(-1, 10);
    grid.resize(900, 300);
    grid.show();
    QCoreApplication::processEvents();
    const QString code = QStringLiteral("000000000000000000001");
    grid.SetText(3, 1, code);

    const PrintedPdf pdf = print();
    const SpreadPageLayout layout = SpreadPageLayout::build(grid, props());
    const std::optional<PrintedCell> cell = printedCell(layout, 3, 1);
    const std::optional<PrintedCell> beside = printedCell(layout, 1, 1);
    ASSERT_TRUE(cell && beside);
    const auto word = cell->wordInside(pdf, code);
    ASSERT_TRUE(word) << "the code is not printed whole inside its cell";
    const auto text = beside->wordInside(pdf, QStringLiteral("r1c1"));
    ASSERT_TRUE(text);
    EXPECT_GE(word->bottom - word->top, 0.95 * (text->bottom - text->top)) << "the code is printed smaller";
}

TEST_F(SpreadPrintPdfTest, EmptyGridStillPrintsOnePageWithItsHeaders)
{
    fill(grid, 0, 3);
    const PrintedPdf pdf = print();
    ASSERT_EQ(1, pdf.pageCount());
    EXPECT_TRUE(pdf.pageText(1).contains(QStringLiteral("H3")));
}

}  // namespace
