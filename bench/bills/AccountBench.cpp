// The cash book with 100,000 entries over four years: one year's entries (about 25,000) listed by the
// window (its query, rows into its grid, the entry row, the total of the stored amounts, the first
// paint), against a plain grid filled with the same cells and painted plus a bare sqlite3_step read of
// the same rows. Paired, interleaved runs; prints the medians of CPU and wall time and the median,
// smallest and largest of the per-repetition ratios (goal: <= 2).
// Run under QT_QPA_PLATFORM=offscreen, built in Release with -DEQUIP_BUILD_BENCH=ON:
//   build-bench/bench/bills/cash_book_bench [repetitions]
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "bills/repo/BillsTables.h"
#include "bills/windows/FrmAccount_Edit.h"
#include "controls/DUTerm.h"
#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"
#include "support/PairedRuns.h"

namespace {

// fill() spreads these over 1,461 days, so 2024 (day offsets 730 to 1095) gets 366 * 68 = 24,888
// entries.
constexpr int kRows = 100000;
// Must equal the number of columns selected in kQuery: SameCells stores its cells flat with this
// row width, and readBare() uses it as its column bound.
constexpr int kCols = 6;

// The dates are ISO text, so BETWEEN on strings follows calendar order, both ends included. They
// must stay equal to the term set on the window in run(), or the row check there fails.
const char kQuery[] = "SELECT account_code, account_date, account_check, account_name, account_price, account_bigo FROM account"
                      " WHERE account_code > 1 AND account_date BETWEEN '2024-01-01' AND '2024-12-31'"
                      " ORDER BY account_date, account_code";

bool fill()
{
    DBTransaction transaction;
    const QString insert = QStringLiteral(
        "INSERT INTO account (account_date, account_check, account_name, account_price, account_bigo, account_insemp,"
        " account_insdate, account_editemp, account_editdate) VALUES (?, ?, ?, ?, ?, 1, '2024-01-02 09:00:00', 1,"
        " '2024-01-02 09:00:00')");
    const QDate first(2022, 1, 1);
    // The commit below is reached only when each insert reports exactly one row; the first other
    // result ends the fill with false. Sharing one transaction spares 100,000 separate commits.
    for (int i = 0; i < kRows; ++i) {
        // 1,461 days are 2022 to 2025 with the leap day of 2024, so i = 1461 starts again at
        // 2022-01-01.
        const QString date = first.addDays(i % 1461).toString(QStringLiteral("yyyy-MM-dd"));
        // One entry in ten gets the first kind. Amounts run from 500 to 976,500: i = 1000 gives
        // 1000 % 977 = 23, hence 23,500.
        if (DBExecute(insert,
                      {date, i % 10 == 0 ? QStringLiteral("매 출 액") : QStringLiteral("경비"),
                       QStringLiteral("항목%1").arg(i % 37), double((i % 977) * 1000 + 500), QStringLiteral("비고 %1").arg(i)})
            != 1)
            return false;
    }
    transaction.commit();
    return true;
}

// The same cells as the list shows them, held in memory: the grid's plain fill.
class SameCells : public SpreadRowSource {
public:
    // Reads the rows of kQuery once into memory as text, numbers included, so that filling the
    // plain grid later costs no database work.
    SameCells()
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(DBNativeHandle(), kQuery, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < kCols; ++c)
                m_values.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
        }
        sqlite3_finalize(stmt);
    }
    int columnCount() const override { return kCols; }
    QString columnName(int c) const override { return QStringLiteral("col%1").arg(c + 1); }
    int rowCount() const override { return int(m_values.size() / kCols); }
    // Row-major lookup: row 2, column 3 is element 2 * 6 + 3 = 15.
    QVariant value(int r, int c) const override { return m_values[size_t(r) * kCols + size_t(c)]; }

private:
    std::vector<QVariant> m_values;
};

void paintOnce(QWidget& view)
{
    // render() paints synchronously into the image, so the paint falls inside the timed section
    // instead of waiting for the event loop. Making the image is timed too, on both sides of the
    // comparison.
    QImage image(view.size(), QImage::Format_ARGB32);
    view.render(&image);
}

/// CPU time of the measuring thread and wall-clock time, in milliseconds.
struct Times {
    // now() fills these with clock readings and timed() with differences between two readings;
    // only the differences mean anything on their own.
    double cpu = 0;
    double wall = 0;
};

Times now()
{
    timespec t{};
    // Counts the calling thread alone, so work done on another thread would show up in the wall
    // time but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined into milliseconds: 2 s and 500,000,000 ns give 2500.
    const double cpu = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {cpu, wall};
}

Times timed(const std::function<void()>& work)
{
    const Times start = now();
    work();
    const Times end = now();
    return {end.cpu - start.cpu, end.wall - start.wall};
}

// The two vectors grow together, one element per repetition. run() also keeps its ratios in a
// Series, where the values are plain quotients and not milliseconds.
struct Series {
    std::vector<double> cpu;
    std::vector<double> wall;
    void add(Times t)
    {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
};

// Returns the number of rows, or -1 if the statement can't be prepared. run() uses the count as
// the expected size of the window's list and times the same function as part of the floor.
int readBare()
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(DBNativeHandle(), kQuery, -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        bench::keep(sqlite3_column_int64(stmt, 0));
        for (int c = 1; c < kCols; ++c) {
            bench::keep(sqlite3_column_text(stmt, c));
            // Asked after sqlite3_column_text, so the length is that of the UTF-8 text just
            // fetched and no further conversion is needed.
            bench::keep(sqlite3_column_bytes(stmt, c));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

void printLine(const char* name, const Series& s)
{
    // front() needs at least one repetition, which main() ensures by clamping the argument to 1 or
    // more.
    std::printf("   %-44s %10.2f %10.2f %12.2f %10.2f\n", name, bench::median(s.cpu), s.cpu.front(), bench::median(s.wall),
                s.wall.front());
}

int run(int repetitions)
{
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    auto* book = new FrmAccount_Edit;
    // The sub-window made here takes the book over as its child, so it goes away with the area at
    // the end of run() and needs no delete.
    area.addSubWindow(book);
    book->show();
    book->findChild<DUTerm*>(QStringLiteral("mbDate"))->setText1(QStringLiteral("2024-01-01"));
    book->findChild<DUTerm*>(QStringLiteral("mbDate"))->setText2(QStringLiteral("2024-12-31"));
    book->findChild<QCheckBox*>(QStringLiteral("chkTerm"))->setChecked(false);
    const int yearRows = readBare();
    book->RefreshList();
    // The list ends with one entry row more than the query returns: 24,888 entries make 24,889
    // rows. Without this check the ratios could compare different amounts of work.
    if (book->spList().MaxRows() != yearRows + 1) {
        std::fprintf(stderr, "the cash book shows %d rows, not %d and the entry row\n", book->spList().MaxRows(), yearRows);
        return 1;
    }
    // Loaded once, outside the timing. The baseline therefore fills from memory and readBare()
    // adds the cost of reading.
    const SameCells cells;
    SpreadGrid grid;
    grid.resize(1100, 600);
    grid.show();

    Series listTimes;
    Series gridTimes;
    Series bareTimes;
    Series ratios;
    for (int i = 0; i < repetitions; ++i) {
        Times l;
        Times g;
        Times b;
        const auto runList = [&] {
            l = timed([&] {
                book->RefreshList();
                paintOnce(book->spList());
            });
        };
        const auto runBaseline = [&] {
            g = timed([&] {
                grid.setDataSource(cells);
                paintOnce(grid);
            });
            b = timed([] { readBare(); });
        };
        // Swapping the order on odd repetitions keeps warm caches or a drifting clock speed from
        // favouring one side. With 15 repetitions the book goes first 8 times.
        if (i % 2 == 0) {
            runList();
            runBaseline();
        } else {
            runBaseline();
            runList();
        }
        listTimes.add(l);
        gridTimes.add(g);
        bareTimes.add(b);
        // Both sides come from the same repetition: 30 ms for the book against 12 ms for the grid
        // and 8 ms for the read gives 1.5. The median of these can differ from the ratio of the
        // medians.
        ratios.add({l.cpu / (g.cpu + b.cpu), l.wall / (g.wall + b.wall)});
    }
    std::printf("\n%d entries, %d of them in the year listed, %d paired repetitions (medians; the first run beside them)\n",
                kRows, yearRows, repetitions);
    std::printf("   %-44s %10s %10s %12s %10s\n", "", "CPU ms", "(first)", "wall ms", "(first)");
    printLine("cash book: query, grid, total, first paint", listTimes);
    printLine("plain grid fill and paint", gridTimes);
    printLine("bare sqlite3_step read", bareTimes);
    const auto [cpuMin, cpuMax] = std::minmax_element(ratios.cpu.begin(), ratios.cpu.end());
    const auto [wallMin, wallMax] = std::minmax_element(ratios.wall.begin(), ratios.wall.end());
    std::printf("   ratio book / (grid + read) of the repetitions: CPU median %.2f (min %.2f, max %.2f), wall median %.2f"
                " (min %.2f, max %.2f); goal <= 2.00\n",
                bench::median(ratios.cpu), *cpuMin, *cpuMax, bench::median(ratios.wall), *wallMin, *wallMax);
    bench::printLoad("after");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, since that is when Qt picks its platform
    // plugin. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes 1 repetition.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir dir;
    ProgramFolder::set(dir.path());
    SettingsStore::setRoot(dir.filePath(QStringLiteral("settings")));
    // The tables are registered before CreateNewDatabase, which gets no table list as an argument;
    // keep this order.
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    if (!DBConnect(path, QString()) || !fill()) {
        std::fprintf(stderr, "could not prepare the benchmark database\n");
        return 1;
    }
    g_nOfficeCode = 1;
    g_nUserCode = 1;

    // run() has destroyed its window by the time it returns, so the connection is closed with no
    // window left on it.
    const int result = run(repetitions);
    DBTerminate();
    return result;
}
