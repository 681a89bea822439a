/*
 * Answers questions about the schema from SQLite's catalogue. The column, trigger and index
 * lookups query through DBQuery and let its errors reach the caller, while the check of a named
 * file uses its own connection and turns an AppError into false.
 */
#include "db/SchemaInspection.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "core/AppError.h"
#include "db/SqliteSupport.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

namespace {

const QString kTableCount = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");

}  // namespace

QStringList DBColumnNames(const QString& table)
{
    Recordset rs;
    DBQuery(rs, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names.append(rs.field(0).toString());
    CloseRecordset(rs);
    return names;
}

namespace {

/// The texts of the catalogue's objects of one type that have a text, by name in lower case.
QHash<QString, QString> catalogueTexts(const QString& type)
{
    Recordset rs;
    // Automatic indexes have a null sql, so the condition drops them.
    DBQuery(rs, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ? AND sql IS NOT NULL"), {type});
    QHash<QString, QString> texts;
    for (; !rs.eof(); rs.moveNext())
        texts.insert(rs.field(0).toString().toLower(), rs.field(1).toString());
    CloseRecordset(rs);
    return texts;
}

}  // namespace

QHash<QString, QString> DBTriggerTexts()
{
    return catalogueTexts(QStringLiteral("trigger"));
}

QHash<QString, QString> DBIndexTexts()
{
    return catalogueTexts(QStringLiteral("index"));
}

bool DatabaseFileHasTable(const QString& file, const QString& password, const QString& table, int busyTimeoutMs)
{
    if (!QFileInfo(file).isFile())
        return false;
    sqlite3* db = nullptr;
    try {
        db = SqliteSupport::openConnection(file, password, true, false, busyTimeoutMs);
        SqliteSupport::Statement probe(db, kTableCount, {table});
        const bool found = probe.step() && probe.value(0).toLongLong() > 0;
        // probe is still in scope here: sqlite3_close_v2 puts off the release until its statement
        // is finalized, where sqlite3_close would refuse.
        sqlite3_close_v2(db);
        return found;
    } catch (const AppError&) {
        // db is still null when openConnection itself threw.
        if (db)
            sqlite3_close_v2(db);
        return false;
    }
}
