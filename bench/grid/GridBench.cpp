// Fill, scroll and sort of a large grid. Run under QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

// A row set as the database layer delivers it: texts in the even columns, numbers in the odd ones.
class BenchSource : public SpreadRowSource {
public:
    BenchSource()
    {
        m_values.resize(size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                m_values[size_t(r) * kCols + c] = c % 2 ? QVariant(double((r * 7919 + c * 104729) % 1000003))
                                                        : QVariant(QStringLiteral("품목 %1-%2").arg(r % 977).arg(c));
    }
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("col%1").arg(c + 1); }
    int rowCount() const override { return kRows; }
    QVariant value(int r, int c) const override { return m_values[size_t(r) * kCols + c]; }

private:
    std::vector<QVariant> m_values;
};

const BenchSource& source()
{
    static const BenchSource s;
    return s;
}

// Bytes the heap holds at the moment (glibc).
double heapBytes()
{
    return double(mallinfo2().uordblks);
}

void paintOnce(QTableView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
}

void BM_FillSpreadGrid(benchmark::State& state)
{
    const BenchSource& s = source();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapBytes();
        auto grid = std::make_unique<SpreadGrid>();
        state.ResumeTiming();
        grid->setDataSource(s);
        benchmark::DoNotOptimize(grid->MaxRows());
        state.PauseTiming();
        state.counters["bytes_per_cell"] = (heapBytes() - before) / (double(kRows) * kCols);
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillSpreadGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillStandardItemModel(benchmark::State& state)
{
    const BenchSource& s = source();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapBytes();
        auto model = std::make_unique<QStandardItemModel>();
        state.ResumeTiming();
        model->setRowCount(kRows);
        model->setColumnCount(kCols);
        for (int c = 0; c < kCols; ++c)
            model->setHorizontalHeaderItem(c, new QStandardItem(s.columnName(c)));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                auto* item = new QStandardItem;
                item->setData(s.value(r, c), Qt::DisplayRole);
                model->setItem(r, c, item);
            }
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        state.counters["bytes_per_cell"] = (heapBytes() - before) / (double(kRows) * kCols);
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillStandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenAndScrollToEnd(benchmark::State& state)
{
    SpreadGrid grid;
    grid.resize(1000, 700);
    grid.setDataSource(source());
    for (auto _ : state) {
        grid.verticalScrollBar()->setValue(0);
        grid.show();
        paintOnce(grid);
        grid.scrollToBottom();
        paintOnce(grid);
        benchmark::DoNotOptimize(grid.TopRow());
    }
}
BENCHMARK(BM_OpenAndScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state)
{
    SpreadGrid grid;
    grid.setDataSource(source());
    grid.setUserColAction(1);
    int col = 1;
    for (auto _ : state) {
        grid.sheet().sortByColumn(col, Qt::AscendingOrder);  // text column, then a number column
        col = col == 1 ? 2 : 1;
        benchmark::DoNotOptimize(grid.sheet().text(1, 1));
    }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

// Hiding and showing every row, as the context menu's "only subtotals" command does on a grid without them.
void BM_HideAndShowEveryRow(benchmark::State& state)
{
    SpreadGrid grid;
    grid.resize(1000, 700);
    grid.setDataSource(source());
    grid.show();
    for (auto _ : state) {
        grid.setRow(-1);
        grid.setRowHidden(true);
        grid.setRowHidden(false);
        benchmark::DoNotOptimize(grid.isRowHidden(0));
    }
}
BENCHMARK(BM_HideAndShowEveryRow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    source();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
