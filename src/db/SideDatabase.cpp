#include "db/SideDatabase.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace {

/// The engine asks whether to go on after this many of its steps: a few microseconds of work.
constexpr int kStepsBetweenQuestions = 1000;

/// Keeps a file from outside within the program's own statements: its schema may not call functions
/// that have effects, and no statement may write the schema itself.
void harden(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

/// Bounds the memory a read of a file from outside may take, whatever the file holds: the longest
/// value, and the engine's temporary data (the sorts, the tables a view or a recursive query makes)
/// spilled to a temporary file beyond the page cache.
void boundReads(sqlite3* db)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, SideDatabase::kLongestValue);
    SqliteSupport::exec(db, QStringLiteral("PRAGMA temp_store = FILE"));
}

int askToProceed(void* proceed)
{
    const auto& ask = *static_cast<const SideDatabase::Proceed*>(proceed);
    return ask && !ask() ? 1 : 0;
}

/// Hardens a new connection and has the engine ask `proceed` from its first step on.
void configure(sqlite3* db, SideDatabase::Proceed* proceed, bool reads)
{
    harden(db);
    if (reads)
        boundReads(db);
    sqlite3_progress_handler(db, kStepsBetweenQuestions, &askToProceed, proceed);
}

}  // namespace

SideDatabase::SideDatabase(sqlite3* db, QString path, std::unique_ptr<Proceed> proceed)
    : m_db(db), m_path(std::move(path)), m_proceed(std::move(proceed))
{
}

SideDatabase::~SideDatabase()
{
    sqlite3_close(m_db);
}

std::unique_ptr<SideDatabase> SideDatabase::open(const QString& path, bool readOnly, Proceed proceed)
{
    auto asked = std::make_unique<Proceed>(std::move(proceed));
    sqlite3* db = SqliteSupport::openConnection(path, QString(), readOnly, false, DBBusyTimeout(),
                                                [&](sqlite3* opened) { configure(opened, asked.get(), readOnly); });
    return std::unique_ptr<SideDatabase>(new SideDatabase(db, path, std::move(asked)));
}

std::unique_ptr<SideDatabase> SideDatabase::create(const QString& path)
{
    if (QFileInfo::exists(path))
        throw AppError(DBError::kFileExists, QStringLiteral("File already exists: '%1'.").arg(path));
    auto asked = std::make_unique<Proceed>();
    sqlite3* db = SqliteSupport::openConnection(path, QString(), false, true, DBBusyTimeout(),
                                                [&](sqlite3* opened) { configure(opened, asked.get(), false); });
    return std::unique_ptr<SideDatabase>(new SideDatabase(db, path, std::move(asked)));
}

void SideDatabase::setProceed(Proceed proceed)
{
    *m_proceed = std::move(proceed);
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

int SideDatabase::queryRows(const QString& sql, const QVariantList& values,
                            const std::function<void(const QueryRow&)>& each) const
{
    return DBConnectionState::queryRowsOn(m_db, sql, values, each);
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

SideDatabase::Read::Read(const SideDatabase& db) : m_db(db.m_db)
{
    SqliteSupport::exec(m_db, QStringLiteral("BEGIN"));
    try {
        // The first read takes the lock, which the transaction holds to its end.
        SqliteSupport::exec(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

SideDatabase::Read::~Read()
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

SideDatabase::Stamp SideDatabase::fileStamp(const QString& path)
{
    Stamp stamp;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        stamp.device = qint64(status.st_dev);
        stamp.inode = qint64(status.st_ino);
        stamp.size = qint64(status.st_size);
        stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    }
#else
    const QFileInfo file(path);
    if (file.exists()) {
        stamp.size = file.size();
        stamp.modifiedNs = file.lastModified().toMSecsSinceEpoch() * 1000000;
        stamp.changedNs = file.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    }
#endif
    return stamp;
}

SideDatabase::Stamp SideDatabase::stamp() const
{
    Stamp stamp = fileStamp(m_path);
    stamp.commits = value(QStringLiteral("PRAGMA data_version")).toLongLong();
    return stamp;
}
