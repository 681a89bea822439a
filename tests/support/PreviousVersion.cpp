/*
 * Changes an existing database file in place to an earlier schema, filled with generated
 * movements. The rows, the schema statements and the commit run in order on one connection, and a
 * last query looks for triggers that should be gone. Failures are reported to the running test and
 * also give false.
 */
#include "support/PreviousVersion.h"

#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QStringList>

#include "support/PreviousVersionSchema.h"

namespace {

bool run(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << (message ? message : "");
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

}  // namespace

bool MakePreviousVersion(const QString& path, int movements, const QString& password)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        // SQLite usually hands out a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return false;
    }
    // The key has to be set before the first statement, which already reads the file.
    if (!password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
    }
    // Values follow from the row number, so each run gives the same rows: row 13 has product 103,
    // incoming client 5, count 6 and date 2015-01-14. The recursion starts from row 1, so even a
    // count of 0 inserts one.
    QStringList statements{
        QStringLiteral("BEGIN IMMEDIATE"),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO product_move (pmove_check, billm_code, prod_code, pmove_out_site, pmove_out_client, pmove_in_site,"
            " pmove_in_client, pmove_in_count, pmove_in_quality, pmove_date_access, pmove_date_in, pmove_insemp, pmove_insdate,"
            " pmove_editemp, pmove_editdate)"
            " SELECT '입고', 1, 100 + i % 10, 1, 1, 2, 2 + i % 10, i % 7, 0, '2020-01-01', date('2015-01-01', '+' || (i % 3000)"
            " || ' days'), 1, '2020-01-01 09:00:00', 1, '2020-01-01 09:00:00' FROM n")
            .arg(movements),
    };
    for (const char* change : kPreviousVersionSchema)
        statements.append(QString::fromUtf8(change));
    statements.append(QStringLiteral("COMMIT"));
    bool ok = true;
    // After the first failure nothing more runs, COMMIT included, so closing the connection rolls
    // everything back.
    for (const QString& sql : statements)
        ok = ok && run(db, sql);
    // A trigger of the kept states the shared list does not name would still be there.
    sqlite3_stmt* left = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%product_fee_state%'", -1, &left,
                       nullptr);
    while (sqlite3_step(left) == SQLITE_ROW) {
        ADD_FAILURE() << "a trigger of the kept states is left: " << sqlite3_column_text(left, 0);
        ok = false;
    }
    // Must come before sqlite3_close, which refuses to close a connection with an unfinished
    // statement.
    sqlite3_finalize(left);
    sqlite3_close(db);
    return ok;
}
