// The movement list's query into its grid over a ledger of 1,000,000 movements spread over two years
// (about 30,000 stock-ins and stock-outs a month), one month's period: the list's own path (the
// statement through the database layer, the rows, the grid filled in one step) against a bare sqlite3
// loop over the same statement that builds the same cells and fills the same grid (goal: within 2x).
// The query plan is printed first: the period must seek the index on the movement date.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run build/bench/movements/movements_list_bench.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "core/AppState.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementListRepo.h"
#include "movements/repo/MovementsTables.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/MovementGrids.h"
#include "shell/GridSource.h"

namespace {

constexpr int kMovements = 1000000;
constexpr int kGoods = 5000;
constexpr int kSites = 100;
constexpr int kClients = 20;
constexpr int kDays = 730;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Sites 3.., clients 3.., goods 2.. and the ledger, written with bare statements.
bool makeLedger()
{
    sqlite3* db = DBNativeHandle();
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO site (site_code, site_name, office_code) VALUES (?, ?, 1)", -1, &stmt, nullptr);
    for (int s = 0; s < kSites; ++s) {
        const QByteArray name = QStringLiteral("현장 %1").arg(s).toUtf8();
        sqlite3_bind_int64(stmt, 1, 3 + s);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "INSERT INTO client (client_code, client_name, office_code) VALUES (?, ?, 1)", -1, &stmt, nullptr);
    for (int c = 0; c < kClients; ++c) {
        const QByteArray name = QStringLiteral("협력업체 %1").arg(c).toUtf8();
        sqlite3_bind_int64(stmt, 1, 3 + c);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(
        db, "INSERT INTO product (prod_code, prod_name, prod_stand, prod_car_number, office_code) VALUES (?, ?, ?, ?, 1)", -1,
        &stmt, nullptr);
    for (int g = 0; g < kGoods; ++g) {
        const QByteArray name = QStringLiteral("물품 %1").arg(g).toUtf8();
        const QByteArray stand = QStringLiteral("규격 %1").arg(g % 37).toUtf8();
        const QByteArray car = g % 10 == 0 ? QStringLiteral("%1가%2").arg(g % 90 + 10).arg(g).toUtf8() : QByteArray();
        sqlite3_bind_int64(stmt, 1, 2 + g);
        sqlite3_bind_text(stmt, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, stand.constData(), int(stand.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, car.constData(), int(car.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);

    const QByteArray sql = QByteArrayLiteral(
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1000, 30000, '월당', ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')");
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return false;
    std::mt19937 random(20240615u);
    std::uniform_int_distribution<int> goods(0, kGoods - 1);
    std::uniform_int_distribution<int> sites(0, kSites - 1);
    std::uniform_int_distribution<int> clients(0, kClients - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    std::uniform_int_distribution<int> days(0, kDays - 1);
    const QDate start(2022, 7, 1);
    for (int i = 0; i < kMovements; ++i) {
        const int k = kinds(random);
        const QString& kind = k < 40   ? MovementKind::kIn
                              : k < 70 ? MovementKind::kOut
                              : k < 90 ? MovementKind::kVoucher
                              : k < 95 ? MovementKind::kPurchase
                                       : MovementKind::kSale;
        const bool arrives = kind != MovementKind::kOut && kind != MovementKind::kSale;
        const bool leaves = kind != MovementKind::kIn && kind != MovementKind::kPurchase;
        const QByteArray kindText = kind.toUtf8();
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kindText.constData(), int(kindText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, leaves ? 3 + sites(random) : 1);
        sqlite3_bind_int64(stmt, 3, leaves ? 3 + clients(random) : 1);
        sqlite3_bind_int64(stmt, 4, arrives ? 3 + sites(random) : 1);
        sqlite3_bind_int64(stmt, 5, arrives ? 3 + clients(random) : 1);
        sqlite3_bind_int64(stmt, 6, 2 + goods(random));
        sqlite3_bind_double(stmt, 7, leaves ? 1 + i % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + i % 4 : 0);
        sqlite3_bind_double(stmt, 9, arrives ? i % 2 : 0);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return exec(db, "COMMIT");
}

/// One month of stock-ins and stock-outs, no other filter: what the list shows for a month.
MovementListRepo::StockMoveFilter oneMonth()
{
    MovementListRepo::StockMoveFilter filter;
    filter.kinds = QStringList{MovementKind::kIn, MovementKind::kOut};
    filter.dateFrom = QStringLiteral("2023-06-01");
    filter.dateTo = QStringLiteral("2023-06-30");
    return filter;
}

std::shared_ptr<const GridSource> g_source;
std::unique_ptr<SpreadGrid> g_grid;
int g_rows = 0;

/// The list's grid, designed as the window designs it.
SpreadGrid& grid()
{
    if (!g_grid) {
        g_source = MovementGrids::StockMoves(&oneMonth);
        g_grid = std::make_unique<SpreadGrid>();
        DesignSheet(*g_grid, *g_source);
        MovementGrids::DesignQuantityColumns(*g_grid, 14);
    }
    return *g_grid;
}

/// The list's own path: its query through the database layer and its grid source's one-step fill.
void BM_MovementListIntoGrid(benchmark::State& state)
{
    SpreadGrid& g = grid();
    for (auto _ : state) {
        g.setMaxRows(0);
        g_rows = g_source->fill(g);
        benchmark::DoNotOptimize(g_rows);
    }
    state.counters["rows"] = g_rows;
}

/// Cells in the grid's column order, row after row.
class FlatCells final : public SpreadRowSource {
public:
    explicit FlatCells(QStringList headers) : m_headers(std::move(headers)) {}
    int columnCount() const override { return int(m_headers.size()); }
    QString columnName(int c) const override { return m_headers.at(c); }
    int rowCount() const override { return int(cells.size() / size_t(m_headers.size())); }
    QVariant value(int r, int c) const override { return cells[size_t(r) * size_t(m_headers.size()) + size_t(c)]; }
    std::vector<QVariant> cells;

private:
    QStringList m_headers;
};

/// The same statement prepared, bound and stepped on the engine, each row's cells made as the grid
/// takes them (the names of the side the kind shows), and the grid filled with them in one step.
void BM_BareLoopIntoGrid(benchmark::State& state)
{
    SpreadGrid& g = grid();
    sqlite3* db = DBNativeHandle();
    const BoundStatement statement = MovementListRepo::stockMovesStatement(oneMonth());
    const QByteArray sql = statement.sql.toUtf8();
    QStringList headers;
    for (int c = 1; c <= g_source->columnCount(); ++c)
        headers << g_source->header(c);
    const QString kOut = MovementKind::kOut;
    const QString kIn = MovementKind::kIn;
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        std::vector<QByteArray> texts;
        texts.reserve(size_t(statement.values.size()));
        for (int v = 0; v < statement.values.size(); ++v) {
            texts.push_back(statement.values[v].toString().toUtf8());
            sqlite3_bind_text(stmt, v + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        }
        FlatCells cells(headers);
        const auto text = [stmt](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
        };
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString kind = text(1);
            const bool source = kind == kOut;
            const bool destination = kind == kIn;
            cells.cells.push_back(QVariant(qlonglong(sqlite3_column_int64(stmt, 0))));
            cells.cells.push_back(QVariant(kind));
            cells.cells.push_back(QVariant(qlonglong(sqlite3_column_int64(stmt, 2))));
            cells.cells.push_back(QVariant(source ? text(13) : QString()));
            cells.cells.push_back(QVariant(qlonglong(sqlite3_column_int64(stmt, 3))));
            cells.cells.push_back(QVariant(source ? text(14) : QString()));
            cells.cells.push_back(QVariant(qlonglong(sqlite3_column_int64(stmt, 4))));
            cells.cells.push_back(QVariant(destination ? text(15) : QString()));
            cells.cells.push_back(QVariant(qlonglong(sqlite3_column_int64(stmt, 5))));
            cells.cells.push_back(QVariant(destination ? text(16) : QString()));
            cells.cells.push_back(QVariant(text(6)));
            cells.cells.push_back(QVariant(text(7)));
            cells.cells.push_back(QVariant(text(8)));
            for (int c = 9; c <= 12; ++c)
                cells.cells.push_back(QVariant(sqlite3_column_double(stmt, c)));
        }
        sqlite3_finalize(stmt);
        g.setMaxRows(0);
        g.setDataSource(cells);
        rows = cells.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            auto it = best.find(run.run_name.function_name);
            if (it == best.end() || time < it->second)
                best[run.run_name.function_name] = time;
        }
    }
    std::map<std::string, double> best;
};

void printPlan()
{
    const BoundStatement statement = MovementListRepo::stockMovesStatement(oneMonth());
    Recordset rs;
    DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values);
    std::printf("query plan of the movement list (one month):\n");
    for (; !rs.eof(); rs.moveNext())
        std::printf("  %s\n", rs.field("detail").toString().toUtf8().constData());
    CloseRecordset(rs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (argc == 1)
        arguments.push_back(repetitions);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    if (!DBConnect(path, QString()) || !makeLedger()) {
        std::fprintf(stderr, "could not make the benchmark ledger\n");
        return 1;
    }
    g_nUserCode = 2;
    g_nOfficeCode = 1;

    benchmark::RegisterBenchmark("BM_MovementListIntoGrid", BM_MovementListIntoGrid)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BareLoopIntoGrid", BM_BareLoopIntoGrid)->Unit(benchmark::kMillisecond);

    printPlan();
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.best["BM_MovementListIntoGrid"];
    const double bare = reporter.best["BM_BareLoopIntoGrid"];
    std::printf(
        "\nbest of the repetitions, %d rows of %d movements: movement list %.1f ms, bare loop %.1f ms (ratio %.2f, goal <= 2.00)\n",
        g_rows, kMovements, list, bare, bare > 0 ? list / bare : 0.0);
    g_grid.reset();
    DBTerminate();
    benchmark::Shutdown();
    return 0;
}
