#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "core/AppError.h"

class Recordset;
struct sqlite3;
struct sqlite3_stmt;

/// The thin layer over the SQLite (SQLCipher) C API that the database services share: one way to
/// prepare and bind a statement, one way to read a value, and one error path that turns every engine
/// failure into an AppError with the number of its kind (DBError.h). Not for windows: they use
/// modMDB_Func.
namespace SqliteSupport {

/// The error for an engine result code and message (`words`: Own where the message is the program's own text).
AppError engineError(int resultCode, const QString& message, AppError::Words words = AppError::Words::Failure);
/// The error for the last failure on a connection (a write to a file that was replaced under the connection,
/// or that the file or its folder refuses, says so in the user's words, with what to do).
AppError engineError(sqlite3* db, int resultCode);

/// Whether the file the connection opened is no longer the one under its name: another program renamed a
/// file over it, moved it away or put another folder in its folder's place. The engine writes it no more,
/// and a connection opened by its name now reads another file.
bool fileReplaced(sqlite3* db);
/// The refusal of a read of the file `path` that was replaced under the program (fileReplaced), in the user's
/// words, naming the file.
AppError replacedFileRead(const QString& path);

/// One prepared statement with its values bound, finalized when it goes. On a connection that keeps
/// its statements (keepStatements), the statement is instead reset and kept for the next Statement of
/// the same text, which then binds its values without preparing the text again.
class Statement {
public:
    /// Prepares one statement and binds the values to its placeholders in order. Throws AppError when
    /// the text does not prepare, holds more than one statement, or the number of values differs from
    /// the number of placeholders.
    Statement(sqlite3* db, const QString& sql, const QVariantList& values);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Runs to the next row: true when a row is there, false at the end. Throws AppError on failure.
    bool step();
    /// Makes the statement ready to run again with other values (as many as its placeholders). Throws
    /// AppError when the number differs or a value cannot be bound.
    void rebind(const QVariantList& values);
    int columnCount() const;
    QString columnName(int index) const;
    /// The column of the current row in its own type: qlonglong, double, QString, QByteArray, or a null
    /// QVariant.
    QVariant value(int index) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void bind(int position, const QVariant& value);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    /// The text, when the connection keeps its statements.
    QByteArray m_text;
    /// Whether it has run since it was prepared or bound: only its first step takes the read lock.
    bool m_stepped = false;
};

/// Lets the connection keep up to a few dozen prepared statements for reuse (the most recently used).
/// The connection must then be closed with closeConnection.
void keepStatements(sqlite3* db);
/// Finalizes the statements the connection keeps and closes it; the engine's result code.
int closeConnection(sqlite3* db);

/// Runs a statement without values to its end. Throws AppError on failure.
void exec(sqlite3* db, const QString& sql);

/// A read transaction that holds the database's read lock from its first read to its end: other
/// connections' commits wait meanwhile. Rolled back when destroyed (which ends a read transaction even
/// while a statement of it is still open).
class ReadLock {
public:
    ReadLock() = default;
    ~ReadLock();
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

    /// Opens the transaction on db and reads, which takes the lock (waiting for another connection's
    /// commit no longer than the busy time-out); the engine's result code, SQLITE_OK when it is held.
    int take(sqlite3* db);
    /// Whether a transaction was opened.
    bool held() const { return m_db != nullptr; }
    /// Commits the transaction; the engine's result code.
    int end();
    /// Rolls the transaction back now, if one was opened.
    void rollback();

private:
    sqlite3* m_db = nullptr;
};

/// The scoped transactions (DBTransaction) open on a connection. After an I/O error or a full disk the
/// engine may roll the whole transaction back by itself and return to autocommit; from then on, while
/// a scope is open, every statement on the connection is refused with transactionEndedError(), so
/// that no caller goes on writing outside the transaction it meant to write in.
void openTransactionScope(sqlite3* db);
void closeTransactionScope(sqlite3* db);
/// True when a scope is open on db and the engine is no longer in a transaction.
bool transactionEndedByEngine(sqlite3* db);
/// How many scopes are open on db: none while db is in a transaction that no scope opened.
int openTransactionScopes(sqlite3* db);
/// The refusal of a statement in a scope whose transaction the engine has ended.
AppError transactionEndedError();

/// How long a statement on db waits for another connection's lock before it fails with SQLITE_BUSY.
/// Waiting writers poll the lock after short, random pauses rather than the engine's own ever longer
/// ones, so that several PCs saving at once each get their turn within the time-out.
void setBusyTimeout(sqlite3* db, int milliseconds);
/// Starts the next wait of db for another connection's lock on a clock of its own: every call into the
/// engine that may wait outside a statement's run (a prepare, or any call that runs no statement) calls
/// it first. Statement and exec do so themselves.
void newWait(sqlite3* db);
/// Something to do at every pause of db's wait for another connection's lock (a waiting writer keeps
/// its mark fresh), until it is set empty. Needs a busy time-out set on db.
void setWhileBusy(sqlite3* db, std::function<void()> task);
/// How a read on db that begins outside a transaction (the first step of a statement that gives rows and
/// writes nothing) waits for another connection's write lock: `wait` is given the read's one try (which
/// waits in the engine for db's busy time-out, and answers false when the lock stood in its way all that
/// time) and runs it until it goes through, answering true; or it answers false without running it, and the
/// read then waits the busy time-out as any statement does. Set empty, reads wait as any statement does.
using ReadWait = std::function<bool(const std::function<bool()>& tryOnce)>;
void setReadWait(sqlite3* db, ReadWait wait);

/// Told of the first step of every statement on any connection, on the statement's thread, while set (one
/// at a time; nullptr: none). For the reads of one state (db/DBReadRun.h), which watch for a read made after
/// the work said it had read everything; it must be cheap and throw nothing.
using StatementWatch = void (*)(sqlite3* db, sqlite3_stmt* statement);
void watchStatements(StatementWatch watch);

/// The time a statement may hold the database file's read lock: while one stands on a thread (around a
/// statement of a stepped read, db/SteppedRead.h), the statements run there count their time from the engine's
/// first look at the time after it began them, which comes after it took the read lock (whatever the wait for
/// the lock cost), on the program's clock (core/Clock.h). A statement whose time is up before it gave a row is
/// interrupted (the engine fails it with SQLITE_INTERRUPT, and `interrupted` is set).
struct StatementTime {
    qint64 limitMs = 0;
    /// When the engine first looked at the time in the statement under way; none before.
    std::optional<qint64> heldSinceMs;
    /// Whether the statement gave a row; whether the time interrupted it.
    bool rowGiven = false;
    bool interrupted = false;

    /// Whether the statement under way has held the file for its time (with no time at all, once it gave a
    /// row).
    bool up() const;
};
class StatementTimeOn {
public:
    explicit StatementTimeOn(StatementTime& time);
    ~StatementTimeOn();
    StatementTimeOn(const StatementTimeOn&) = delete;
    StatementTimeOn& operator=(const StatementTimeOn&) = delete;

private:
    StatementTime* m_outer;
};

/// The time the reads of one state have (db/DBReadRun.h): `up` answers, on any thread, whether it is over;
/// `stop` throws what ends those reads. Where it is over, a statement that reads (gives rows, outside a write
/// transaction) is stopped at its first step, and one that runs is interrupted by the engine and stopped.
void setReadsTime(bool (*up)(), void (*stop)());

/// Has the engine look at the times above while it runs db's statements. openConnection does so for every
/// connection; what replaces the engine's look for a while (a progress window's) puts it back after.
void watchTime(sqlite3* db);

/// For tests and benchmarks: `opened` is called with every connection openConnection opens, once it is open
/// (to trace its statements). Null: none.
void onOpenForTests(void (*opened)(sqlite3* db));

/// For tests: `refuse` is asked at the first step of every statement, with its text, and a result code other
/// than SQLITE_OK fails the statement with it before the engine runs it (a fault of the disk or the share that
/// refuses a COMMIT or a ROLLBACK). Empty: none is refused.
void refuseStatementsForTests(std::function<int(const char* sql)> refuse);

/// Opens an existing file (never creates one, and refuses an empty one) or, when create is set, a new
/// one. Applies the key when
/// the password is not empty, keeps the cipher library quiet about wrong keys, checks that the cipher
/// library answers, reads the schema (so a wrong key or a file that is no database fails here) and
/// sets the rollback journal, full synchronous writes and the busy time-out. Registers the Jet
/// functions. `configure`, when given, is called with the connection before anything is read (a
/// setting that must hold while the schema is read); `untilReadable`, when given, with the keyed connection
/// and its busy time-out set, right before the schema is read: it may wait its own way for another
/// connection's lock that keeps the read out (the program's start shows that wait), and throw to end the
/// opening. Returns the open connection or throws AppError (nothing stays open then).
sqlite3* openConnection(const QString& path, const QString& password, bool readOnly, bool create, int busyTimeoutMs,
                        const std::function<void(sqlite3*)>& configure = {},
                        const std::function<void(sqlite3*)>& untilReadable = {});

/// The refusal of a start that waited `waitedMs` for the lock on database file `path` while another program
/// held it (DBError::kLocked), in the user's words: the file and what to do.
AppError lockedAtStart(const QString& path, int waitedMs);

/// Runs a query on db into a snapshot of all its rows, standing on the first row. Throws AppError on
/// failure (the row set may then hold part of the rows; callers close it).
void fillRecordset(sqlite3* db, Recordset& rs, const QString& sql, const QVariantList& values);

}  // namespace SqliteSupport
