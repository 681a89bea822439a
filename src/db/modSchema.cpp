#include "db/modSchema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/SchemaRegistry.h"
#include "db/SqliteSupport.h"

namespace {

void runStatement(sqlite3* db, const QString& sql, const QVariantList& values = {})
{
    SqliteSupport::Statement statement(db, sql, values);
    while (statement.step()) {
    }
}

void fillDatabase(sqlite3* db, const std::vector<BoundStatement>& firstRows)
{
    SqliteSupport::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (const TableDef& table : SchemaRegistry::tables()) {
        runStatement(db, table.createSql());
        for (const IndexDef& index : table.indexes)
            runStatement(db, table.createIndexSql(index));
        for (const BuiltInRow& row : table.builtInRows)
            runStatement(db, table.insertBuiltInSql(row));
    }
    runStatement(db, QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                 {QStringLiteral("dbver"), QString::number(kCurrentDbVersion)});
    for (const BoundStatement& row : firstRows)
        runStatement(db, row.sql, row.values);
    SqliteSupport::exec(db, QStringLiteral("COMMIT"));
}

}  // namespace

void CreateNewDatabase(const QString& path, const QString& databasePassword, const std::vector<BoundStatement>& firstRows)
{
    if (QFileInfo::exists(path))
        throw AppError(DBError::kFileExists, QStringLiteral("File already exists: ") + path);
    sqlite3* db = SqliteSupport::openConnection(path, databasePassword, false, true, 3000);
    try {
        fillDatabase(db, firstRows);
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw SqliteSupport::engineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}
