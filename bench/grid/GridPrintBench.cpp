// Paginating a large grid against one pass over every cell's display text (also with its number columns
// narrowed by the user below their figures, which the print reads and widens, and with amounts joined
// across two columns in total rows, whose first cells the print reads), the preview's first page
// against the pagination and that page painted on screen, each pair in the same process in alternating
// order per repetition (median, min and max of the per-repetition ratios). One page painted at 300 dpi
// against the same page's texts and cell lines drawn bare at the same scale. Run under
// QT_QPA_PLATFORM=offscreen:
//   build-bench/bench/grid/grid_print_bench [rows]   (default 100000; BENCH_REPS=9)
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPagePainter.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "support/PairedRuns.h"
#include "ui/AppFonts.h"

namespace {

int g_rows = 100000;
constexpr int kCols = 20;

// Texts in the even columns, numbers in the odd ones, as a report delivers them.
class BenchSource : public SpreadRowSource {
public:
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("항목%1").arg(c + 1); }
    int rowCount() const override { return g_rows; }
    QVariant value(int r, int c) const override
    {
        return c % 2 ? QVariant(double((r * 7919 + c * 104729) % 1000003))
                     : QVariant(QStringLiteral("품목 %1-%2").arg(r % 977).arg(c));
    }
};

SpreadGrid& grid()
{
    static SpreadGrid* g = [] {
        auto* grid = new SpreadGrid;
        grid->setDataSource(BenchSource());
        SpreadPrintProps& props = SpreadPrintProps::of(*grid);
        props.PrintHeader = SpreadPrint::buildHeader(QStringLiteral("물품 목록"), QStringLiteral("사용자"), {}, 16);
        props.PrintFooter = QStringLiteral("/cPage /p of /pc/n");
        return grid;
    }();
    return *g;
}

void readEveryDisplayText()
{
    const SpreadModel& model = grid().sheet();
    qsizetype chars = 0;
    for (int r = 1; r <= g_rows; ++r)
        for (int c = 1; c <= kCols; ++c)
            chars += model.displayText(c, r).size();
    bench::keep(chars);
}

// The same grid with every number column narrowed by the user (a drag of its header) below its figures.
SpreadGrid& narrowedGrid()
{
    static SpreadGrid* g = [] {
        auto* grid = new SpreadGrid;
        grid->setDataSource(BenchSource());
        for (int c = 1; c < kCols; c += 2)
            grid->horizontalHeader()->resizeSection(c, 20);
        return grid;
    }();
    return *g;
}

// The same grid with a total row every 100 rows whose amount is joined across two columns.
SpreadGrid& joinedGrid()
{
    static SpreadGrid* g = [] {
        auto* grid = new SpreadGrid;
        grid->setDataSource(BenchSource());
        grid->setReDraw(false);
        for (int r = 100; r <= g_rows; r += 100)
            grid->AddCellSpan(2, r, 2, 1);
        grid->setReDraw(true);
        return grid;
    }();
    return *g;
}

int g_pages = 0;

void paginate()
{
    const SpreadPageLayout layout = SpreadPageLayout::build(grid(), SpreadPrintProps::of(grid()));
    g_pages = layout.pageCount();
    bench::keep(g_pages);
}

void paginateNarrowed()
{
    const SpreadPageLayout layout = SpreadPageLayout::build(narrowedGrid(), SpreadPrintProps::of(narrowedGrid()));
    bench::keep(layout.pageCount());
}

void paginateJoined()
{
    const SpreadPageLayout layout = SpreadPageLayout::build(joinedGrid(), SpreadPrintProps::of(joinedGrid()));
    bench::keep(layout.pageCount());
}

// The first page on screen: lay the print out, then paint what the preview shows.
void previewFirstPage()
{
    SpreadPageView view;
    view.resize(900, 1000);
    view.setSpreadWindow(&grid());
    view.viewport()->grab();
    bench::keep(view.paintedPages());
}

// The preview's floor: the same pagination and its first page painted at screen scale into an image of
// the preview's size.
void paginateAndPaintFirstPage()
{
    const SpreadPageLayout layout = SpreadPageLayout::build(grid(), SpreadPrintProps::of(grid()));
    QImage image(900, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintSpreadPage(p, grid(), layout, 0, 1.0);
    bench::keep(layout.pageCount());
}

// The same page's cells drawn bare at scale k (device pixels per point): each shown text in its cell and
// the cell's lines, in the grid's font at the page's size, with none of the page's header, footer,
// formats or colours.
void paintPageBare(QPainter& p, const SpreadPageLayout& layout, int page, double k)
{
    const SpreadModel& model = grid().sheet();
    const SpreadPageLayout::Band& band = layout.bands[size_t(layout.bandOf(page))];
    const int rowPage = layout.rowPageOf(page);
    const double s = layout.scale * k;
    QFont font = grid().font();
    font.setPixelSize(std::max(1, qRound(font.pointSizeF() * s)));
    p.setFont(font);
    double y = layout.sheetArea.top() * k;
    for (int i = layout.rowPageStart[size_t(rowPage)]; i < layout.rowPageStart[size_t(rowPage) + 1]; ++i) {
        const double h = layout.rowHeights[size_t(i)] * s;
        double x = layout.sheetArea.left() * k;
        for (int c = band.first; c < band.last; ++c) {
            const double w = layout.columns[size_t(c)].width * s;
            const QRectF cell(x, y, w, h);
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                       model.displayText(layout.columns[size_t(c)].col, layout.rows[size_t(i)]));
            x += w;
        }
        y += h;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFonts::install();
    if (argc > 1)
        g_rows = std::max(1, std::atoi(argv[1]));
    const int repetitions = bench::repetitionsFrom(9);
    grid();
    std::printf("times: %s; %d repetitions; %d rows x %d columns\n", bench::clockName(), repetitions, g_rows, kCols);

    bench::printHeader("Paginating the grid", "SpreadPageLayout::build", "one pass over every cell's display text");
    bench::printRow(g_rows, bench::runPaired(repetitions, paginate, readEveryDisplayText));
    std::printf("   pages: %d\n", g_pages);

    narrowedGrid();
    bench::printHeader("Paginating the grid, its number columns narrowed below their figures",
                       "SpreadPageLayout::build, the narrowed columns read and widened",
                       "one pass over every cell's display text");
    bench::printRow(g_rows, bench::runPaired(repetitions, paginateNarrowed, readEveryDisplayText));

    joinedGrid();
    bench::printHeader("Paginating the grid, an amount joined across two columns every 100 rows",
                       "SpreadPageLayout::build, the joined amounts read and widened", "one pass over every cell's display text");
    bench::printRow(g_rows, bench::runPaired(repetitions, paginateJoined, readEveryDisplayText));

    bench::printHeader("The preview's first page", "SpreadPageView opened on the grid, its viewport grabbed",
                       "SpreadPageLayout::build and page 1 painted at screen scale into an image");
    bench::printRow(g_rows, bench::runPaired(repetitions, previewFirstPage, paginateAndPaintFirstPage));

    // One page from the middle of the print at 300 dpi, the same page on both sides.
    const SpreadPageLayout layout = SpreadPageLayout::build(grid(), SpreadPrintProps::of(grid()));
    const double k = 300.0 / 72.0;
    QImage image(qRound(layout.paper.width() * k), qRound(layout.paper.height() * k), QImage::Format_RGB32);
    const int page = layout.pageCount() / 2;
    bench::printHeader("One page painted at 300 dpi", "paintSpreadPage into a page-sized image",
                       "the page's cell texts and lines drawn bare at the same scale");
    bench::printRow(g_rows, bench::runPaired(
                                repetitions,
                                [&] {
                                    image.fill(Qt::white);
                                    QPainter p(&image);
                                    paintSpreadPage(p, grid(), layout, page, k);
                                },
                                [&] {
                                    image.fill(Qt::white);
                                    QPainter p(&image);
                                    paintPageBare(p, layout, page, k);
                                }));
    return 0;
}
