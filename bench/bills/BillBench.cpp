// The bills' two hot paths against the engine's bare interface:
//  - the bill list (FrmBill_Admin) over 100,000 bills with 1,000,000 items, one month's bills into the
//    grid, beside a bare loop over the same statement that fills the grid with the same cells (goal:
//    within 2x);
//  - a bill item saved with its log row (BillItemRules::SaveItem) beside the bare statements in one
//    transaction, at 10,000 and at 1,000,000 movements (goal: within 1.5x, flat).
// Each pair runs in the same process in alternating order per repetition (median, min and max of the
// per-repetition ratios); each ledger is built once, in a file of its own.
// Build with -DEQUIP_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release; run
//   build-bench/bench/bills/bills_bench [bills]   (default 100000, ten items each; BENCH_REPS=9)
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bills/repo/BillRepo.h"
#include "bills/repo/BillsTables.h"
#include "bills/rules/BillItemRules.h"
#include "bills/windows/FrmBill_Admin.h"
#include "controls/DUTerm.h"
#include "core/AppState.h"
#include "support/PairedRuns.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "goods/repo/GoodsTables.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"

namespace {

// Also the modulus for the bill codes in billItem() and growTo(), so it must not be 0; main()
// clamps the argument to at least 1.
int g_bills = 100000;
constexpr int kSites = 200;
constexpr int kClients = 300;
constexpr int kGoods = 5000;
/// Bills per day: 100,000 bills over about three years.
constexpr int kBillsPerDay = 90;

// Counts the movements inserted by makeBills() and growTo(). The timed saves don't add to it, so
// the printed ledger size is the size before them.
int g_movements = 0;

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a prepared statement that returns no rows and resets it for the next set of values. The
// bindings survive the reset, so callers overwrite each parameter that changes.
bool run(sqlite3_stmt* stmt)
{
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    return done;
}

/// Sites, clients and goods, then the bills with ten "전표" items each, with bare statements.
bool makeBills()
{
    sqlite3* db = DBNativeHandle();
    // One transaction holds the whole ledger: with the defaults that is over a million inserts
    // sharing a single commit.
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO site (site_name, office_code, site_serial) VALUES (?, 1, ?)", -1, &stmt, nullptr);
    for (int i = 0; i < kSites; ++i) {
        const QByteArray name = QStringLiteral("현장%1").arg(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because the byte array is gone at the end
        // of this pass.
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, name.constData(), -1, SQLITE_TRANSIENT);
        if (!run(stmt))
            return false;
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "INSERT INTO client (client_name, office_code) VALUES (?, 1)", -1, &stmt, nullptr);
    for (int i = 0; i < kClients; ++i) {
        const QByteArray name = QStringLiteral("거래처%1").arg(i).toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (!run(stmt))
            return false;
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "INSERT INTO product (prod_name, office_code) VALUES (?, 1)", -1, &stmt, nullptr);
    for (int i = 0; i < kGoods; ++i) {
        const QByteArray name = QStringLiteral("물품%1").arg(i).toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_TRANSIENT);
        if (!run(stmt))
            return false;
    }
    sqlite3_finalize(stmt);

    sqlite3_stmt* bill = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bill_master (office_code, billm_out_site_code, billm_out_client_code, billm_out_date,"
                       " billm_serial, billm_in_site_code, billm_in_client_code, billm_in_date, billm_insemp, billm_insdate,"
                       " billm_editemp, billm_editdate) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 2, '2024-03-01 09:00:00', 2,"
                       " '2024-03-01 09:00:00')",
                       -1, &bill, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site,"
                       " pmove_in_client, prod_code, pmove_out_count, pmove_price_md, pmove_date_access, pmove_date_in,"
                       " pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate) VALUES ('전표', ?, ?, ?, ?, ?, ?, 1, '월당',"
                       " ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')",
                       -1, &item, nullptr);
    // A fixed seed gives the same ledger on each run of the program, so results of two runs can be
    // compared.
    std::mt19937 random(20240301u);
    // The ranges count on new sites and clients being numbered from 3 and goods from 2: 200 sites
    // are the codes 3 to 202. billItem() relies on the same numbering.
    std::uniform_int_distribution<int> sites(3, 2 + kSites);
    std::uniform_int_distribution<int> clients(3, 2 + kClients);
    std::uniform_int_distribution<int> goods(2, 1 + kGoods);
    const QDate start(2021, 6, 1);
    for (int b = 0; b < g_bills; ++b) {
        // 90 bills share a day, so the default 100,000 end on day 1,111, which is 2024-06-16.
        // March 2023 holds the bills 57,420 to 60,209; a run with 57,420 bills or fewer lists an
        // empty month.
        const QDate day = start.addDays(b / kBillsPerDay);
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        // The date followed by a two-digit number within the day: b = 95 is the sixth bill of the
        // second day, 2021060206. Two digits are enough while kBillsPerDay stays below 100.
        const QByteArray serial =
            (day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(b % kBillsPerDay + 1, 2, 10, QLatin1Char('0')))
                .toUtf8();
        // The four codes are drawn once per bill and reused for its ten items, so the items agree
        // with the bill's own source and destination.
        const int outSite = sites(random), outClient = clients(random), inSite = sites(random), inClient = clients(random);
        sqlite3_bind_int(bill, 1, outSite);
        sqlite3_bind_int(bill, 2, outClient);
        sqlite3_bind_text(bill, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 4, serial.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(bill, 5, inSite);
        sqlite3_bind_int(bill, 6, inClient);
        sqlite3_bind_text(bill, 7, date.constData(), -1, SQLITE_TRANSIENT);
        if (!run(bill))
            return false;
        // Must be read before the first item goes in, as that insert replaces the connection's
        // last row id.
        const qint64 key = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < 10; ++i, ++g_movements) {
            sqlite3_bind_int64(item, 1, key);
            sqlite3_bind_int(item, 2, outSite);
            sqlite3_bind_int(item, 3, outClient);
            sqlite3_bind_int(item, 4, inSite);
            sqlite3_bind_int(item, 5, inClient);
            // The goods are drawn anew per item, so one bill can hold the same goods twice.
            sqlite3_bind_int(item, 6, goods(random));
            sqlite3_bind_text(item, 7, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 8, date.constData(), -1, SQLITE_TRANSIENT);
            if (!run(item))
                return false;
        }
    }
    sqlite3_finalize(bill);
    sqlite3_finalize(item);
    // ANALYZE gathers the statistics the query planner uses to choose its indexes, here for the
    // finished ledger.
    return exec(db, "COMMIT") && exec(db, "ANALYZE");
}

// Created by listWindow() on first use and deleted in main() before the connection closes.
FrmBill_Admin* g_list = nullptr;

/// The list window showing March 2023 (about 2,800 bills).
FrmBill_Admin& listWindow()
{
    // Created late because the window needs the QApplication and is meant for the large ledger.
    // The first call comes from within the paired runs, so whichever side runs first pays for the
    // creation. The window isn't shown, so billListMonth() asks for no paint.
    if (!g_list) {
        g_list = new FrmBill_Admin;
        g_list->findChild<DUTerm*>(QStringLiteral("mbTerm"))->setText1(QStringLiteral("2023-03-01"));
        g_list->findChild<DUTerm*>(QStringLiteral("mbTerm"))->setText2(QStringLiteral("2023-03-31"));
    }
    return *g_list;
}

void billListMonth()
{
    FrmBill_Admin& list = listWindow();
    list.RefreshList();
    bench::keep(list.spList().MaxRows());
}

/// The list's statement stepped bare, each row's fourteen cells written into a grid as the list writes them.
/// The grid is made once, as the list's grid is.
void bareListMonth(SpreadGrid& grid)
{
    // Built from the window's own filter, so both sides of the pair read the same rows with the
    // same statement.
    const BoundStatement statement = BillRepo::listStatement(listWindow().Filter());
    const QByteArray sql = statement.sql.toUtf8();
    QStringList headers;
    for (int c = 1; c <= 14; ++c)
        headers << QString::number(c);
    sqlite3* db = DBNativeHandle();
    int rows = 0;
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        int v = 1;
        for (const QVariant& value : statement.values) {
            // Text is bound as text and anything else as a 64-bit integer, so a filter value with
            // a fraction would lose it here.
            if (value.typeId() == QMetaType::QString) {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, v++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, v++, value.toLongLong());
            }
        }
        rows = 0;
        // The statement is prepared and bound before the fill and finalized after it; the callback
        // only steps it. Each row has to append exactly as many cells as there are headers, or
        // later cells would land in the wrong columns.
        grid.fillRows(headers, [&](SpreadRowWriter& cells) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // The list's columns: key, kind, number, then per side the codes, names and dates.
                const int order[14] = {0, 11, 5, 2, 12, 3, 14, 4, 6, 13, 7, 15, 8, 9};
                // Picks 14 of the statement's columns 0 to 15; columns 1 and 10 are not read. The
                // array has to change along with the select list in BillRepo.
                for (int c : order)
                    cells.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                ++rows;
            }
        });
        sqlite3_finalize(stmt);
    }
    bench::keep(rows);
}

// Derives a complete item from i alone, so equal numbers give equal rows. For i = 0: bill 2,
// source site 3 and client 3, destination site 10 and client 14, goods 2. The shift by 7 keeps the
// destination site different from the source site.
MovementRow billItem(int i)
{
    MovementRow row;
    row.billm_code = 2 + i % g_bills;
    row.setSource(StockLocation(SiteCode(3 + i % kSites), ClientCode(3 + i % kClients)));
    row.setDestination(StockLocation(SiteCode(3 + (i + 7) % kSites), ClientCode(3 + (i + 11) % kClients)));
    row.prod_code = 2 + i % kGoods;
    row.pmove_out_count = 1;
    row.pmove_price_md = QStringLiteral("월당");
    // This price, the count and the dates are repeated as literals in bareItemInsertPairs();
    // change them in both places.
    row.pmove_price_month = 30000;
    row.pmove_date_access = QStringLiteral("2024-03-01");
    row.pmove_date_in = QStringLiteral("2024-03-01");
    return row;
}

// The "200 x" in the headers that main() prints is written out by hand and must follow this
// number.
constexpr int kSaves = 200;
// Shared by both sides of the pair: if the first takes the numbers 0 to 199, the second goes on
// with 200 to 399. Both therefore add new items to one growing ledger. main() sets it back to 0
// for the second ledger.
int g_saved = 0;

/// kSaves bill items, each saved with its log row.
void saveBillItems()
{
    for (int n = 0; n < kSaves; ++n) {
        // A fresh row per save, since SaveItem gets a modifiable one and could leave changes in
        // it.
        MovementRow row = billItem(g_saved++);
        if (!BillItemRules::SaveItem(row, UpdateModeNew)) {
            std::fprintf(stderr, "save failed\n");
            // Stops the whole program, because a time that includes failed saves would say nothing
            // about the cost of a save.
            std::abort();
        }
    }
}

/// The statements of the same kSaves saves run bare, each in one transaction: the item insert, the log
/// row, the commit.
void bareItemInsertPairs()
{
    sqlite3* db = DBNativeHandle();
    // Only the six codes are bound; the rest are literals equal to the values of billItem(). now()
    // is no built-in SQLite function, so the statement needs a connection on which it has been
    // registered.
    const char* insertMove =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_in, pmove_price_out,"
        " pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in, pmove_date_end, pmove_bigo,"
        " pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES ('전표', ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 30000, '월당', '2024-03-01', '2024-03-01', '', '', 2, now(), 2,"
        " now())";
    const char* insertLog =
        "INSERT INTO product_move_log (pmove_log_date, pmove_code, pmove_check, billm_code, pmove_out_site, pmove_out_client,"
        " pmove_in_site, pmove_in_client, prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality,"
        " pmove_price_in, pmove_price_out, pmove_price_day, pmove_price_month, pmove_price_md, pmove_date_access, pmove_date_in,"
        " pmove_date_end, pmove_bigo, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES ('2024-03-01', ?, '전표', ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 30000, '월당', '2024-03-01', '2024-03-01', '',"
        " '', 2, now(), 2, now())";
    for (int n = 0; n < kSaves; ++n) {
        const MovementRow row = billItem(g_saved++);
        // In the order of the placeholders of insertMove. insertLog has the same six after its
        // pmove_code, hence the offset of 2 instead of 1 when they are bound there.
        const qint64 values[6] = {row.billm_code,    row.pmove_out_site,  row.pmove_out_client,
                                  row.pmove_in_site, row.pmove_in_client, row.prod_code};
        sqlite3_stmt* stmt = nullptr;
        // One transaction per save and not one for all 200, so the floor pays for 200 commits.
        exec(db, "BEGIN IMMEDIATE");
        // Both statements are prepared again for each save, so the floor includes parsing and
        // planning and is not the fastest loop possible.
        sqlite3_prepare_v2(db, insertMove, -1, &stmt, nullptr);
        for (int v = 0; v < 6; ++v)
            sqlite3_bind_int64(stmt, v + 1, values[v]);
        const bool moved = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        // Taken before the log insert, which would replace it with the log row's own id.
        const qint64 key = sqlite3_last_insert_rowid(db);
        sqlite3_prepare_v2(db, insertLog, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, key);
        for (int v = 0; v < 6; ++v)
            sqlite3_bind_int64(stmt, v + 2, values[v]);
        const bool logged = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        // The commit is tried only if both inserts succeeded. A failed insert and a failed commit
        // both end in the rollback and stop the program.
        if (!moved || !logged || !exec(db, "COMMIT")) {
            exec(db, "ROLLBACK");
            std::fprintf(stderr, "bare save failed\n");
            std::abort();
        }
    }
}

bool growTo(int movements)
{
    // The ledger below the bills' items: further items of the existing bills, bare.
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_prepare_v2(db,
                       "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site,"
                       " pmove_in_client, prod_code, pmove_out_count, pmove_price_md, pmove_date_access, pmove_date_in)"
                       " VALUES ('전표', ?, 3, 3, 4, 4, ?, 1, '월당', '2024-03-01', '2024-03-01')",
                       -1, &stmt, nullptr);
    // Continues from the current count, so a target already reached inserts nothing. Movement
    // 7,000 goes to bill 2 + 7000 % g_bills and goods 2 + 7000 % 5000 = 2002; the source and
    // destination are the same for all of them.
    for (; g_movements < movements; ++g_movements) {
        sqlite3_bind_int(stmt, 1, 2 + g_movements % g_bills);
        sqlite3_bind_int(stmt, 2, 2 + g_movements % kGoods);
        if (!run(stmt))
            return false;
    }
    sqlite3_finalize(stmt);
    return exec(db, "COMMIT");
}

/// A fresh database file, connected.
bool openLedger(const QString& path)
{
    // The result of the creation isn't looked at here; the returned value is that of the
    // connection.
    CreateNewDatabase(path, QString());
    return DBConnect(path, QString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        g_bills = std::max(1, std::atoi(argv[1]));
    const int repetitions = bench::repetitionsFrom(9);
    QTemporaryDir dir;
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    // Set before the first save or window. The user code 2 matches the employee code written as a
    // literal in the bare inserts.
    g_nOfficeCode = 1;
    g_nUserCode = 2;
    std::printf("times: %s; %d repetitions; ratios are work / floor per repetition\n", bench::clockName(), repetitions);

    // The item save at a small ledger: 10,000 movements, no bills.
    const QString small = dir.filePath(QStringLiteral("small.mdb"));
    // Each ledger must be complete before its pairs run, as both sides work on the connection
    // opened here.
    if (!openLedger(small) || !growTo(10000))
        return 1;
    bench::printHeader("A bill item saved with its log row, 10,000 movements (goal: within 1.5x)",
                       "200 x BillItemRules::SaveItem", "200 x the bare insert pair in one transaction");
    const bench::Pair smallSave = bench::runPaired(repetitions, saveBillItems, bareItemInsertPairs);
    bench::printRow(10000, smallSave);
    // The small ledger is closed before its file is removed and before openLedger() connects to
    // the next one.
    DBTerminate();
    QFile::remove(small);

    const QString large = dir.filePath(QStringLiteral("bills.mdb"));
    // Both counters describe the open ledger. Left as they were, g_movements would add the 10,000
    // of the small ledger to the printed size.
    g_movements = 0;
    g_saved = 0;
    if (!openLedger(large) || !makeBills())
        return 1;
    std::printf("\nbills: %d, movements: %d\n", g_bills, g_movements);
    bench::printHeader("The bill list, one month into its grid (goal: within 2x)", "FrmBill_Admin::RefreshList",
                       "the list's statement stepped bare, the same cells into a grid");
    SpreadGrid bareGrid;
    // Fits the 14 cells per row written by bareListMonth(). The grid lives across the repetitions,
    // so its construction isn't part of the floor.
    bareGrid.setMaxCols(14);
    const bench::Pair list = bench::runPaired(repetitions, billListMonth, [&] { bareListMonth(bareGrid); });
    bench::printRow(g_movements, list);
    std::printf("   rows: %d\n", listWindow().spList().MaxRows());
    bench::printHeader("A bill item saved with its log row, on the bills' ledger (goal: within 1.5x)",
                       "200 x BillItemRules::SaveItem", "200 x the bare insert pair in one transaction");
    // Runs after the list has been measured, so the items it adds can't change what the list pair
    // reads.
    const bench::Pair largeSave = bench::runPaired(repetitions, saveBillItems, bareItemInsertPairs);
    bench::printRow(g_movements, largeSave);
    // Compares the medians of SaveItem itself, not the ratios to the floor: 12 ms on the large and
    // 10 ms on the small ledger print 1.20. A small median of 0 prints 0.00 instead of dividing by
    // it.
    std::printf("\nitem save on %d against 10,000 movements: %.2f (flat is 1)\n", g_movements,
                smallSave.work.median > 0 ? largeSave.work.median / smallSave.work.median : 0.0);
    // The window goes first, while the connection and the QApplication both still exist.
    delete g_list;
    DBTerminate();
    return 0;
}
