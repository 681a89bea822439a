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

void fill(sqlite3* db, Recordset& rs, const QString& sql, const QVariantList& values)
{
    SqliteSupport::Statement statement(db, sql, values);
    RecordsetBuilder builder(rs);
    const int columns = statement.columnCount();
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names.append(statement.columnName(i));
    builder.setColumns(names);
    sqlite3_stmt* stmt = statement.handle();
    while (statement.step()) {
        builder.beginRow();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: builder.appendInteger(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: builder.appendReal(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT:
                builder.appendText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
                break;
            case SQLITE_BLOB: builder.appendBlob(sqlite3_column_blob(stmt, i), sqlite3_column_bytes(stmt, i)); break;
            default: builder.appendNull(); break;
            }
        }
    }
    builder.finish();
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
        fill(m_db, rs, sql, values);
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
