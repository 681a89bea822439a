// Paginating a large grid against one pass over every cell's display text, and the preview's first page.
// Run under QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPagePainter.h"
#include "grid/print/SpreadPageView.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"
#include "ui/AppFonts.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

// Texts in the even columns, numbers in the odd ones, as a report delivers them.
class BenchSource : public SpreadRowSource {
public:
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("항목%1").arg(c + 1); }
    int rowCount() const override { return kRows; }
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

void BM_ReadEveryDisplayText(benchmark::State& state)
{
    const SpreadModel& model = grid().sheet();
    for (auto _ : state) {
        qsizetype chars = 0;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                chars += model.displayText(c, r).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_ReadEveryDisplayText)->Unit(benchmark::kMillisecond);

void BM_PaginateGrid(benchmark::State& state)
{
    for (auto _ : state) {
        const SpreadPageLayout layout = SpreadPageLayout::build(grid(), SpreadPrintProps::of(grid()));
        benchmark::DoNotOptimize(layout.pageCount());
        state.counters["pages"] = layout.pageCount();
    }
}
BENCHMARK(BM_PaginateGrid)->Unit(benchmark::kMillisecond);

// The first page on screen: lay the print out, then paint what the preview shows.
void BM_PreviewFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        SpreadPageView view;
        view.resize(900, 1000);
        view.setSpreadWindow(&grid());
        view.viewport()->grab();
        benchmark::DoNotOptimize(view.paintedPages());
        state.counters["pages_painted"] = view.paintedPages();
        state.counters["pages"] = view.pageCount();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

void BM_PaintOnePageAt300Dpi(benchmark::State& state)
{
    const SpreadPageLayout layout = SpreadPageLayout::build(grid(), SpreadPrintProps::of(grid()));
    const double k = 300.0 / 72.0;
    QImage image(qRound(layout.paper.width() * k), qRound(layout.paper.height() * k), QImage::Format_RGB32);
    int page = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        paintSpreadPage(p, grid(), layout, page, k);
        page = (page + 997) % layout.pageCount();
    }
}
BENCHMARK(BM_PaintOnePageAt300Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFonts::install();
    grid();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
