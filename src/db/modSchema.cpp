#include "db/modSchema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/SchemaTables.h"
#include "db/SqliteSupport.h"
#include "db/modMain_dbPatch.h"

namespace {

void runStatement(sqlite3* db, const QString& sql, const QVariantList& values)
{
    SqliteSupport::Statement statement(db, sql, values);
    while (statement.step()) {
    }
}

void fillDatabase(sqlite3* db, const FirstUser& firstUser)
{
    SqliteSupport::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (const SchemaTable& table : SchemaTables()) {
        SqliteSupport::exec(db, QString::fromUtf8(table.createSql));
        for (const char* row : table.builtInRows)
            SqliteSupport::exec(db, QString::fromUtf8(row));
    }
    runStatement(db, QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                 {QStringLiteral("dbver"), QString::number(kCurrentDbVersion)});
    if (!firstUser.loginId.isEmpty()) {
        runStatement(db,
                     QStringLiteral("INSERT INTO local_user (manage_id, loginid, loginpwd, office_code, local_name,"
                                    " local_insemp, local_insdate, local_editemp, local_editdate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, now(), ?, now())"),
                     {QStringLiteral("01"), firstUser.loginId.toUpper(), firstUser.storedPassword, 1,
                      firstUser.name.isEmpty() ? firstUser.loginId : firstUser.name, 1, 1});
    }
    SqliteSupport::exec(db, QStringLiteral("COMMIT"));
}

}  // namespace

void CreateNewDatabase(const QString& path, const QString& databasePassword, const FirstUser& firstUser)
{
    if (QFileInfo::exists(path))
        throw AppError(DBError::kFileExists, QStringLiteral("File already exists: ") + path);
    sqlite3* db = SqliteSupport::openConnection(path, databasePassword, false, true, 3000);
    try {
        fillDatabase(db, firstUser);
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
