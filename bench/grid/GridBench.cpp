// The grid against plain Qt models, each at two sizes in one run (paired, interleaved runs; medians; the
// first run included):
//   fill            setDataSource from a row-ordered source    vs a minimal QAbstractTableModel over a vector
//                                                                 filled from the same source
//   insert, delete  InsertRows / DeleteRows of one row, and of   vs QStandardItemModel insertRows /
//                   1,000 rows in one call, in a 20-column grid     removeRows under a QTableView
//   formulas        setting one formula per row; a cell write     vs QStandardItemModel setData of the same
//                   with that many formulas in the grid             cells
//   merge           an edit in a merged column, with the merge    vs a QStandardItemModel edit under a
//                   brought up to date                              QTableView
//   scroll, sort,   open and scroll to the end; sort by a column; vs the same on a QTableView over a
//   hide            hide and show every row                         vector model / QStandardItemModel
// Run under QT_QPA_PLATFORM=offscreen: build-bench/bench/grid/grid_bench [repetitions [section]]
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "support/PairedRuns.h"

namespace {

// The default number of timed repetitions; main() replaces it from the first argument, with 3 as
// the least.
int g_repetitions = 9;
// The one section to run; empty means that every section runs.
QString g_only;

// The column count of the fill, row and view sections. The formula and merge sections build
// narrower grids of 5 and 3 columns.
constexpr int kCols = 20;

// A row set as the database layer delivers it, row after row: texts in the even columns, numbers in the
// odd ones.
class BenchSource : public SpreadRowSource {
public:
    // Builds every value up front, so that making texts and numbers does not fall into the timed
    // fills. Cell (r, c) lies at r * cols + c: with 20 columns, row 2, column 3 is element 43.
    BenchSource(int rows, int cols) : m_rows(rows), m_cols(cols)
    {
        m_values.resize(size_t(rows) * size_t(cols));
        // Row 1, column 1 gets (7919 + 104729) % 1000003 = 112648. The sum is computed in int,
        // which holds for 20 columns up to about 270,000 rows; the largest source built here has
        // 100,000. The texts repeat every 977 rows, so a sort by a text column meets many equal
        // keys.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m_values[size_t(r) * size_t(cols) + size_t(c)] = c % 2
                                                                     ? QVariant(double((r * 7919 + c * 104729) % 1000003))
                                                                     : QVariant(QStringLiteral("품목 %1-%2").arg(r % 977).arg(c));
    }
    int columnCount() const override { return m_cols; }
    QString columnName(int c) const override { return QStringLiteral("col%1").arg(c + 1); }
    int rowCount() const override { return m_rows; }
    // Returns a copy of the variant. A copied text shares its characters with the source, as
    // QString is implicitly shared, so filling a vector of these copies does not duplicate the
    // texts.
    QVariant value(int r, int c) const override { return m_values[size_t(r) * size_t(m_cols) + size_t(c)]; }

private:
    int m_rows;
    int m_cols;
    std::vector<QVariant> m_values;
};

// The floor: a table model over one vector of values, nothing else.
class VectorModel : public QAbstractTableModel {
public:
    // Copies the source cell by cell into row-major order. A refill of the same size reuses the
    // vector's storage, so only the first fill has to allocate it.
    void fill(const SpreadRowSource& source)
    {
        // The counts and the values change between the begin and the end of the reset, so that an
        // attached view drops what it knew of the old shape and reads the new one.
        beginResetModel();
        m_rows = source.rowCount();
        m_cols = source.columnCount();
        m_values.assign(size_t(m_rows) * size_t(m_cols), QVariant());
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                m_values[size_t(r) * size_t(m_cols) + size_t(c)] = source.value(r, c);
        endResetModel();
    }
    // Zero under a valid parent, as Qt asks of a table: cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an empty variant, which leaves fonts, colours and alignment to the
        // view's defaults.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_values[size_t(index.row()) * size_t(m_cols) + size_t(index.column())];
    }
    // Sorts row numbers first and moves whole rows afterwards, so each comparison touches only the
    // key column. `col` counts from 0. The keys b, a, a give the order 1, 2, 0: the two equal keys
    // keep their sequence because the sort is stable.
    void sortByColumn(int col)
    {
        std::vector<int> order(static_cast<size_t>(m_rows));
        for (int r = 0; r < m_rows; ++r)
            order[size_t(r)] = r;
        // Only a definite Less puts one row before another; equal and unordered pairs count as
        // ties and stay as they were.
        std::stable_sort(order.begin(), order.end(), [this, col](int a, int b) {
            return QVariant::compare(m_values[size_t(a) * size_t(m_cols) + size_t(col)],
                                     m_values[size_t(b) * size_t(m_cols) + size_t(col)])
                   == QPartialOrdering::Less;
        });
        // A second buffer is needed, since writing in place would overwrite rows not yet moved.
        // `order` holds each row number once, so each old cell is moved from exactly once.
        std::vector<QVariant> sorted(m_values.size(), QVariant());
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                sorted[size_t(r) * size_t(m_cols) + size_t(c)] =
                    std::move(m_values[size_t(order[size_t(r)]) * size_t(m_cols) + size_t(c)]);
        m_values.swap(sorted);
        // Announced as changed data, not as a changed layout: persistent indexes stay at their
        // positions and do not follow their rows.
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    }

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<QVariant> m_values;
};

// Bytes the allocator has handed out and not got back, read from glibc's own counters. Callers use
// the difference of two readings.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks served by mmap are counted apart in hblkhd. A large vector usually lands there, so
    // uordblks alone would miss most of a big model.
    return double(info.uordblks) + double(info.hblkhd);
}

// Renders the viewport into an image at once, so that painting falls inside the timed run and does
// not wait for a paint event. The headers are not part of the viewport and are left out.
void paintOnce(QTableView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
}

// Gives the model one item per source cell, with the value under the display role.
void fillStandardModel(QStandardItemModel& model, const SpreadRowSource& s)
{
    // The size is set before the items, so that setItem only fills existing places and the model
    // does not grow row by row.
    model.setRowCount(s.rowCount());
    model.setColumnCount(s.columnCount());
    for (int r = 0; r < s.rowCount(); ++r)
        for (int c = 0; c < s.columnCount(); ++c) {
            auto* item = new QStandardItem;
            item->setData(s.value(r, c), Qt::DisplayRole);
            // The model takes ownership of the item and deletes it with itself.
            model.setItem(r, c, item);
        }
}

// --- fill ---------------------------------------------------------------------------------------------

void benchFill(const int sizes[2])
{
    // First the bare models, without a view; the second half of this function repeats the
    // comparison with the grid and a view attached.
    bench::printHeader("Fill of the model from a row-ordered source of 20 columns (the same model filled again each run)",
                       "SpreadModel::fill", "minimal QAbstractTableModel over a vector, filled from the same source");
    bench::Pair models[2];
    for (int s = 0; s < 2; ++s) {
        // The source and both models are built outside the timed lambdas and live through all
        // repetitions of one size, so later runs measure a refill.
        const BenchSource source(sizes[s], kCols);
        SpreadModel sheet;
        VectorModel model;
        // Negative means not measured yet. Only the first fill starts from an empty model; a later
        // one replaces values of the same size, and its heap difference would say nothing about
        // the cost of a cell.
        double sheetBytes = -1;
        double modelBytes = -1;
        models[s] = bench::runPaired(
            g_repetitions,
            [&] {
                // Read in every run though only the first needs it; the other side does the same,
                // so both carry this small cost alike.
                const double before = heapBytes();
                sheet.fill(source);
                if (sheetBytes < 0)
                    sheetBytes = heapBytes() - before;
            },
            [&] {
                const double before = heapBytes();
                model.fill(source);
                if (modelBytes < 0)
                    modelBytes = heapBytes() - before;
            });
        bench::printRow(sizes[s], models[s]);
        // Growth over rows times columns: 6,400,000 bytes for 10,000 rows of 20 columns would
        // print as 32.0.
        std::printf("   %12s heap bytes per cell of the first fill: grid model %.1f, vector model %.1f\n", "",
                    sheetBytes / (double(sizes[s]) * kCols), modelBytes / (double(sizes[s]) * kCols));
    }
    bench::printGrowth(sizes[0], models[0], sizes[1], models[1]);

    bench::printHeader("Fill of the grid from the same source (the same grid and view filled again each run)",
                       "SpreadGrid::setDataSource", "QTableView over the vector model: the model filled again");
    bench::Pair views[2];
    for (int s = 0; s < 2; ++s) {
        const BenchSource source(sizes[s], kCols);
        SpreadGrid grid;
        VectorModel model;
        QTableView view;
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // With the view attached, the model's reset also reaches the view, so the baseline
        // includes the view's handling of it. Neither widget is shown here, so no painting is
        // timed.
        view.setModel(&model);
        views[s] = bench::runPaired(
            g_repetitions, [&] { grid.setDataSource(source); }, [&] { model.fill(source); });
        bench::printRow(sizes[s], views[s]);
    }
    bench::printGrowth(sizes[0], views[0], sizes[1], views[1]);
}

// --- insert and delete rows ------------------------------------------------------------------------------

struct RowsFixture {
    // Loads both sides with the same cells, so that rows are inserted into and deleted from filled
    // tables.
    explicit RowsFixture(int rows) : source(rows, kCols)
    {
        grid.setDataSource(source);
        fillStandardModel(model, source);
        view.setModel(&model);
    }
    // The order of these members matters: the source is built before the constructor's body reads
    // it, and the view, declared last, is destroyed before the model it shows.
    BenchSource source;
    SpreadGrid grid;
    QStandardItemModel model;
    QTableView view;
};

void benchInsertDelete(const int sizes[2])
{
    struct Variant {
        const char* title;
        const char* work;
        const char* baseline;
        bool insert;
        int count;
    };
    // Each variant carries its titles together with the operation and its row count, so that one
    // loop can run them all. Each starts from a new fixture at each size.
    const Variant variants[] = {
        {"InsertRows of one row in the middle of a 20-column grid", "SpreadGrid::InsertRows(middle, 1)",
         "QStandardItemModel::insertRows(middle, 1) under a QTableView", true, 1},
        {"DeleteRows of one row in the middle of a 20-column grid", "SpreadGrid::DeleteRows(middle, 1)",
         "QStandardItemModel::removeRows(middle, 1) under a QTableView", false, 1},
        {"InsertRows of 1,000 rows in one call", "SpreadGrid::InsertRows(middle, 1000)",
         "QStandardItemModel::insertRows(middle, 1000) under a QTableView", true, 1000},
    };
    for (const Variant& v : variants) {
        bench::printHeader(v.title, v.work, v.baseline);
        bench::Pair pairs[2];
        for (int s = 0; s < 2; ++s) {
            RowsFixture f(sizes[s]);
            // Taken once from the starting size, so every repetition works at the same row number,
            // such as 5000 of 10,000.
            const int middle = sizes[s] / 2;
            pairs[s] = bench::runPaired(
                g_repetitions,
                [&] {
                    if (v.insert)
                        f.grid.InsertRows(middle, v.count);
                    else
                        f.grid.DeleteRows(middle, v.count);
                },
                [&] {
                    if (v.insert)
                        f.model.insertRows(middle, v.count);
                    else
                        f.model.removeRows(middle, v.count);
                },
                {},
                [&] {
                    // Keep the plain model at its size between the runs (untimed).
                    if (f.model.rowCount() > sizes[s])
                        f.model.removeRows(sizes[s], f.model.rowCount() - sizes[s]);
                    // After a one-row delete from 10,000 rows the count is 9,999, and one blank
                    // row is added at the end. After an insert of 1,000 the trim above takes rows
                    // 10,000 to 10,999 off the end, so the blank rows in the middle stay.
                    if (f.model.rowCount() < sizes[s])
                        f.model.insertRows(f.model.rowCount(), sizes[s] - f.model.rowCount());
                });
            bench::printRow(sizes[s], pairs[s]);
        }
        bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
    }
}

// --- formulas ---------------------------------------------------------------------------------------------

void benchFormulas(const int sizes[2])
{
    bench::printHeader("Setting one row-total formula per row (SUM(RC1:RC4) in column 5)",
                       "SpreadGrid: Col 5, Row r, Formula, for every row", "QStandardItemModel::setData of the same cells");
    bench::Pair pairs[2];
    bench::Pair writes[2];
    for (int s = 0; s < 2; ++s) {
        const int rows = sizes[s];
        // Both pointers are empty until newGrid and newModel have run. These are handed to
        // runPaired as the preparation of each side and must run before the timed lambdas use the
        // pointers.
        std::unique_ptr<SpreadGrid> grid;
        std::unique_ptr<QStandardItemModel> model;
        // A new grid for each run, so that every repetition sets formulas into cells that have
        // none.
        const auto newGrid = [&] {
            grid = std::make_unique<SpreadGrid>();
            grid->setMaxCols(5);
            grid->setMaxRows(rows);
        };
        const auto newModel = [&] { model = std::make_unique<QStandardItemModel>(rows, 5); };
        pairs[s] = bench::runPaired(
            g_repetitions,
            [&] {
                // The grid writes through a current cell: the column is set once, the row before
                // each formula. Column 5, counted from 1, is the model's column index 4.
                grid->setCol(5);
                for (int r = 1; r <= rows; ++r) {
                    grid->setRow(r);
                    grid->setFormula(QStringLiteral("SUM(RC1:RC4)"));
                }
            },
            [&] {
                // The plain model only stores the formula's text; nothing is parsed or computed on
                // this side.
                for (int r = 0; r < rows; ++r)
                    model->setData(model->index(r, 4), QStringLiteral("SUM(RC1:RC4)"));
            },
            newGrid, newModel);
        bench::printRow(rows, pairs[s]);
    }
    // From here on one grid keeps its formulas through all repetitions, and only the cell writes
    // are timed.
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);

    bench::printHeader("A cell write with one formula per row in the grid (100 writes)",
                       "SpreadGrid::SetText of a number in column 1", "QStandardItemModel::setData of the same cell");
    for (int s = 0; s < 2; ++s) {
        const int rows = sizes[s];
        SpreadGrid grid;
        grid.setMaxCols(5);
        grid.setMaxRows(rows);
        grid.setCol(5);
        // Loaded before the timing starts, so that each write below meets a grid with a formula in
        // every row.
        for (int r = 1; r <= rows; ++r) {
            grid.setRow(r);
            grid.setFormula(QStringLiteral("SUM(RC1:RC4)"));
        }
        QStandardItemModel model(rows, 5);
        // Shifts the rows written from one repetition to the next.
        int n = 0;
        writes[s] = bench::runPaired(
            g_repetitions,
            [&] {
                // Steps of 37 rows spread the writes over the grid. With n = 0, i = 2 gives grid
                // row 75, which is model row 74; in 3,000 rows, i = 99 wraps from 3663 to 663,
                // grid row 664. Column 1 lies within RC1:RC4, so each write changes an input of
                // that row's formula.
                for (int i = 0; i < 100; ++i)
                    grid.SetText(1, (n + i * 37) % rows + 1, QString::number(i));
            },
            [&] {
                for (int i = 0; i < 100; ++i)
                    model.setData(model.index((n + i * 37) % rows, 0), QString::number(i));
                ++n;
            });
        bench::printRow(rows, writes[s]);
    }
    bench::printGrowth(sizes[0], writes[0], sizes[1], writes[1]);
}

// --- merged column -----------------------------------------------------------------------------------------

void benchMerge(const int sizes[2])
{
    bench::printHeader("An edit in a merged column (runs of three equal texts), merge brought up to date",
                       "SpreadGrid::SetText in a column with ColMerge 1, then the pending events",
                       "QStandardItemModel::setData under a QTableView, then the pending events");
    bench::Pair pairs[2];
    for (int s = 0; s < 2; ++s) {
        const int rows = sizes[s];
        SpreadGrid grid;
        grid.resize(800, 600);
        grid.setMaxCols(3);
        grid.setMaxRows(rows);
        // Redrawing is off while the cells are loaded and on again before the timed edits.
        grid.setReDraw(false);
        for (int r = 1; r <= rows; ++r) {
            // Integer division makes the runs of three: rows 1 to 3 get number 0, rows 4 to 6
            // number 1.
            grid.SetText(1, r, QStringLiteral("업체 %1").arg((r - 1) / 3));
            grid.SetText(2, r, QString::number(r));
        }
        grid.setReDraw(true);
        // ColMerge applies to the current column, so the column has to be chosen first.
        grid.setCol(1);
        grid.setColMerge(1);
        QStandardItemModel model(rows, 3);
        QTableView view;
        view.resize(800, 600);
        view.setModel(&model);
        int n = 0;
        pairs[s] = bench::runPaired(
            g_repetitions,
            [&] {
                // Stays within seven rows around the middle, 50,000 to 50,006 of 100,000. An odd n
                // writes a text foreign to the run, which breaks it up; an even n writes the run's
                // own text, number 16666 for row 50,000.
                const int row = rows / 2 + (n % 7);
                grid.SetText(1, row, n % 2 ? QStringLiteral("바뀐 업체") : QStringLiteral("업체 %1").arg((row - 1) / 3));
                // Runs the events the edit left pending, so that work the grid put off is timed
                // with the edit that caused it.
                QCoreApplication::processEvents();
            },
            [&] {
                const int row = rows / 2 + (n % 7);
                // Model rows count from 0, hence row - 1 for the same cell.
                model.setData(model.index(row - 1, 0),
                              n % 2 ? QStringLiteral("바뀐 업체") : QStringLiteral("업체 %1").arg((row - 1) / 3));
                QCoreApplication::processEvents();
                ++n;
            });
        bench::printRow(rows, pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
}

// --- scroll, sort, hide -------------------------------------------------------------------------------------

void benchViewOperations(int rows)
{
    const BenchSource source(rows, kCols);
    {
        bench::printHeader("Open and scroll to the end", "SpreadGrid: paint the top, scroll to the end, paint",
                           "QTableView over a vector model: the same");
        SpreadGrid grid;
        grid.resize(1000, 700);
        grid.setDataSource(source);
        VectorModel model;
        model.fill(source);
        QTableView view;
        view.resize(1000, 700);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setModel(&model);
        // Takes a QTableView, and SpreadGrid is one, so both sides go through the very same steps.
        const auto scroll = [](QTableView& v) {
            // The previous run left the bar at the end; without this the first painting would show
            // the last rows. show() has an effect only in the first run, which therefore includes
            // the opening.
            v.verticalScrollBar()->setValue(0);
            v.show();
            paintOnce(v);
            v.scrollToBottom();
            paintOnce(v);
        };
        bench::printRow(rows, bench::runPaired(
                                  g_repetitions, [&] { scroll(grid); }, [&] { scroll(view); }));
    }
    {
        bench::printHeader("Sort by a column (text, then number)", "SpreadModel::sortByColumn",
                           "the vector model sorted by QVariant::compare");
        SpreadGrid grid;
        grid.setDataSource(source);
        VectorModel model;
        model.fill(source);
        // Counts from 1 as the grid does, hence col - 1 for the vector model. Column 1 holds
        // texts, column 2 numbers.
        int col = 1;
        bench::printRow(rows, bench::runPaired(
                                  g_repetitions,
                                  [&] {
                                      grid.sheet().sortByColumn(col, Qt::AscendingOrder);
                                      // The grid's next run sorts by the other column, so it does
                                      // not find its rows already in the order asked for.
                                      col = col == 1 ? 2 : 1;
                                  },
                                  [&] { model.sortByColumn(col - 1); }));
    }
    {
        bench::printHeader("Hide and show every row", "SpreadGrid: Row -1, RowHidden true, then false",
                           "QTableView over a vector model: setRowHidden for every row, then back");
        SpreadGrid grid;
        grid.resize(1000, 700);
        grid.setDataSource(source);
        grid.show();
        VectorModel model;
        model.fill(source);
        QTableView view;
        view.resize(1000, 700);
        view.setModel(&model);
        view.show();
        bench::printRow(rows, bench::runPaired(
                                  g_repetitions,
                                  [&] {
                                      // Row -1 addresses all rows at once, so one call hides them
                                      // and one shows them; the plain view has to be told row by
                                      // row.
                                      grid.setRow(-1);
                                      grid.setRowHidden(true);
                                      grid.setRowHidden(false);
                                  },
                                  [&] {
                                      // Holds back repaints during the 200,000 single calls, so
                                      // that the baseline is not charged for drawing states in
                                      // between.
                                      view.setUpdatesEnabled(false);
                                      for (int r = 0; r < rows; ++r)
                                          view.setRowHidden(r, true);
                                      for (int r = 0; r < rows; ++r)
                                          view.setRowHidden(r, false);
                                      view.setUpdatesEnabled(true);
                                  }));
    }
}

}  // namespace

// Takes the repetitions and then a section name, so a section can be chosen only together with a
// count. The widgets of every section need the QApplication made here.
int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so such an argument ends up as 3 repetitions, as 0,
    // 1 and 2 do.
    if (argc > 1)
        g_repetitions = std::max(3, std::atoi(argv[1]));
    if (argc > 2)
        g_only = QString::fromLocal8Bit(argv[2]);
    // Compares the whole name, case included; a name that matches no section runs none and the
    // program still returns 0.
    const auto wanted = [](const char* section) { return g_only.isEmpty() || g_only == QLatin1String(section); };
    std::printf("repetitions per figure: %d (medians of paired, interleaved runs; first runs shown apart); %s\n", g_repetitions,
                bench::clockName());

    // Two sizes a section, smaller first, so that growth can be judged: work linear in the rows
    // takes about ten times as long at the larger size here, and about four times for the formulas
    // and the merge.
    const int fillSizes[2] = {10000, 100000};
    const int rowSizes[2] = {10000, 100000};
    const int formulaSizes[2] = {3000, 12000};
    const int mergeSizes[2] = {100000, 400000};
    if (wanted("fill"))
        benchFill(fillSizes);
    if (wanted("rows"))
        benchInsertDelete(rowSizes);
    if (wanted("formulas"))
        benchFormulas(formulaSizes);
    if (wanted("merge"))
        benchMerge(mergeSizes);
    if (wanted("view"))
        benchViewOperations(100000);
    return 0;
}
