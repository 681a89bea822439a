// Excel export of a 100,000 x 20 grid against libxlsxwriter writing the same cells straight from plain
// arrays, paired in the same process in alternating order per repetition (median, min and max of the
// per-repetition ratios; goal: within 1.5x). Run under QT_QPA_PLATFORM=offscreen:
//   build-bench/bench/grid/grid_export_bench [rows]   (default 100000; BENCH_REPS=5)
//
// Also printed: how far the process's peak resident memory rose above its size before each side's runs
// (constant-memory mode keeps it flat whatever the row count), and the workbooks' sizes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "core/ProgramFolder.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "grid/export/modExcel_sp.h"
#include "grid/modSpread60.h"
#include "support/PairedRuns.h"

namespace {

int g_rows = 100000;
constexpr int kCols = 20;

// Texts in the even columns, numbers in the odd ones, as a row set delivers them.
class BenchSource : public SpreadRowSource {
public:
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("항목 %1").arg(c + 1); }
    int rowCount() const override { return g_rows; }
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

struct Watch {
    double growthKb = 0;
    double fileBytes = 0;
};
Watch g_grid;
Watch g_direct;

bool exportGrid(const QString& folder)
{
    SpreadGrid& grid = benchGrid();
    resetPeak();
    const double before = statusKb("VmRSS:");
    const QString file = ExportToExcelFile(grid, QStringLiteral("Sheet1"), true, true, false, false, true);
    if (file.isEmpty())
        return false;
    g_grid.growthKb = std::max(g_grid.growthKb, statusKb("VmHWM:") - before);
    g_grid.fileBytes = double(QFile(file).size());
    QDir(folder + QStringLiteral("/ExpExcel")).removeRecursively();
    return true;
}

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
        p.texts.resize(size_t(g_rows) * kCols);
        p.numbers.resize(size_t(g_rows) * kCols);
        for (int r = 0; r < g_rows; ++r)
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

bool writeDirect(const QByteArray& file)
{
    const PlainCells& p = plainCells();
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
    for (int r = 0; r < g_rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const size_t i = size_t(r) * kCols + c;
            if (c % 2)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), p.numbers[i], number);
            else
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), p.texts[i].c_str(), nullptr);
        }
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;
    g_direct.growthKb = std::max(g_direct.growthKb, statusKb("VmHWM:") - before);
    g_direct.fileBytes = double(QFile(QFile::decodeName(file)).size());
    QFile::remove(QFile::decodeName(file));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        g_rows = std::max(1, std::atoi(argv[1]));
    const int repetitions = bench::repetitionsFrom(5);
    benchGrid();
    plainCells();
    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    const QByteArray direct = QFile::encodeName(dir.filePath(QStringLiteral("direct.xlsx")));
    bool ok = true;
    std::printf("times: %s; %d repetitions; %d rows x %d columns\n", bench::clockName(), repetitions, g_rows, kCols);
    bench::printHeader("Excel export of the grid (goal: within 1.5x)", "ExportToExcelFile",
                       "libxlsxwriter writing the same cells from plain arrays, constant memory");
    bench::printRow(g_rows,
                    bench::runPaired(
                        repetitions, [&] { ok = exportGrid(dir.path()) && ok; }, [&] { ok = writeDirect(direct) && ok; }));
    std::printf("   peak resident growth: export %.1f MB, direct %.1f MB; workbook %.1f MB, direct %.1f MB; load %s\n",
                g_grid.growthKb / 1024.0, g_direct.growthKb / 1024.0, g_grid.fileBytes / 1048576.0,
                g_direct.fileBytes / 1048576.0, bench::loadAverage().c_str());
    if (!ok) {
        std::fprintf(stderr, "an export failed\n");
        return 1;
    }
    return 0;
}
