// Excel export of a 100,000 x 20 grid against libxlsxwriter writing the same cells straight from plain
// arrays, in the same run. Run under QT_QPA_PLATFORM=offscreen; at the end the ratio of the two is printed.
//
// Counters: peak_rss_growth_mb is how far the process's peak resident memory rose above its size before
// the export (constant-memory mode keeps it flat whatever the row count); file_mb the workbook's size.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "core/ProgramFolder.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "grid/export/modExcel_sp.h"
#include "grid/modSpread60.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

// Texts in the even columns, numbers in the odd ones, as a row set delivers them.
class BenchSource : public SpreadRowSource {
public:
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("항목 %1").arg(c + 1); }
    int rowCount() const override { return kRows; }
    QVariant value(int r, int c) const override
    {
        return c % 2 ? QVariant(double((r * 7919 + c * 104729) % 1000003) - 500000.0)
                     : QVariant(QStringLiteral("품목 %1-%2").arg(r % 977).arg(c));
    }
};

SpreadGrid& benchGrid()
{
    static SpreadGrid* grid = [] {
        auto* g = new SpreadGrid;
        g->setDataSource(BenchSource());
        for (int c = 2; c <= kCols; c += 2)
            SetNumberCell(*g, c, 0);
        return g;
    }();
    return *grid;
}

// Peak resident memory, reset to the present size (Linux: /proc/self/clear_refs 5).
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble();
    return 0;
}

std::map<std::string, double> g_seconds;

void BM_ExportToExcelFile(benchmark::State& state)
{
    SpreadGrid& grid = benchGrid();
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    double growth = 0, size = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        const QString file = ExportToExcelFile(grid, QStringLiteral("Sheet1"), true, true, false, false, true);
        state.PauseTiming();
        if (file.isEmpty())
            state.SkipWithError("export failed");
        growth = std::max(growth, statusKb("VmHWM:") - before);
        size = double(QFile(file).size());
        QDir(dir.path() + QStringLiteral("/ExpExcel")).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_mb"] = growth / 1024.0;
    state.counters["file_mb"] = size / 1048576.0;
}
BENCHMARK(BM_ExportToExcelFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same cells as plain arrays: UTF-8 texts, numbers, the header row bold and centred, number cells in
// the grid's format.
struct PlainCells {
    std::vector<std::string> header;
    std::vector<std::string> texts;  // [row * kCols + col], empty for number columns
    std::vector<double> numbers;
};

const PlainCells& plainCells()
{
    static const PlainCells cells = [] {
        PlainCells p;
        const BenchSource s;
        for (int c = 0; c < kCols; ++c)
            p.header.push_back(s.columnName(c).toStdString());
        p.texts.resize(size_t(kRows) * kCols);
        p.numbers.resize(size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const QVariant v = s.value(r, c);
                if (c % 2)
                    p.numbers[size_t(r) * kCols + c] = v.toDouble();
                else
                    p.texts[size_t(r) * kCols + c] = v.toString().toStdString();
            }
        return p;
    }();
    return cells;
}

void BM_LibxlsxwriterDirect(benchmark::State& state)
{
    const PlainCells& p = plainCells();
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("direct.xlsx")));
    double growth = 0, size = 0;
    for (auto _ : state) {
        resetPeak();
        const double before = statusKb("VmRSS:");
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        lxw_format* head = workbook_add_format(book);
        format_set_bold(head);
        format_set_align(head, LXW_ALIGN_CENTER);
        format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
        lxw_format* number = workbook_add_format(book);
        format_set_num_format(number, "#,##0;[Red]-#,##0");
        format_set_align(number, LXW_ALIGN_VERTICAL_CENTER);
        for (int c = 0; c < kCols; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), p.header[size_t(c)].c_str(), head);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const size_t i = size_t(r) * kCols + c;
                if (c % 2)
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), p.numbers[i], number);
                else
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), p.texts[i].c_str(), nullptr);
            }
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("workbook_close failed");
        state.PauseTiming();
        growth = std::max(growth, statusKb("VmHWM:") - before);
        size = double(QFile(QFile::decodeName(file)).size());
        QFile::remove(QFile::decodeName(file));
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_mb"] = growth / 1024.0;
    state.counters["file_mb"] = size / 1048576.0;
}
BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Prints as usual and keeps each benchmark's mean real time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                g_seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1000.0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchGrid();
    plainCells();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double grid = g_seconds["BM_ExportToExcelFile"];
    const double direct = g_seconds["BM_LibxlsxwriterDirect"];
    if (grid > 0 && direct > 0)
        std::printf("export / direct = %.2f (limit 1.50)\n", grid / direct);
    return 0;
}
