#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "db/Recordset.h"

struct sqlite3;

/// A connection to a database file of its own beside the main database (the zip-code database): a
/// plain file without a password, held apart from the program's one connection to the main database
/// (db/modMDB_Func.h), which it never touches.
///
/// Failures follow the repository convention: nothing is shown, AppError is thrown with the numbers of
/// db/DBErrors.h. A failed query throws DBQueryError, so ShowDBQueryFailure shows the same query box
/// as for the main database.
///
/// Such a file may come from outside (a download): the connection is opened defensively, so that what
/// the file holds (views, triggers, its schema) cannot run more than the program's own statements.
class SideDatabase {
public:
    /// Opens an existing file; a missing file, a file that is no database or a damaged one throws
    /// AppError. A read-only connection never writes the file.
    static std::unique_ptr<SideDatabase> open(const QString& path, bool readOnly = true);
    /// Makes a new, empty file and opens it for writing. An existing file is never touched
    /// (DBError::kFileExists).
    static std::unique_ptr<SideDatabase> create(const QString& path);

    ~SideDatabase();
    SideDatabase(const SideDatabase&) = delete;
    SideDatabase& operator=(const SideDatabase&) = delete;

    const QString& path() const { return m_path; }

    /// Runs a query into a snapshot of all its rows, standing on the first row, as DBQuery does, and
    /// returns the row count. Throws DBQueryError; the row set is closed then.
    int query(Recordset& rs, const QString& sql, const QVariantList& values = {}) const;
    /// The first field of the first row in its own type, or the empty text "" when there is no row or
    /// the field is null. Throws AppError.
    QVariant value(const QString& sql, const QVariantList& values = {}) const;
    /// Runs one action statement and returns the number of records affected. Throws AppError.
    int execute(const QString& sql, const QVariantList& values = {});

private:
    SideDatabase(sqlite3* db, QString path);

    sqlite3* m_db;
    QString m_path;
};
