#include "db/SideDatabase.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "db/DBErrors.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace {

/// Keeps a file from outside within the program's own statements: its schema may not call functions
/// that have effects, and no statement may write the schema itself.
void harden(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

}  // namespace

SideDatabase::SideDatabase(sqlite3* db, QString path) : m_db(db), m_path(std::move(path))
{
}

SideDatabase::~SideDatabase()
{
    sqlite3_close(m_db);
}

std::unique_ptr<SideDatabase> SideDatabase::open(const QString& path, bool readOnly)
{
    sqlite3* db = SqliteSupport::openConnection(path, QString(), readOnly, false, DBBusyTimeout());
    harden(db);
    return std::unique_ptr<SideDatabase>(new SideDatabase(db, path));
}

std::unique_ptr<SideDatabase> SideDatabase::create(const QString& path)
{
    if (QFileInfo::exists(path))
        throw AppError(DBError::kFileExists, QStringLiteral("File already exists: '%1'.").arg(path));
    sqlite3* db = SqliteSupport::openConnection(path, QString(), false, true, DBBusyTimeout());
    harden(db);
    return std::unique_ptr<SideDatabase>(new SideDatabase(db, path));
}

int SideDatabase::query(Recordset& rs, const QString& sql, const QVariantList& values) const
{
    rs.close();
    try {
        SqliteSupport::fillRecordset(m_db, rs, sql, values);
        return rs.recordCount();
    } catch (const AppError& error) {
        rs.close();
        throw DBQueryError(error, sql);
    }
}

QVariant SideDatabase::value(const QString& sql, const QVariantList& values) const
{
    SqliteSupport::Statement statement(m_db, sql, values);
    if (!statement.step())
        return QString();
    const QVariant v = statement.value(0);
    return v.isNull() ? QVariant(QString()) : v;
}

int SideDatabase::execute(const QString& sql, const QVariantList& values)
{
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    SqliteSupport::Statement statement(m_db, sql, values);
    while (statement.step()) {
    }
    return int(sqlite3_total_changes64(m_db) - before);
}
