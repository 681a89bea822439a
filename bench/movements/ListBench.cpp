// The movement list's query into its grid over a ledger of 1,000,000 movements spread over two years
// (about 30,000 stock-ins and stock-outs a month), one month's period: the list's own path (the
// statement through the database layer, the rows, the grid filled in one step) against a bare sqlite3
// loop over the same statement that builds the same cells and fills the same grid (goal: within 2x).
// The query plan is printed first: the period must seek the index on the movement date.
// The two are paired in the same process, in alternating order per repetition (median, min and max of
// the per-repetition ratios); each ledger is built once per size.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/movements/movements_list_bench [movements ...]   (default 1000000; BENCH_REPS=9)
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "support/PairedRuns.h"
#include "support/RandomLedger.h"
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

constexpr int kGoods = 5000;
constexpr int kSites = 100;
constexpr int kClients = 20;
constexpr int kDays = 730;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Sites 3.., clients 3.. and goods 2.., written with bare statements.
bool makeMasters()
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

    return exec(db, "COMMIT");
}

/// Every client at every site.
StockLocation location(int index)
{
    return StockLocation(SiteCode(3 + index / kClients), ClientCode(3 + index % kClients));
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
void movementListIntoGrid()
{
    SpreadGrid& g = grid();
    g.setMaxRows(0);
    g_rows = g_source->fill(g);
    bench::keep(g_rows);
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
void bareLoopIntoGrid()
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
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            std::abort();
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
        bench::keep(cells.rowCount());
    }
}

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
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {1000000});
    const int repetitions = bench::repetitionsFrom(9);

    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    g_nUserCode = 2;
    g_nOfficeCode = 1;
    QTemporaryDir dir;
    bench::RandomLedger shape;
    shape.goods = kGoods;
    shape.locations = kSites * kClients;
    shape.location = location;
    shape.seed = 20240615u;
    shape.start = QDate(2022, 7, 1);
    shape.lastDay = kDays - 1;

    std::printf("times: %s; %d repetitions; ratios are work / floor per repetition\n", bench::clockName(), repetitions);
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int size = sizes[s];
        const QString path = dir.filePath(QStringLiteral("ledger-%1.mdb").arg(size));
        CreateNewDatabase(path, QString());
        if (!DBConnect(path, QString()) || !makeMasters() || !bench::fillRandomLedger(DBNativeHandle(), shape, size)) {
            std::fprintf(stderr, "could not make the ledger of %d movements\n", size);
            return 1;
        }
        if (s == 0)
            printPlan();
        bench::printLoad("before");
        const bench::Pair p = bench::runPaired(repetitions, movementListIntoGrid, bareLoopIntoGrid);
        bench::printPairLine("list/bare", size, p);
        std::printf("   %-12s %10d  %d rows of one month (goal: within 2x)\n", "", size, g_rows);
        bench::printLoad("after");
        g_grid.reset();
        g_source.reset();
        DBTerminate();
        QFile::remove(path);
    }
    return 0;
}
