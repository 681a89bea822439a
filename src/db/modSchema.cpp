#include "db/modSchema.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "core/AppError.h"
#include "core/FileSync.h"
#include "db/DBErrors.h"
#include "db/SchemaRegistry.h"
#include "db/SharingMark.h"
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
    // Triggers and what they keep once every table stands: a trigger's statements may name any table.
    for (const TableDef& table : SchemaRegistry::tables()) {
        for (const TriggerDef& trigger : table.triggers)
            runStatement(db, trigger.sql);
        for (const QString& sql : table.refillSql())
            runStatement(db, sql);
    }
    runStatement(db, QStringLiteral("INSERT INTO options (optname, optvalue) VALUES (?, ?)"),
                 {QStringLiteral("dbver"), QString::number(kCurrentDbVersion)});
    runStatement(db, SharingMark::markStatement());
    for (const BoundStatement& row : firstRows)
        runStatement(db, row.sql, row.values);
    SqliteSupport::exec(db, QStringLiteral("COMMIT"));
}

/// The temporary file was made readable by its owner only; the database gets the permissions the
/// engine gives a file it makes (read for all, write for the owner, less what the user's mask takes).
void shareLikeANewFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0644 & ~mask);
#else
    Q_UNUSED(path);
#endif
}

}  // namespace

void CreateNewDatabase(const QString& path, const QString& databasePassword, const std::vector<BoundStatement>& firstRows)
{
    if (QFileInfo::exists(path))
        throw AppError(DBError::kFileExists, QStringLiteral("File already exists: ") + path);
    // Made under a temporary name beside the file and renamed into place when complete, so that the
    // file's name never stands for half a database, whenever the process stops.
    const QFileInfo target(path);
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX.new"));
    if (!reserved.open())
        throw AppError(DBError::kFileAccess, QStringLiteral("Cannot create a file in ") + target.absolutePath()
                                                 + QStringLiteral(": ") + reserved.errorString());
    const QString temporary = reserved.fileName();
    reserved.close();
    const auto removeTemporary = [&temporary] {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    };
    sqlite3* db = nullptr;
    try {
        db = SqliteSupport::openConnection(temporary, databasePassword, false, true, 3000);
        fillDatabase(db, firstRows);
    } catch (...) {
        if (db)
            sqlite3_close(db);
        removeTemporary();
        throw;
    }
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        removeTemporary();
        throw SqliteSupport::engineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    shareLikeANewFile(temporary);
    // The rename never replaces a file that appeared in the meantime.
    if (!QFile::rename(temporary, path)) {
        removeTemporary();
        if (QFileInfo::exists(path))
            throw AppError(DBError::kFileExists, QStringLiteral("File already exists: ") + path);
        throw AppError(DBError::kFileAccess, QStringLiteral("Cannot rename the new database to ") + path);
    }
    FileSync::syncFolder(target.absolutePath());
}

int RemoveCreationLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // The names CreateNewDatabase gives its temporary files (QTemporaryFile's six characters).
    const QRegularExpression leftover(QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName())
                                      + QStringLiteral("\\.[A-Za-z0-9]{6}\\.new(-journal)?$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kCreationLeftoverAgeSecs);
    int removed = 0;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!leftover.match(file.fileName()).hasMatch() || file.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
