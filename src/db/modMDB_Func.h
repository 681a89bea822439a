#pragma once
#include <QFlags>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/AppError.h"
#include "db/QueryRow.h"
#include "db/Recordset.h"

struct sqlite3;
struct sqlite3_stmt;
class QRegularExpression;

/// The one gateway between the system and its main database "dbMain.mdb": the single connection,
/// queries into read-only row sets, single values, action statements, row counts, sequential codes and
/// new keys. Every window reads and writes the main database only through these services (and the
/// repositories built on them).
///
/// Statements: SQL text with one "?" per value; the values travel beside it in placeholder order and
/// are never part of the text (a text value is stored exactly as passed: quotes, percent signs and NUL
/// included). Table names, column names and fixed fragments are program text.
///
/// Failures are AppError (core/AppError.h) with the numbers of db/DBErrors.h. Each statement commits on
/// its own unless a DBTransaction (db/DBTransaction.h) is active.
///
/// How each service of the database layer fails. The older services follow the conventions of the
/// windows that call them and differ; repository code (the repo/ folders) uses one convention only:
///
///   REPOSITORIES: a failure is an AppError thrown, nothing is shown; the caller decides what the
///   user sees (ShowDBQueryFailure for a read, ShowDBExecuteFailure for a write, or a message of its
///   own) and whether to go on. An expected outcome that is no failure (no row found, no row changed)
///   is a result: std::optional, an empty list, a count. Repositories read with DBQuery and write
///   with DBExecute(..., Raise | NoMessage); a write of several statements runs under a DBTransaction.
///
///   service                         failure shows                          and then
///   DBConnect                       "DB 연결 실패 ..." box                   returns false
///   DBTerminate                     procedure error box                    keeps the connection
///   DBOpenRecordset                 query box (see there)                  returns -1, never throws
///   DBQuery                         nothing                                throws DBQueryError
///   DBQueryRows                     nothing                                throws DBQueryError
///   DBGetValue, DBGetCount          nothing                                throws AppError
///   DBExecute                       "Error n: ..." unless NoMessage         throws with Raise, else returns 0
///   DBGetNewCode                    exhausted series: its message          returns ""; other failures throw
///   DBInsertWithNewCode             DBExecute's box                        recordsAffected 0
///   DBGetIdentity                   nothing                                throws AppError (no connection)
///   DBTransaction (db/DBTransaction.h)  nothing                            constructor and commit() throw
///   GetOptionValue (db/OptionValues.h)  "프로그램 수행도중 오류가 ..." box  returns the default
///   SetOptionValue                  DBExecute's box                        returns false
///   GetDBNow                        nothing                                throws AppError
///   CheckInUse (db/modDBMS_comn.h)  nothing                                throws AppError
///   DBChkExistence (db/modDBUpdate_ADO.h)  procedure error box             returns Existence::Unknown
///   DBAddColumn                     DBExecute's box                        returns false
///   DBPatch (db/modMain_dbPatch.h)  the failing step's box                 returns false
///   CreateNewDatabase (db/modSchema.h)  nothing                            leaves no file, throws AppError
///   FindSchemaGap, CloseSchemaGap (db/SchemaSync.h)  nothing               throw AppError
///   DBColumnNames, DBIndexTexts (db/SchemaInspection.h)  nothing          throw AppError
///   DatabaseFileHasTable            nothing                                returns false

/// The connection was opened read-only (set by DBConnect).
extern bool g_bDBReadOnly;
/// Action statements are written to the statement log (set by DBConnect).
extern bool g_bSQLLog;

/// Opens the one connection to an existing database file (a missing file is not created). A non-empty
/// password is the file's encryption key; a wrong one, or a file that is not a database of this system
/// (empty, foreign, or without the table "options"), fails, and nothing is written to it. Opening
/// waits up to the connection time-out (30 seconds) for a lock another PC holds; where a wait notice is
/// installed (core/WaitNotice.h: the program's window), it waits for it as a read does, shown after a second
/// and stopped by the user, which fails the opening with a word that the start was stopped
/// (SaveWait::untilOpened). Sets g_bDBReadOnly and g_bSQLLog first. On failure shows "DB 연결 실패", CR LF,
/// the error number, " : " and the description (exclamation icon, title "오류"; without the number where the
/// description is the program's own text naming the file, AppError::inOwnWords) and returns false. The
/// password is never shown.
bool DBConnect(const QString& databaseFile, const QString& password, bool readOnly = false, bool sqlLog = false);

/// The database password of this installation (db/DBPasswordConfig.h: kept in the secret store or a
/// file only the user can read, never in clear in the settings), empty (a plain file) when it was never
/// set. Start-up passes it to DBConnect; it is never logged or shown.
QString ConfiguredDBPassword();

/// Closes the connection; a second call does nothing. A failing close shows the procedure error box and
/// keeps the connection.
void DBTerminate();

/// True while the connection is open.
bool DBIsConnected();

/// True while the open database is encrypted (opened with a database password).
bool DBIsKeyed();

/// True while a transaction is open on the connection (a caller's DBTransaction, or the engine's).
bool DBInTransaction();
/// True while a transaction that writes (or may write) is open on the connection: reads that must see
/// what it wrote stay on the program's connection. The read transactions of a report's last run are not.
bool DBInWriteTransaction();

/// Runs a query into a snapshot of all its rows, standing on the first row. Closes whatever the row set
/// held first, so one row set serves several queries in a row. Returns the row count (0 or more), or
/// -1 after a failure, which shows an information box: a first line, CR and the statement text with
/// its placeholders (values are never shown):
///   no connection            "Data Base MDB가 선언되지 않았습니다."        title "MDB 오류"
///   unknown table or column  "Jet Data Base Engine의 식을 확인하세요."   title "Query"
///   locked by another PC     the engine's description                  title "MDB 오류"
///   any other failure        the engine's description                  title "ERROR"
/// Never throws.
int DBOpenRecordset(Recordset& rs, const QString& sql, const QVariantList& values = {});

/// A failed query of DBQuery: the engine's failure and the statement that failed (never its values).
class DBQueryError : public AppError {
public:
    DBQueryError(const AppError& failure, const QString& statement)
        : AppError(failure.number(), failure.description(), failure.words()), m_statement(statement)
    {
    }
    const QString& statement() const { return m_statement; }

private:
    QString m_statement;
};

/// Runs a query into a snapshot of all its rows, standing on the first row, as DBOpenRecordset does,
/// and returns the row count; shows nothing. On failure the row set is closed and DBQueryError is
/// thrown. The read of the repositories.
int DBQuery(Recordset& rs, const QString& sql, const QVariantList& values = {});

/// Runs a query and hands each row to `each` as the engine reads it, keeping none (a large result is
/// never copied): for lists filled straight into a grid and for results the caller folds at once into
/// something small (the stock matrix sums the ledger into its cells). Each row is read by column name
/// and in the kinds of a row set (QueryRow). The read holds the database's read lock until its last
/// row: `each` must be quick, show nothing and change nothing in the database. Returns the number of
/// rows read; shows nothing. A failure of the engine (also one part way through, after rows were
/// handed on) throws DBQueryError; what `each` throws passes on as it is. Either way the statement is
/// finished and the lock let go.
int DBQueryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each);

/// A read-only connection of its own to the database file the program has open, keyed with the same
/// password, for reads on a thread of their own: one per thread, used by that thread alone, while the
/// program's connection stays on its own thread. It sees every commit made before each of its reads
/// begins, as another PC's connection does. The connections are kept open between their uses, beside
/// the program's connection, and closed with it (DBConnect, DBTerminate): only the first use opens one
/// (for a keyed file, opening derives the key from the password, which takes longer than most reads).
/// While the last run of a DBReadOneState holds its snapshot (ReadSnapshot.h), the connections are those
/// of the snapshot, which read the state that the program's connection reads.
class DBReadConnection {
public:
    /// Takes a kept connection, or opens one when none is free. Made on the program's thread, then
    /// handed to the thread that reads. Throws AppError when no database is open or the file does not
    /// open.
    DBReadConnection();
    /// `count` connections: the kept ones first, the others opened side by side on the program's worker
    /// threads, so that a keyed file derives its key for all of them in the time of one. Throws AppError
    /// when one does not open (those taken or opened are kept for the next use).
    static std::vector<std::unique_ptr<DBReadConnection>> take(int count);
    /// Keeps the connection for the next use; closes it when the program's connection was closed or
    /// opened anew meanwhile.
    ~DBReadConnection();
    DBReadConnection(const DBReadConnection&) = delete;
    DBReadConnection& operator=(const DBReadConnection&) = delete;
    /// As DBQueryRows, on this connection.
    int queryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each);

private:
    friend class ReadSnapshot;
    DBReadConnection(sqlite3* db, quint64 generation, bool joined = false) : m_db(db), m_generation(generation), m_joined(joined)
    {
    }
    /// take() from the kept connections and new ones, whatever reads run.
    static std::vector<std::unique_ptr<DBReadConnection>> takeKept(int count);
    sqlite3* m_db = nullptr;
    quint64 m_generation = 0;
    /// Lent by the snapshot of a last run that reads one state (ReadSnapshot), which keeps it.
    bool m_joined = false;
};

/// DBQueryRows on `connection` (a read connection of another thread), or on the program's connection
/// when it is nullptr.
int DBQueryRowsOn(DBReadConnection* connection, const QString& sql, const QVariantList& values,
                  const std::function<void(const QueryRow&)>& each);

/// Shows the box DBOpenRecordset shows for a failed query (its first line and title by the kind of
/// failure, then the statement when the failure is a DBQueryError), for callers of a repository read.
void ShowDBQueryFailure(const AppError& error);
/// The same box without the statement, for a failed search of a list or lookup window: the user's
/// search text and the program's statement are never shown.
void ShowDBSearchFailure(const AppError& error);

/// The first field of the first row in its own type (qlonglong, double, QString, QByteArray), or the
/// empty text "" when there is no row or the field is null. Shows nothing; throws AppError on failure.
QVariant DBGetValue(const QString& sql, const QVariantList& values = {});

/// How DBExecute reports a failure.
enum class DBExecOption {
    /// Pass the failure on (throw AppError) after the message.
    Raise = 0x1,
    /// Show no message.
    NoMessage = 0x2,
};
Q_DECLARE_FLAGS(DBExecOptions, DBExecOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(DBExecOptions)

/// Runs one action statement and returns the number of records affected (0 for a statement that
/// changes no rows, such as ALTER TABLE). On failure, unless NoMessage, shows a box (OK, no icon,
/// application title): "읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다." on a read-only
/// connection with the general failure, otherwise "Error ", the number, ": " and the description (the
/// description alone where it is the program's own text, AppError::inOwnWords: a refusal that names the
/// file and says what to do); then
/// throws the failure when Raise is set, else returns 0. With the statement log on, the statement (with
/// its placeholders, never its values) is logged, also after a failure that is not passed on.
int DBExecute(const QString& sql, const QVariantList& values = {}, DBExecOptions options = {});

/// Runs one action statement once for each list of values, in order, prepared once: the writes of many
/// rows of one shape, which the caller runs under a DBTransaction. Stops at the first run that changes
/// no row and returns its index; -1 when every run changed a row. Throws AppError when a run fails and
/// shows nothing (as DBExecute with Raise | NoMessage); the statement log is not written.
int DBExecuteEach(const QString& sql, const std::vector<QVariantList>& valueRows);

/// Shows the box DBExecute shows for a failed statement (read-only text on a read-only connection with
/// the general failure, else "Error ", the number, ": " and the description, or the program's own text
/// alone), for the services that run
/// statements of their own around DBExecute (starting or committing a DBTransaction).
void ShowDBExecuteFailure(const AppError& error);

/// Number of rows of a table, with " WHERE " and the condition when it is not empty; the condition's
/// placeholders take the values. Shows nothing; throws AppError on failure.
qint32 DBGetCount(const QString& table, const QString& condition = {}, const QVariantList& values = {});

/// A text written as a literal inside statement text: cut before the first NUL, every single quote
/// doubled. Values of statements never go through it.
QString SQLStr(const QString& text);

/// Each character as four upper-case hexadecimal digits of its 16-bit code, high byte first.
QString SQLToHex(const QString& text);

/// The file the statement log writes to today: the program folder's "SQLLog_" + yymmdd + ".dat".
QString SQLLogFilePath();

/// The next code of a sequential text column: the prefix followed by the greatest stored code's last
/// n digits plus 1, written with n digits (n = total length - prefix length); the prefix and 1 written
/// with n digits when none is stored. Without a prefix only codes exactly n characters long, numeric and
/// between n zeros and n nines count; with one, the codes that begin with it and whose last n
/// characters lie between n zeros and n nines. A non-empty extra condition is joined with " AND " and its
/// values follow the service's own. A prefix at least as long as the total length comes back unchanged
/// with no query. When the next code would be longer than the total length, shows
/// "해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(table.column)" and returns "".
/// Other failures throw AppError. The code is not reserved: use DBInsertWithNewCode, or draw it inside
/// a DBTransaction, when the row that uses it is inserted.
QString DBGetNewCode(const QString& table, const QString& column, qint16 totalLength, const QString& prefix = {},
                     const QString& extraCondition = {}, const QVariantList& extraValues = {});

/// The autonumber key of this connection's last INSERT. Throws AppError without a connection.
qint32 DBGetIdentity();

/// The code series that DBInsertWithNewCode draws from (the arguments of DBGetNewCode).
struct NewCodeSeries {
    QString table;
    QString column;
    qint16 totalLength = 0;
    QString prefix;
    QString extraCondition;
    QVariantList extraValues;
};

/// What DBInsertWithNewCode did.
struct NewCodeInsert {
    /// The code drawn ("" when the series was exhausted: its message has shown and no insert ran).
    QString code;
    /// Records the insert affected; 0 after a failure (its message has shown) and nothing is written.
    int recordsAffected = 0;
    /// The new row's autonumber key when recordsAffected > 0, else 0.
    qint32 identity = 0;
};

/// Draws the next code and runs the INSERT that uses it in one write transaction, so that no other PC
/// can draw the same code in between. The code replaces values[codeValueIndex]. An exhausted series
/// shows DBGetNewCode's message and inserts nothing (recordsAffected 0). A failure of the insert,
/// or of starting or committing the transaction, shows DBExecute's message and leaves nothing written
/// (recordsAffected 0); a failure of the code query throws AppError as DBGetNewCode does.
NewCodeInsert DBInsertWithNewCode(const NewCodeSeries& series, const QString& insertSql, QVariantList values, int codeValueIndex);

/// The open connection for the layers that need the engine itself (backup, benchmarks); nullptr when
/// not connected. Statements go through the services above.
sqlite3* DBNativeHandle();

/// What has been committed to the database as the program's connection sees it: equal marks read at two
/// moments mean that nothing was committed in between, by another connection (another PC, a read
/// connection cannot) or by the program's own.
struct DBCommitMark {
    /// The engine's count of other connections' commits (PRAGMA data_version).
    qint64 othersCommits = 0;
    /// The rows the program's connection has changed since it opened.
    qint64 ownChanges = 0;
    /// Which opening of the program's connection the counts are of (both start again with each), so that
    /// marks read before and after the connection was opened anew never match.
    quint64 opening = 0;
    friend bool operator==(const DBCommitMark&, const DBCommitMark&) = default;
};
/// The mark now (reads the database). Throws AppError.
DBCommitMark DBCommitMarkNow();
/// The steps of a backup that write its copy: the partial copy's bytes (each write) and their sync to the
/// disk. (The rename that puts the complete copy in place is refused at the system's call instead:
/// FileSync::setRenameCallsForTests.)
enum class DBBackupFileStep { Write, Sync };
/// How a backup copies (DBBackupTo, db/BackupCopy.h): in passes over the file, each in steps under the read
/// lock, between which other PCs save without waiting.
struct DBBackupPace {
    /// The bytes copied under one hold of the read lock.
    qint64 bytesPerStep = qint64(4) << 20;
    /// The passes in steps: the first copies the file, each further one only what other PCs' saves changed
    /// meanwhile. When other PCs saved during each of them, one more pass compares and mends the copy under
    /// one hold of the read lock (the saves of that moment wait for it).
    int passes = 3;
    /// How long one hold of the read lock is waited for while other PCs save (milliseconds): then the copy is
    /// given up as locked.
    int lockWaitMs = 30000;
    /// The longest of the pauses between two tries of such a wait (milliseconds): each pause is of a random
    /// length from a tenth of it up to it, so that the tries of two backups do not keep meeting the same saves.
    int longestPauseMs = 5000;
    /// Called after each step between which other PCs may save, with the bytes of the file covered so far
    /// in the pass and those in all.
    std::function<void(qint64 covered, qint64 total)> afterStep;
    /// The clock each wait for the read lock is measured by, from that wait's own start; the system's
    /// steady clock when empty (tests set their own).
    std::function<std::chrono::steady_clock::time_point()> clock;
    /// Asked before each step that writes the copy (tests): the system's error number (errno) with which
    /// the step is to fail as if the system had refused it, or 0 to take it.
    std::function<int(DBBackupFileStep step)> fileFault;
};
/// The pace of the backups from now on; DBBackupPace{} is the program's (tests set others).
void SetDBBackupPace(const DBBackupPace& pace);

/// Copies the open database file into targetFile: the state of one moment's last commit (the file's own
/// bytes, read while no PC can change them, so keyed with the open database's password), written under a
/// hidden name beside the target (DBBackupPartialName) and renamed into place only when complete and on
/// the disk, readable and writable by its owner only from its first byte on, and held by this process (a
/// lock that other backups' clean-up respects) for as long as it is partial. The copy goes at the pace of
/// SetDBBackupPace; a PC that stopped in the middle of a save is undone in the file first, as at any read.
/// While another PC or program saves, the copy waits for it (up to the pace's lockWaitMs for each hold of the
/// lock, then it fails as locked, 3261). On the program's thread, where a wait notice is installed
/// (core/WaitNotice.h: the program's window), each such wait is told to it as a backup's wait for a save, and
/// the user may stop it there: the copy then fails with 3059 (DBError::kCancelled) in the program's own
/// words. An existing target, or a partial copy of that name that another backup is writing, is never
/// replaced (error 58). The copy is put in place by the system's rename alone, never by a copy of it. The
/// program's connection and its locks are left as they are. Shows nothing but the wait; throws AppError on
/// failure and leaves no file behind: a copy that could not be made, written, synced or put in place fails
/// with error 75, its description saying which and why in the user's words (a full disk as a full disk).
void DBBackupTo(const QString& targetFile);

/// The hidden name a backup copy of targetFile is written under until it is complete.
QString DBBackupPartialName(const QString& targetFile);

/// Removes from folder the partial copies (and their journals) that backups cut short left behind,
/// those of copies whose file name copyNames matches in whole; a partial copy that another backup is still
/// writing (it holds a lock on it, on this or another PC) stays. Returns the number of files removed.
int DBRemoveBackupPartials(const QString& folder, const QRegularExpression& copyNames);

/// How long a statement waits for another PC's lock before it fails as locked (milliseconds).
/// Applies to connections opened afterwards.
void SetDBBusyTimeout(int milliseconds);
int DBBusyTimeout();

/// How long opening a database waits for another PC's lock before it fails (milliseconds; 30 seconds
/// unless set).
void SetDBConnectTimeout(int milliseconds);
int DBConnectTimeout();
