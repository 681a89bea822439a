// The database layer against the bare engine, each at two or three sizes in one run (paired, interleaved
// runs; medians; the first run of a fresh connection included):
//   ISNUMERIC       a scan calling the registered ISNUMERIC  vs the same scan calling the built-in LENGTH
//   code, no index  DBGetNewCode on a table without an index   vs the bare statement without the
//                   registered functions
//   code, index     DBGetNewCode on a table whose code column has an index, with and without a prefix, vs
//                   the bare MAX over that index; the query plans are printed
//   snapshot        DBOpenRecordset and a walk by field name    vs a bare sqlite3_step loop (goal <= 2)
//   field names     the walk by field name                      vs the same walk by field position
// Run: build-bench/bench/db/db_bench [repetitions [isnumeric|codes|snapshot]]
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "support/PairedRuns.h"

namespace {

// Default when no first argument is given; main raises a given count to at least 3.
int g_repetitions = 15;
// Set from the second argument. The comparison in main is exact and case-sensitive, so "Codes" or
// an unknown word matches no section: the tables are still built, but nothing is measured.
QString g_only;  // one section to run ("isnumeric", "codes", "snapshot"); all when empty

// For set-up statements without parameters or wanted rows. A failure prints the statement with the
// engine's message and ends the process with status 1, so a half-built table never reaches a
// measurement.
void execOrDie(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

/// Fills a table straight through the engine (setting up is not what is measured).
template <class Bind>
void fillRows(sqlite3* db, const char* insert, int from, int to, Bind bind)
{
    // One transaction around all rows: without it each insert would commit on its own, and filling
    // a million rows would take far longer.
    execOrDie(db, "BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert, -1, &stmt, nullptr);
    // Both bounds are inclusive: 1 to n and 0 to n - 1 each give n rows. The number i is also the
    // seed from which the callback derives every value of the row.
    for (int i = from; i <= to; ++i) {
        bind(stmt, i);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        // A reset makes the statement ready to run again but keeps the old bindings, so the
        // callback has to bind every parameter for each row or the previous row's value would be
        // inserted again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    execOrDie(db, "COMMIT");
}

// Positions count from 1, as in SQLite's binding calls.
void bindText(sqlite3_stmt* stmt, int position, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes the engine copy the text at once. The callers pass temporaries and
    // locals that are gone before or soon after the step, so a binding that only kept the pointer
    // would read freed memory.
    sqlite3_bind_text(stmt, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

/// Runs a statement to its end on the bare engine, reading the first column of each row.
void bareQuery(const QByteArray& sql)
{
    // The same connection the database layer uses, so both sides of a pair share one page cache. A
    // reconnect must have come first.
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared anew at each call, so its compilation is part of the baseline's
    // time, just as the measured call is handed a table or SQL text and not a prepared statement.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        bench::keep(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
}

// Prints how the engine would run a statement, without running it. Values are bound as text, in
// list order, to the question marks.
void printPlan(const QString& sql, const QVariantList& values)
{
    // The plan has to come from the program's connection: ISNUMERIC and RIGHT are not built into
    // SQLite, and a connection without them could not compile the statements passed here.
    sqlite3* db = DBNativeHandle();
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr);
    // Bound before the first step because the value can matter to the plan: SQLite can turn LIKE
    // with a bound pattern into an index range only when it can see that the pattern starts with
    // fixed text. List index 0 belongs to parameter 1.
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values.at(i).toString().toUtf8();
        bindText(stmt, i + 1, v);
    }
    std::printf("   plan of: %s\n", sql.toUtf8().constData());
    // Each row of EXPLAIN QUERY PLAN has four columns; the last, at index 3, is the readable
    // description of the step.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::printf("      %s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

/// Opens the program's connection afresh, so the next query is the first of its connection.
void reconnect(const QString& path)
{
    // The old connection goes first, and its page cache with it, so that what one size has read
    // does not speed up the next.
    DBTerminate();
    if (!DBConnect(path, QString())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(1);
    }
}

// --- codes -------------------------------------------------------------------------------------------

enum class CodeIndex { None, Column, LengthAndColumn };

/// What a code table holds besides its ten-digit codes.
enum class Codes {
    HandTyped,       ///< every 97th code has a letter, every 89th is a shorter number
    OneLength,       ///< every 97th code has a letter (above the digits, outside the series' range)
    GoodsWithCopies  ///< every 50th row a twenty-digit copy code
};

// Creates and fills one table, then adds the index. Codes depend on the row number alone, so every
// run of the program measures the same data.
void makeCodeTable(sqlite3* db, const char* table, int n, CodeIndex index, Codes codes)
{
    execOrDie(db, QStringLiteral("CREATE TABLE %1 (k INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT COLLATE NOCASE DEFAULT '',"
                                 " kind TEXT COLLATE NOCASE DEFAULT '')")
                      .arg(QLatin1String(table))
                      .toUtf8()
                      .constData());
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (code, kind) VALUES (?, ?)").arg(QLatin1String(table)).toUtf8();
    fillRows(db, insert.constData(), 1, n, [codes](sqlite3_stmt* stmt, int i) {
        QByteArray code;
        // Row 50 gets nineteen zeros and a 1, row 100 nineteen zeros and a 2. In a table of 10000
        // rows that makes 200 copy codes among 9800 ten-digit ones.
        if (codes == Codes::GoodsWithCopies && i % 50 == 0)
            code = QByteArray::number(i / 50).rightJustified(20, '0');
        else if (codes != Codes::GoodsWithCopies && i % 97 == 0)
            code = "A" + QByteArray::number(i);
        else if (codes == Codes::HandTyped && i % 89 == 0)
            code = QByteArray::number(i);
        else
            code = QByteArray::number(i * 3).rightJustified(10, '0');
        // An ordinary row holds three times its number, padded to ten digits: row 5 gives
        // 0000000015. The largest table has 1000000 rows, so the product stays far inside an int.
        // The letter rule is tested before the short-number rule, so row 8633, divisible by both
        // 97 and 89, becomes A8633.
        bindText(stmt, 1, code);
        bindText(stmt, 2, i % 2 ? "in" : "out");
    });
    // As the code columns' unique indexes are declared: of the non-empty codes only.
    if (index == CodeIndex::Column)
        execOrDie(
            db,
            QStringLiteral("CREATE INDEX %1_code ON %1 (code) WHERE code <> ''").arg(QLatin1String(table)).toUtf8().constData());
    else if (index == CodeIndex::LengthAndColumn)
        execOrDie(db, QStringLiteral("CREATE INDEX %1_code ON %1 (length(code), code) WHERE code <> ''")
                          .arg(QLatin1String(table))
                          .toUtf8()
                          .constData());
}

/// Voucher numbers: a date prefix and two digits, twenty a day.
void makeVoucherTable(sqlite3* db, const char* table, int n)
{
    // The k column grows with the insert order, and so does serial, because the rows are inserted
    // day by day.
    execOrDie(db, QStringLiteral("CREATE TABLE %1 (k INTEGER PRIMARY KEY AUTOINCREMENT, serial TEXT COLLATE NOCASE DEFAULT '')")
                      .arg(QLatin1String(table))
                      .toUtf8()
                      .constData());
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (serial) VALUES (?)").arg(QLatin1String(table)).toUtf8();
    const QDate start(1990, 1, 1);
    // Row 0 gives 1990010101, row 19 gives 1990010120 and row 20 starts the next day with
    // 1990010201. Each serial has ten characters with the year first, so text order is also date
    // order and the maximum is the latest number.
    fillRows(db, insert.constData(), 0, n - 1, [&start](sqlite3_stmt* stmt, int i) {
        const QByteArray serial = start.addDays(i / 20).toString(QStringLiteral("yyyyMMdd")).toUtf8()
                                  + QByteArray::number(i % 20 + 1).rightJustified(2, '0');
        bindText(stmt, 1, serial);
    });
    // A partial index: SQLite uses it only for a query whose own conditions imply serial <> '',
    // which is why the statements over this table repeat that condition.
    execOrDie(db, QStringLiteral("CREATE INDEX %1_serial ON %1 (serial) WHERE serial <> ''")
                      .arg(QLatin1String(table))
                      .toUtf8()
                      .constData());
}

// The day of the last row that makeVoucherTable writes for the same n; the start date and the
// twenty a day must stay the same in both. For n = 10000 the last row is 9999, 9999 / 20 is 499
// days after the start, and the result is 19910515.
QString lastVoucherDay(int n)
{
    return QDate(1990, 1, 1).addDays((n - 1) / 20).toString(QStringLiteral("yyyyMMdd"));
}

// Both statements go through DBGetValue, so the cost of the layer is on both sides and the
// difference left is the function called for each row.
void benchIsNumeric(const QString& path, const int sizes[2])
{
    bench::printHeader("ISNUMERIC over every row (SELECT COUNT(*) ... WHERE ISNUMERIC(code))", "the registered ISNUMERIC",
                       "the same scan with the built-in LENGTH(code) > 0");
    bench::Pair pairs[2];
    for (int s = 0; s < 2; ++s) {
        // The size is part of the table's name, so each size listed in main needs a table that
        // main has built under that name.
        const QString table = QStringLiteral("codes_plain_%1").arg(sizes[s]);
        reconnect(path);
        const QString work = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ISNUMERIC(code)").arg(table);
        // No code in these tables is empty, so the condition holds for every row and the scan
        // counts them all.
        const QString base = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LENGTH(code) > 0").arg(table);
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { bench::keep(DBGetValue(work).toLongLong()); },
            [&] { bench::keep(DBGetValue(base).toLongLong()); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
}

// Runs under the "isnumeric" section, not under "codes", since it uses the same unindexed tables.
void benchCodeWithoutIndex(const QString& path, const int sizes[2])
{
    bench::printHeader("DBGetNewCode on a table without an index (ten-digit series)", "DBGetNewCode(table, code, 10)",
                       "bare statement: SELECT MAX(code) ... WHERE code BETWEEN ... (no registered functions)");
    bench::Pair pairs[2];
    for (int s = 0; s < 2; ++s) {
        const QString table = QStringLiteral("codes_plain_%1").arg(sizes[s]);
        reconnect(path);
        // With no index the engine has to read the whole table. The comparison is one of text, so
        // a short code such as 979 also lies between the bounds; the results of the two sides are
        // not compared, only their times.
        const QByteArray base =
            QStringLiteral("SELECT MAX(code) FROM %1 WHERE code BETWEEN '0000000000' AND '9999999999'").arg(table).toUtf8();
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { bench::keep(DBGetNewCode(table, QStringLiteral("code"), 10)); }, [&] { bareQuery(base); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
}

/// The statement DBGetNewCode runs, as the statement log would show it, for the plan.
QString codeQuery(const QString& table, int n)
{
    // For n = 10 the bounds become ten zeros and ten nines. The condition code <> '' lets the
    // partial indexes be used, and length(code) has to be written just as in the index on
    // (length(code), code), since SQLite matches an indexed expression by its form.
    return QStringLiteral("SELECT MAX(code) FROM %1 WHERE code <> '' AND length(code) = %2 AND code BETWEEN '%3' AND '%4'"
                          " AND ISNUMERIC(code)")
        .arg(table)
        .arg(n)
        .arg(QString(n, QLatin1Char('0')), QString(n, QLatin1Char('9')));
}

// Measures one series on two sizes of a table family. The tables are named tablePrefix, an
// underscore and the size, and length selects the codes that count, 10 or 20 here.
void benchCodeSeries(const QString& path, const int sizes[2], const char* title, const char* tablePrefix, int length)
{
    bench::printHeader(title, "DBGetNewCode(table, code, length)",
                       "bare statement: SELECT MAX(code) ... WHERE code <> '' AND length(code) = length AND code BETWEEN ..."
                       " (no registered functions)");
    bench::Pair pairs[2];
    for (int s = 0; s < 2; ++s) {
        const QString table = QStringLiteral("%1_%2").arg(QLatin1String(tablePrefix)).arg(sizes[s]);
        reconnect(path);
        // The conditions are those of codeQuery without ISNUMERIC, so the ratio shows what the
        // layer and its registered function add to an otherwise equal search.
        const QByteArray base = QStringLiteral("SELECT MAX(code) FROM %1 WHERE code <> '' AND length(code) = %2"
                                               " AND code BETWEEN '%3' AND '%4'")
                                    .arg(table)
                                    .arg(length)
                                    .arg(QString(length, QLatin1Char('0')), QString(length, QLatin1Char('9')))
                                    .toUtf8();
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { bench::keep(DBGetNewCode(table, QStringLiteral("code"), qint16(length))); },
            [&] { bareQuery(base); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
    // Only the plan of the larger table is printed, after the timing, on the connection the last
    // round left open.
    printPlan(codeQuery(QStringLiteral("%1_%2").arg(QLatin1String(tablePrefix)).arg(sizes[1]), length), {});
}

void benchCodeWithIndex(const QString& path, const int sizes[2])
{
    // Letter codes such as A97 sort above 9999999999, so the range leaves them out and a walk down
    // from its upper end meets a ten-digit code at once.
    benchCodeSeries(path, sizes, "DBGetNewCode, ten-digit series, index on (code) of the non-empty codes", "codes_indexed", 10);
    // With the length as first index column, the twenty-digit codes lie together, so equality on
    // the length and the range on the code lead straight to the highest copy code.
    benchCodeSeries(
        path, sizes,
        "DBGetNewCode, twenty-digit copy series among ten-digit goods codes, index on (length(code), code) of the non-empty"
        " codes",
        "goods_length_indexed", 20);
    // The copy codes begin with ten or more zeros and so sort below 0000000003, the lowest
    // ten-digit code, while the ten-digit codes still lie inside the twenty-digit text range. From
    // the top, 9800 of them come first in the small table and 980000 in the large one.
    benchCodeSeries(path, sizes,
                    "DBGetNewCode, twenty-digit copy series among ten-digit goods codes, index on (code) of the non-empty codes"
                    " only: the index walk passes every ten-digit code",
                    "goods_indexed", 20);

    bench::printHeader(
        "DBGetNewCode with a date prefix (voucher numbers, twenty a day), index on (serial) of the non-empty codes",
        "DBGetNewCode(table, serial, 10, \"yyyymmdd\") for the last day",
        "bare statement: SELECT MAX(serial) ... WHERE serial <> '' AND serial LIKE 'yyyymmdd%'");
    bench::Pair prefixed[2];
    for (int s = 0; s < 2; ++s) {
        const QString vouchers = QStringLiteral("vouchers_%1").arg(sizes[s]);
        // The last day is always complete, because both sizes are multiples of twenty: it holds
        // numbers 01 to 20.
        const QString day = lastVoucherDay(sizes[s]);
        reconnect(path);
        // In '%2%' the first two characters are the placeholder and the last percent sign remains
        // as the LIKE wildcard, giving '19910515%' for the smaller table.
        const QByteArray base =
            QStringLiteral("SELECT MAX(serial) FROM %1 WHERE serial <> '' AND serial LIKE '%2%'").arg(vouchers, day).toUtf8();
        prefixed[s] = bench::runPaired(
            g_repetitions, [&] { bench::keep(DBGetNewCode(vouchers, QStringLiteral("serial"), 10, day)); },
            [&] { bareQuery(base); });
        bench::printRow(sizes[s], prefixed[s]);
    }
    bench::printGrowth(sizes[0], prefixed[0], sizes[1], prefixed[1]);
    // The pattern is passed as a parameter here, so the wildcard has to be added to the value and
    // not to the statement.
    printPlan(QStringLiteral("SELECT MAX(serial) FROM vouchers_%1 WHERE serial <> '' AND serial LIKE ? AND RIGHT(serial,2)"
                             " BETWEEN '00' AND '99'")
                  .arg(sizes[1]),
              {lastVoucherDay(sizes[1]) + QLatin1Char('%')});
}

// --- snapshots -----------------------------------------------------------------------------------------

const char* const kColumns[] = {
    "pmove_code",    "prod_code",       "pmove_date",    "pmove_check",    "pmove_out_site", "pmove_out_client",
    "pmove_in_site", "pmove_in_client", "pmove_count",   "pmove_price",    "pmove_bigo",     "billm_code",
    "pmove_insemp",  "pmove_insdate",   "pmove_editemp", "pmove_editdate",
};
// Taken from the array, so the walk by position reads as many fields as the walks by name. It also
// has to equal the number of columns moveQuery selects.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

// Fills the one table that all snapshot sizes share; moveQuery cuts the wanted number of rows from
// it.
void makeMoveTable(sqlite3* db, int n)
{
    execOrDie(db, "CREATE TABLE product_move (pmove_code INTEGER PRIMARY KEY AUTOINCREMENT, prod_code INTEGER,"
                  " pmove_date TEXT COLLATE NOCASE, pmove_check TEXT COLLATE NOCASE, pmove_out_site INTEGER,"
                  " pmove_out_client INTEGER, pmove_in_site INTEGER, pmove_in_client INTEGER, pmove_count DOUBLE,"
                  " pmove_price DOUBLE, pmove_bigo TEXT COLLATE NOCASE, billm_code INTEGER, pmove_insemp INTEGER,"
                  " pmove_insdate TEXT COLLATE NOCASE, pmove_editemp INTEGER, pmove_editdate TEXT COLLATE NOCASE)");
    const QByteArray in = QStringLiteral("입고").toUtf8();
    const QByteArray out = QStringLiteral("출고").toUtf8();
    fillRows(db,
             "INSERT INTO product_move (pmove_code, prod_code, pmove_date, pmove_check, pmove_out_site, pmove_out_client,"
             " pmove_in_site, pmove_in_client, pmove_count, pmove_price, pmove_bigo, billm_code, pmove_insemp,"
             " pmove_insdate, pmove_editemp, pmove_editdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             1, n, [&](sqlite3_stmt* stmt, int i) {
                 // Row 13 gives 2024-02-14. The day never exceeds 28, so the date exists in every
                 // month.
                 const QByteArray date = QStringLiteral("2024-%1-%2")
                                             .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                             .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                             .toUtf8();
                 const QByteArray stamp = date + " 09:05:03";
                 // The key is set explicitly to 1 to n without gaps, which is what makes
                 // pmove_code <= 10000 return exactly 10000 rows, the count each walk insists on.
                 sqlite3_bind_int(stmt, 1, i);
                 sqlite3_bind_int(stmt, 2, i % 500 + 2);
                 bindText(stmt, 3, date);
                 bindText(stmt, 4, i % 3 ? out : in);
                 sqlite3_bind_int(stmt, 5, i % 40 + 1);
                 sqlite3_bind_int(stmt, 6, i % 60 + 1);
                 sqlite3_bind_int(stmt, 7, 2);
                 sqlite3_bind_int(stmt, 8, 1);
                 sqlite3_bind_double(stmt, 9, double(i % 7 + 1));
                 sqlite3_bind_double(stmt, 10, 15000.5 + i);
                 bindText(stmt, 11, QStringLiteral("현장 반출 비고 %1").arg(i).toUtf8());
                 sqlite3_bind_int(stmt, 12, 1);
                 sqlite3_bind_int(stmt, 13, 2);
                 bindText(stmt, 14, stamp);
                 sqlite3_bind_int(stmt, 15, 2);
                 bindText(stmt, 16, stamp);
             });
}

// pmove_code is the integer primary key and thus SQLite's rowid, so both the limit and the order
// follow the table itself and no sorting adds to the figures. n must not exceed the rows
// makeMoveTable wrote.
QString moveQuery(int n)
{
    return QStringLiteral(
               "SELECT pmove_code, prod_code, pmove_date, pmove_check, pmove_out_site, pmove_out_client, pmove_in_site,"
               " pmove_in_client, pmove_count, pmove_price, pmove_bigo, billm_code, pmove_insemp, pmove_insdate,"
               " pmove_editemp, pmove_editdate FROM product_move WHERE pmove_code <= %1 ORDER BY pmove_code")
        .arg(n);
}

// One whole measured run: open the snapshot, visit every row and look up all sixteen fields, then
// release the recordset on return.
void walkByName(const QString& sql, int n)
{
    Recordset rs;
    // DBOpenRecordset returns the number of rows. Checking it on every run keeps a failed or short
    // query from passing as a fast one.
    if (DBOpenRecordset(rs, sql) != n) {
        std::fprintf(stderr, "unexpected row count\n");
        std::exit(1);
    }
    while (!rs.eof()) {
        // Only the address of the field is taken: the lookup by name is measured, but no
        // conversion of the value to another type.
        for (const char* name : kColumns)
            bench::keep(&rs.field(name));
        rs.moveNext();
    }
}

/// The walk by names held in a list made for this query, as a repository keeps the column names of its
/// table: the names' texts lie somewhere new each time.
void walkByListedName(const QString& sql, int n)
{
    // The list is built inside the measured run, so its sixteen strings count towards the time;
    // against the row counts used here that is a small, fixed share.
    QStringList names;
    for (const char* name : kColumns)
        names.append(QString::fromLatin1(name));
    Recordset rs;
    if (DBOpenRecordset(rs, sql) != n) {
        std::fprintf(stderr, "unexpected row count\n");
        std::exit(1);
    }
    while (!rs.eof()) {
        for (const QString& name : names)
            bench::keep(&rs.field(name));
        rs.moveNext();
    }
}

// The counterpart without name lookups. Opening, row count and stepping are the same as in the
// walks by name, so the difference between them is the price of finding a field by its name.
void walkByPosition(const QString& sql, int n)
{
    Recordset rs;
    if (DBOpenRecordset(rs, sql) != n) {
        std::fprintf(stderr, "unexpected row count\n");
        std::exit(1);
    }
    while (!rs.eof()) {
        for (int i = 0; i < kColumnCount; ++i)
            bench::keep(&rs.field(i));
        rs.moveNext();
    }
}

// The floor for a snapshot: each value is fetched from the engine in its stored type and nothing
// is kept after the row has passed.
void bareStepLoop(const QByteArray& sql, int n)
{
    sqlite3* db = DBNativeHandle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: bench::keep(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: bench::keep(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT:
                // Text before length: sqlite3_column_bytes then gives the size of the UTF-8 form
                // just fetched, with no further conversion.
                bench::keep(sqlite3_column_text(stmt, i));
                bench::keep(sqlite3_column_bytes(stmt, i));
                break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (rows != n) {
        std::fprintf(stderr, "unexpected row count\n");
        std::exit(1);
    }
}

// Four comparisons over the same rows: snapshot with walk, snapshot alone, and two ways of naming
// fields. Each size starts with a reconnect, so no comparison profits from pages the one before
// has read into the connection's cache.
void benchSnapshot(const QString& path, const int sizes[3])
{
    bench::printHeader("Snapshot of product_move rows (16 columns)", "DBOpenRecordset + walk by field name",
                       "bare sqlite3_step loop over the same query (goal: ratio <= 2)");
    bench::Pair pairs[3];
    for (int s = 0; s < 3; ++s) {
        reconnect(path);
        const QString sql = moveQuery(sizes[s]);
        const QByteArray bare = sql.toUtf8();
        const int n = sizes[s];
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { walkByName(sql, n); }, [&] { bareStepLoop(bare, n); });
        bench::printRow(sizes[s], pairs[s]);
    }
    // Growth is taken from the smallest to the largest size, 10000 to 1000000 rows; the middle one
    // appears only as a row.
    bench::printGrowth(sizes[0], pairs[0], sizes[2], pairs[2]);

    bench::printHeader("Snapshot alone (how much of the above is the walk)", "DBOpenRecordset",
                       "bare sqlite3_step loop over the same query");
    for (int s = 0; s < 3; ++s) {
        reconnect(path);
        const QString sql = moveQuery(sizes[s]);
        const QByteArray bare = sql.toUtf8();
        const int n = sizes[s];
        pairs[s] = bench::runPaired(
            g_repetitions,
            [&] {
                Recordset rs;
                // The recordset is opened and dropped without a walk; set against the first table,
                // this shows what the walk costs.
                if (DBOpenRecordset(rs, sql) != n)
                    std::exit(1);
            },
            [&] { bareStepLoop(bare, n); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[2], pairs[2]);

    bench::printHeader("Field lookups by name, names given as literals", "DBOpenRecordset + walk by field name",
                       "DBOpenRecordset + the same walk by field position");
    // From here only the first two sizes run. pairs[2] still holds the result of the previous
    // comparison, so the growth line has to use entries 0 and 1.
    for (int s = 0; s < 2; ++s) {
        reconnect(path);
        const QString sql = moveQuery(sizes[s]);
        const int n = sizes[s];
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { walkByName(sql, n); }, [&] { walkByPosition(sql, n); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);

    bench::printHeader("Field lookups by name, names held in a list made for each query",
                       "DBOpenRecordset + walk by the listed names", "DBOpenRecordset + the same walk by field position");
    for (int s = 0; s < 2; ++s) {
        reconnect(path);
        const QString sql = moveQuery(sizes[s]);
        const int n = sizes[s];
        pairs[s] = bench::runPaired(
            g_repetitions, [&] { walkByListedName(sql, n); }, [&] { walkByPosition(sql, n); });
        bench::printRow(sizes[s], pairs[s]);
    }
    bench::printGrowth(sizes[0], pairs[0], sizes[1], pairs[1]);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and so becomes 3, as does any count below that.
    if (argc > 1)
        g_repetitions = std::max(3, std::atoi(argv[1]));
    if (argc > 2)
        g_only = QString::fromLocal8Bit(argv[2]);
    const auto wanted = [](const char* section) { return g_only.isEmpty() || g_only == QLatin1String(section); };
    // The directory and the database in it are deleted when main returns, so the connection has to
    // be closed before then.
    QTemporaryDir dir;
    // Despite the extension, this is an SQLite file: the engine opens it directly below.
    const QString path = dir.filePath(QStringLiteral("dbMain.mdb"));
    CreateNewDatabase(path, QString());
    {
        // The tables are built over a separate handle, closed again before the first section
        // connects.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // Without a journal nothing can be rolled back, which is acceptable because any failure
        // here ends the program and the file is temporary. Both settings belong to this handle
        // only and do not carry over to the measured connections.
        execOrDie(db, "PRAGMA journal_mode = OFF");
        execOrDie(db, "PRAGMA synchronous = OFF");
        std::printf("preparing the database...\n");
        // Filling the tables takes a while; the flush makes the message appear beforehand even
        // when the output goes to a pipe or a file.
        std::fflush(stdout);
        makeCodeTable(db, "codes_plain_10000", 10000, CodeIndex::None, Codes::HandTyped);
        makeCodeTable(db, "codes_plain_100000", 100000, CodeIndex::None, Codes::HandTyped);
        for (const int n : {10000, 1000000}) {
            makeCodeTable(db, qPrintable(QStringLiteral("codes_indexed_%1").arg(n)), n, CodeIndex::Column, Codes::OneLength);
            makeCodeTable(db, qPrintable(QStringLiteral("goods_length_indexed_%1").arg(n)), n, CodeIndex::LengthAndColumn,
                          Codes::GoodsWithCopies);
            makeCodeTable(db, qPrintable(QStringLiteral("goods_indexed_%1").arg(n)), n, CodeIndex::Column,
                          Codes::GoodsWithCopies);
        }
        makeVoucherTable(db, "vouchers_10000", 10000);
        makeVoucherTable(db, "vouchers_1000000", 1000000);
        makeMoveTable(db, 1000000);
        sqlite3_close(db);
    }
    std::printf("repetitions per figure: %d (medians of paired, interleaved runs; first runs shown apart); %s\n", g_repetitions,
                bench::clockName());

    // The sizes must match the tables built above, as the sections form table names from them. The
    // snapshot sizes are row limits on product_move and may not exceed its 1000000 rows.
    const int plainSizes[2] = {10000, 100000};
    const int indexedSizes[2] = {10000, 1000000};
    const int snapshotSizes[3] = {10000, 100000, 1000000};
    if (wanted("isnumeric")) {
        benchIsNumeric(path, plainSizes);
        benchCodeWithoutIndex(path, plainSizes);
    }
    if (wanted("codes"))
        benchCodeWithIndex(path, indexedSizes);
    if (wanted("snapshot"))
        benchSnapshot(path, snapshotSizes);
    DBTerminate();
    return 0;
}
