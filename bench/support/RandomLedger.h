#pragma once
// A generated ledger of random movements, written with bare statements: stock-ins, stock-outs,
// vouchers, purchases and sales of random goods at random locations, dated over four years
// unless told otherwise. Shared by
// the ledger benchmarks, so that each builds its ledger once per size in the same way.
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"
#include "movements/rows/StockLocation.h"

namespace bench {

struct RandomLedger {
    qint64 firstProduct = 2;  ///< goods firstProduct .. firstProduct + goods - 1
    int goods = 0;
    int locations = 0;
    std::function<StockLocation(int)> location;  ///< the location of index 0 .. locations - 1
    unsigned seed = 20240301u;
    QDate start = QDate(2021, 1, 1);  ///< the first date of the movements
    int lastDay = 4 * 365;            ///< days after start of the last date
};

/// The kind of a movement for a roll of 0..99: 40% stock-ins, 30% stock-outs, 20% vouchers, 5% purchases,
/// 5% sales.
inline const QString& kindOfRoll(int roll)
{
    return roll < 40   ? MovementKind::kIn
           : roll < 70 ? MovementKind::kOut
           : roll < 90 ? MovementKind::kVoucher
           : roll < 95 ? MovementKind::kPurchase
                       : MovementKind::kSale;
}
/// Whether a movement of the kind arrives at a place, and whether it leaves one.
inline bool arrivesSomewhere(const QString& kind)
{
    return kind != MovementKind::kOut && kind != MovementKind::kSale;
}
inline bool leavesSomewhere(const QString& kind)
{
    return kind != MovementKind::kIn && kind != MovementKind::kPurchase;
}

inline bool execBare(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// Runs a statement on the program's connection; a failure is told on stderr with the statement.
inline bool exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(DBNativeHandle(), sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql, message ? message : "");
    sqlite3_free(message);
    return false;
}

inline bool exec(const std::string& sql)
{
    return exec(sql.c_str());
}

inline bool exec(const QString& sql)
{
    return exec(sql.toStdString());
}

/// A setting of the program's connection read as text ("PRAGMA name").
inline std::string pragmaValue(const char* name)
{
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(DBNativeHandle(), (std::string("PRAGMA ") + name).c_str(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

/// Appends `count` random movements of the ledger's shape in one transaction, then runs ANALYZE.
inline bool fillRandomLedger(sqlite3* db, const RandomLedger& shape, int count)
{
    std::mt19937 random(shape.seed);
    std::uniform_int_distribution<int> goods(0, shape.goods - 1);
    std::uniform_int_distribution<int> places(0, shape.locations - 1);
    std::uniform_int_distribution<int> kinds(0, 99);
    std::uniform_int_distribution<int> days(0, shape.lastDay);
    const char* sql =
        "INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site, pmove_in_client,"
        " prod_code, pmove_out_count, pmove_out_quality, pmove_in_count, pmove_in_quality, pmove_price_day, pmove_price_month,"
        " pmove_price_md, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate)"
        " VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1000, 30000, '월당', ?, ?, 2, '2024-03-01 09:00:00', 2, '2024-03-01 09:00:00')";
    sqlite3_stmt* stmt = nullptr;
    if (!execBare(db, "BEGIN IMMEDIATE") || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const QDate start = shape.start;
    for (int m = 0; m < count; ++m) {
        const QString& kind = kindOfRoll(kinds(random));
        const bool arrives = arrivesSomewhere(kind);
        const bool leaves = leavesSomewhere(kind);
        const StockLocation from = leaves ? shape.location(places(random)) : StockLocation::none();
        const StockLocation to = arrives ? shape.location(places(random)) : StockLocation::none();
        const QByteArray kindText = kind.toUtf8();
        const QByteArray date = start.addDays(days(random)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(stmt, 1, kindText.constData(), int(kindText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 2, from.site());
        sqlite3_bind_int64(stmt, 3, from.client());
        sqlite3_bind_int64(stmt, 4, to.site());
        sqlite3_bind_int64(stmt, 5, to.client());
        sqlite3_bind_int64(stmt, 6, shape.firstProduct + goods(random));
        sqlite3_bind_double(stmt, 7, leaves ? 1 + m % 3 : 0);
        sqlite3_bind_double(stmt, 8, arrives ? 1 + m % 4 : 0);
        sqlite3_bind_double(stmt, 9, arrives ? m % 2 : 0);
        sqlite3_bind_text(stmt, 10, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 11, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            execBare(db, "ROLLBACK");
            return false;
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return execBare(db, "COMMIT") && execBare(db, "ANALYZE");
}

}  // namespace bench
