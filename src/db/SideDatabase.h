#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "db/Recordset.h"

struct sqlite3;
class QueryRow;

/// A connection to a database file of its own beside the main database (the zip-code database): a
/// plain file without a password, held apart from the program's one connection to the main database
/// (db/modMDB_Func.h), which it never touches.
///
/// Failures follow the repository convention: nothing is shown, AppError is thrown with the numbers of
/// db/DBErrors.h. A failed query throws DBQueryError, so ShowDBQueryFailure shows the same query box
/// as for the main database.
///
/// Such a file may come from outside (a download) and another program may change it while it is open:
/// the connection is opened defensively, so that what the file holds (views, triggers, its schema)
/// cannot run more than the program's own statements, and a connection that reads is bounded in memory
/// whatever the file holds: no value it reads or makes may be longer than kLongestValue (the statement
/// fails), and the engine's sorts and temporary tables go to a temporary file once they outgrow its page
/// cache instead of growing in memory (the file holds nothing secret). Its time is bounded by the caller
/// through setProceed.
class SideDatabase {
public:
    /// Asked again and again while the engine works (see setProceed); false stops the work.
    using Proceed = std::function<bool()>;

    /// The longest value, in bytes, that a connection that reads takes or makes.
    static constexpr int kLongestValue = 1 << 20;

    /// Opens an existing file; a missing file, a file that is no database or a damaged one throws
    /// AppError. A read-only connection never writes the file. `proceed` is asked from the start, while
    /// the file's schema is read too, and stays in force until setProceed changes it.
    static std::unique_ptr<SideDatabase> open(const QString& path, bool readOnly = true, Proceed proceed = {});
    /// Makes a new, empty file and opens it for writing. An existing file is never touched
    /// (DBError::kFileExists).
    static std::unique_ptr<SideDatabase> create(const QString& path);

    ~SideDatabase();
    SideDatabase(const SideDatabase&) = delete;
    SideDatabase& operator=(const SideDatabase&) = delete;

    const QString& path() const { return m_path; }

    /// Sets what the engine asks, every few thousand of its steps, whether its work may go on: once it
    /// answers false, the statement under way stops and fails with AppError. Empty: nothing is asked.
    void setProceed(Proceed proceed);

    /// Runs a query into a snapshot of all its rows, standing on the first row, as DBQuery does, and
    /// returns the row count. Throws DBQueryError; the row set is closed then.
    int query(Recordset& rs, const QString& sql, const QVariantList& values = {}) const;
    /// Runs a query and hands its rows to `each` one at a time as the engine reads them, keeping none;
    /// returns the number of rows. Throws DBQueryError, after the rows before the failure were handed on;
    /// what `each` throws ends the query and passes on.
    int queryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each) const;
    /// The first field of the first row in its own type, or the empty text "" when there is no row or
    /// the field is null. Throws AppError.
    QVariant value(const QString& sql, const QVariantList& values = {}) const;
    /// Runs one action statement and returns the number of records affected. Throws AppError.
    int execute(const QString& sql, const QVariantList& values = {});

    /// One read of the file, from the first statement after it begins to its end: the engine's read lock
    /// is held all along, so that what the statements read is one state of the file (a program that
    /// writes the file as the engine does waits meanwhile). Ends when it goes.
    class Read {
    public:
        /// Begins the read and takes the lock; throws AppError when the lock is not had within the busy
        /// time-out.
        explicit Read(const SideDatabase& db);
        ~Read();
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;

    private:
        sqlite3* m_db;
    };

    /// What the file is at a moment, to tell later whether another program changed it: the file at the
    /// path (its device and number, so a file put in its place shows), its size and the times of its
    /// last change, and how many commits of other connections this connection has seen (the engine's
    /// count, which every write made as the engine makes them moves). Two stamps differ when the file
    /// changed in between, by the engine or by any other writer that changes its size or its times.
    struct Stamp {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 commits = 0;
        bool operator==(const Stamp&) const = default;
    };
    /// The stamp of the file now; taken inside a Read, it stands for what that read reads. A file gone
    /// from the path has size -1. Throws AppError.
    Stamp stamp() const;
    /// The stamp of the file at `path` as the system tells it, without a connection: its commits are 0,
    /// so it is compared only with another such stamp. A missing file has size -1.
    static Stamp fileStamp(const QString& path);

private:
    SideDatabase(sqlite3* db, QString path, std::unique_ptr<Proceed> proceed);

    sqlite3* m_db;
    QString m_path;
    /// What the engine's progress callback asks; at a fixed place from the opening on.
    std::unique_ptr<Proceed> m_proceed;
};
