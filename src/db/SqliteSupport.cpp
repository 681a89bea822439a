#include "db/SqliteSupport.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <utility>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/Clock.h"
#include "db/DBErrors.h"
#include "db/EngineFiles.h"
#include "db/JetFunctions.h"
#include "db/ReadTables.h"
#include "db/Recordset.h"
#include "db/SideFileTexts.h"

namespace SqliteSupport {

namespace {

bool isBlankTail(const char* tail)
{
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    }
    return true;
}

/// The statements the connections that keep them hold, ready to run again, the most recently used last.
struct KeptStatement {
    sqlite3* db;
    QByteArray text;
    sqlite3_stmt* stmt;
};
constexpr size_t kKeptStatements = 48;
std::mutex g_keptLock;
std::vector<sqlite3*> g_keeping;
std::vector<KeptStatement> g_kept;

/// The way reads on db wait for another connection's write lock, or nullptr (defined with db's busy wait).
const ReadWait* readWaitOf(sqlite3* db);

bool keeps(sqlite3* db)
{
    return std::find(g_keeping.begin(), g_keeping.end(), db) != g_keeping.end();
}

/// A kept statement of that text, taken out of the store, or nullptr.
sqlite3_stmt* takeKept(sqlite3* db, const QByteArray& text)
{
    const std::lock_guard<std::mutex> lock(g_keptLock);
    for (auto it = g_kept.rbegin(); it != g_kept.rend(); ++it) {
        if (it->db == db && it->text == text) {
            sqlite3_stmt* stmt = it->stmt;
            g_kept.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

/// Keeps a statement that has run for the next use of its text; false when its connection keeps none.
bool keep(sqlite3* db, QByteArray text, sqlite3_stmt* stmt)
{
    sqlite3_stmt* dropped = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        if (!keeps(db))
            return false;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (g_kept.size() >= kKeptStatements) {
            dropped = g_kept.front().stmt;
            g_kept.erase(g_kept.begin());
        }
        g_kept.push_back({db, std::move(text), stmt});
    }
    if (dropped)
        sqlite3_finalize(dropped);
    return true;
}

}  // namespace

void keepStatements(sqlite3* db)
{
    const std::lock_guard<std::mutex> lock(g_keptLock);
    if (!keeps(db))
        g_keeping.push_back(db);
}

void dropTransactionScopes(sqlite3* db);

int closeConnection(sqlite3* db)
{
    dropTransactionScopes(db);
    std::vector<sqlite3_stmt*> finalize;
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        g_keeping.erase(std::remove(g_keeping.begin(), g_keeping.end(), db), g_keeping.end());
        for (auto it = g_kept.begin(); it != g_kept.end();) {
            if (it->db == db) {
                finalize.push_back(it->stmt);
                it = g_kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (sqlite3_stmt* stmt : finalize)
        sqlite3_finalize(stmt);
    return sqlite3_close(db);
}

namespace {

/// Why `file` cannot be opened for reading and writing (errno), 0 where it can or is not there; never waits.
int unopenable(const QString& file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
#else
    return QFileInfo::exists(file) && !QFile(file).open(QIODevice::ReadWrite) ? EACCES : 0;
#endif
}

/// What the user is told of the engine's failure `resultCode` on database file `file` where the engine's own
/// words would name nothing: a file it cannot open (the journal beside it, where that is the one), a read
/// or write that the disk or the share failed, a file that is no database (or has another password);
/// `error` is the system's errno of the failure (0: not said). Empty for every other failure.
QString toldOfFile(int resultCode, const QString& file, int error)
{
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN: {
        // The engine opens the journal beside the file at the start of every read where one is there: one it
        // cannot open fails the read with the same words as the file itself.
        const QString journal = file + QStringLiteral("-journal");
        if (const int journalError = unopenable(journal); journalError != 0)
            return SideFileTexts::journalUnopened(journal, journalError);
        return SideFileTexts::databaseUnopened(file, error);
    }
    case SQLITE_IOERR: return SideFileTexts::diskFailure(file, error);
    // Another connection's lock held past the busy time-out: another PC's save, or another program.
    case SQLITE_BUSY: return SideFileTexts::lockedMeanwhile(file);
    case SQLITE_NOTADB:
        return SideFileTexts::notThisProgramsDatabase(
            file, QStringLiteral("자료 파일의 형식이 아니거나, 자료 파일의 암호가 설정한 암호와 다르거나, 파일이 망가졌습니다."));
    case SQLITE_CORRUPT: return SideFileTexts::notThisProgramsDatabase(file, QStringLiteral("파일의 내용이 망가졌습니다."));
    default: return {};
    }
}

}  // namespace

AppError engineError(int resultCode, const QString& message, AppError::Words words)
{
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return AppError(DBError::kLocked, message, words);
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table")) || message.startsWith(QLatin1String("no such column")))
            return AppError(DBError::kNotFound, message, words);
        return AppError(DBError::kSyntax, message, words);
    case SQLITE_CONSTRAINT: return AppError(DBError::kIntegrity, message, words);
    case SQLITE_RANGE: return AppError(DBError::kNoValue, message, words);
    default:
        // Read-only writes, wrong keys, damaged files, input/output: the general failure.
        return AppError(DBError::kFail, message, words);
    }
}

namespace {

std::mutex s_refusalLock;
std::function<int(const char*)> s_refusal;
std::atomic<bool> s_refusing{false};

std::atomic<StatementWatch> s_watch{nullptr};

/// How many of the engine's instructions run between its looks at the time (a microsecond or so: a page of
/// rows takes several hundred).
constexpr int kInstructionsBetweenLooks = 100;

/// The statement time standing on the calling thread.
thread_local StatementTime* t_statementTime = nullptr;

std::atomic<bool (*)()> s_readsTimeUp{nullptr};
std::atomic<void (*)()> s_stopReads{nullptr};

/// Whether statements of db read outside a write transaction (the reads the reads' time bounds).
bool readsOutsideWrite(sqlite3* db)
{
    return sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE;
}

/// Whether the reads of one state are past their time.
bool readsTimeUp()
{
    bool (*const up)() = s_readsTimeUp.load(std::memory_order_acquire);
    return up && up();
}

/// Throws what ends the reads of one state.
void stopReads()
{
    if (void (*const stop)() = s_stopReads.load(std::memory_order_acquire))
        stop();
}

/// The engine's look at the time, every few thousand instructions of a statement.
int onInstructions(void* context)
{
    auto* const db = static_cast<sqlite3*>(context);
    if (readsOutsideWrite(db) && readsTimeUp())
        return 1;
    if (StatementTime* const time = t_statementTime) {
        if (!time->heldSinceMs)
            time->heldSinceMs = Clock::msecsSinceEpoch();
        else if (!time->rowGiven && time->up()) {
            time->interrupted = true;
            return 1;
        }
    }
    return 0;
}

std::function<int(const char*)> refusalForTests()
{
    if (!s_refusing.load(std::memory_order_relaxed))
        return {};
    const std::lock_guard<std::mutex> lock(s_refusalLock);
    return s_refusal;
}

}  // namespace

AppError engineError(sqlite3* db, int resultCode)
{
    // The file the connection opened is no longer the one under its name (another program renamed a file
    // over it, or moved it away): the engine writes it no more, and a new start opens the file as it is.
    if (db && (resultCode & 0xff) == SQLITE_READONLY && sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
        return AppError(DBError::kFail, SideFileTexts::replaced(QString::fromUtf8(sqlite3_db_filename(db, "main")), true),
                        AppError::Words::Own);
    const int kind = resultCode & 0xff;
    // A write the file or its folder refuses (the file was opened for reading only, or the journal cannot be
    // made beside it), or a save left unfinished that a connection which only reads cannot undo: told naming
    // the file or the folder, rather than the engine's "readonly database".
    if (const char* const file = db && kind == SQLITE_READONLY ? sqlite3_db_filename(db, "main") : nullptr; file && *file) {
        const int extended = sqlite3_extended_errcode(db);
        if (extended == SQLITE_READONLY_ROLLBACK)
            return AppError(DBError::kFail, SideFileTexts::unfinishedSave(QString::fromUtf8(file)), AppError::Words::Own);
        return AppError(DBError::kFail,
                        SideFileTexts::notWritable(QString::fromUtf8(file), extended == SQLITE_READONLY_DIRECTORY),
                        AppError::Words::Own);
    }
    // A file that is no journal under the journal's name, or a write-ahead log beside the file, fails the
    // engine's reads and saves of the file at once (EngineFiles): the user is told what stands there, and where,
    // rather than the engine's words.
    if (const char* const file =
            db && (kind == SQLITE_IOERR || kind == SQLITE_CANTOPEN) ? sqlite3_db_filename(db, "main") : nullptr;
        file && *file) {
        if (const QString inTheWay = EngineFiles::journalInTheWay(QString::fromUtf8(file)); !inTheWay.isEmpty())
            return AppError(DBError::kFail, inTheWay, AppError::Words::Own);
        if (const QString inTheWay = EngineFiles::logInTheWay(QString::fromUtf8(file)); !inTheWay.isEmpty())
            return AppError(DBError::kFail, inTheWay, AppError::Words::Own);
    }
    // A file the engine cannot open, a disk that fails, a file that is no database: told in the user's words,
    // naming the file, under the engine's number.
    // (A lock is told so only where the engine says it in its own words: a function or a trigger that refuses
    // with the busy code says why itself.)
    const bool ownWords = (kind != SQLITE_BUSY && kind != SQLITE_LOCKED)
                          || (db && std::strcmp(sqlite3_errmsg(db), sqlite3_errstr(SQLITE_BUSY)) == 0);
    if (const char* const file = db && ownWords ? sqlite3_db_filename(db, "main") : nullptr; file && *file) {
        if (const QString told = toldOfFile(resultCode, QString::fromUtf8(file), sqlite3_system_errno(db)); !told.isEmpty())
            return engineError(resultCode, told, AppError::Words::Own);
    }
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    return engineError(resultCode, message);
}

bool fileReplaced(sqlite3* db)
{
    int moved = 0;
    return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

AppError replacedFileRead(const QString& path)
{
    return AppError(DBError::kFail, SideFileTexts::replaced(path, false), AppError::Words::Own);
}

Statement::Statement(sqlite3* db, const QString& sql, const QVariantList& values) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    bool keeping = false;
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        keeping = keeps(db);
    }
    if (keeping)
        m_stmt = takeKept(db, text);
    if (!m_stmt) {
        // Preparing may read the schema, and wait for another connection's lock to do so.
        newWait(db);
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail);
        if (rc != SQLITE_OK)
            throw engineError(db, rc);
    }
    if (!m_stmt)
        throw AppError(DBError::kSyntax, QStringLiteral("The statement is empty."));
    if (!isBlankTail(tail)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw AppError(DBError::kSyntax, QStringLiteral("Characters found after end of SQL statement."));
    }
    if (sqlite3_bind_parameter_count(m_stmt) != values.size()) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw AppError(DBError::kNoValue, QStringLiteral("No value given for one or more required parameters."));
    }
    try {
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values.at(i));
    } catch (...) {
        // The destructor does not run for a constructor that throws: an open statement would keep
        // the connection from closing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw;
    }
    if (keeping)
        m_text = text;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (m_text.isEmpty() || !keep(m_db, std::move(m_text), m_stmt))
        sqlite3_finalize(m_stmt);
}

void Statement::rebind(const QVariantList& values)
{
    m_stepped = false;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (sqlite3_bind_parameter_count(m_stmt) != values.size())
        throw AppError(DBError::kNoValue, QStringLiteral("No value given for one or more required parameters."));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void Statement::bind(int position, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // The earlier engine's True is -1.
            rc = sqlite3_bind_int64(m_stmt, position, value.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, position, value.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            rc = sqlite3_bind_text(m_stmt, position, value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime: {
            const QByteArray text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Texts keep every character, quotes, percent signs and NUL included.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, position, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw engineError(m_db, rc);
}

bool Statement::step()
{
    if (transactionEndedByEngine(m_db))
        throw transactionEndedError();
    int rc = SQLITE_OK;
    const auto tryOnce = [this, &rc] {
        newWait(m_db);
        rc = sqlite3_step(m_stmt);
        if ((rc & 0xff) != SQLITE_BUSY)
            return true;
        // Outside a transaction a statement refused as busy runs again from its start.
        sqlite3_reset(m_stmt);
        return false;
    };
    if (!m_stepped) {
        if (const StatementWatch watch = s_watch.load(std::memory_order_acquire))
            watch(m_db, m_stmt);
        ReadTables::noteStatement(m_stmt);
        // A read begun where the reads of one state are past their time ends them (statements that give no
        // rows, a save's BEGIN among them, are no reads of theirs).
        if (sqlite3_column_count(m_stmt) > 0 && readsOutsideWrite(m_db) && readsTimeUp())
            stopReads();
        if (const std::function<int(const char*)> refuse = refusalForTests(); refuse) {
            if (const int rc = refuse(sqlite3_sql(m_stmt)); rc != SQLITE_OK)
                throw engineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        }
    }
    // A read that begins: the one step that may find another connection's write lock in its way.
    const ReadWait* const readWait = m_stepped ? nullptr : readWaitOf(m_db);
    m_stepped = true;
    const bool waited = readWait && *readWait && sqlite3_get_autocommit(m_db) && sqlite3_stmt_readonly(m_stmt)
                        && sqlite3_column_count(m_stmt) > 0 && (*readWait)(tryOnce);
    if (!waited) {
        newWait(m_db);
        rc = sqlite3_step(m_stmt);
    }
    if (rc == SQLITE_ROW) {
        if (StatementTime* const time = t_statementTime) {
            time->rowGiven = true;
            // A row given before the engine's first look: the statement holds the file since then at least.
            if (!time->heldSinceMs)
                time->heldSinceMs = Clock::msecsSinceEpoch();
        }
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    // Interrupted for the time of the reads of one state: they end.
    if ((rc & 0xff) == SQLITE_INTERRUPT && readsOutsideWrite(m_db) && readsTimeUp()) {
        sqlite3_reset(m_stmt);
        stopReads();
    }
    throw engineError(m_db, rc);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QVariant Statement::value(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, index)));
    }
    default: return QVariant();
    }
}

void exec(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql, {});
    while (statement.step()) {
    }
}

ReadLock::~ReadLock()
{
    rollback();
}

void ReadLock::rollback()
{
    if (sqlite3* const db = std::exchange(m_db, nullptr))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

int ReadLock::take(sqlite3* db)
{
    if (const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return rc;
    m_db = db;
    // One row of the catalogue: the lock and the first page, not every page of the catalogue.
    return sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
}

int ReadLock::end()
{
    sqlite3* const db = std::exchange(m_db, nullptr);
    return db ? sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_OK;
}

namespace {

// The connections with open scopes and how many each has; a handful at most. Read connections of other
// threads step statements while the program's connection may open a scope: the list is guarded, and
// the count lets a step see without the lock that no scope is open anywhere.
std::mutex s_scopesLock;
std::vector<std::pair<sqlite3*, int>> s_scopes;
std::atomic<int> s_openScopes{0};

}  // namespace

void openTransactionScope(sqlite3* db)
{
    const std::lock_guard<std::mutex> lock(s_scopesLock);
    ++s_openScopes;
    for (auto& scope : s_scopes) {
        if (scope.first == db) {
            ++scope.second;
            return;
        }
    }
    s_scopes.emplace_back(db, 1);
}

void closeTransactionScope(sqlite3* db)
{
    const std::lock_guard<std::mutex> lock(s_scopesLock);
    for (auto it = s_scopes.begin(); it != s_scopes.end(); ++it) {
        if (it->first == db) {
            --s_openScopes;
            if (--it->second == 0)
                s_scopes.erase(it);
            return;
        }
    }
}

bool transactionEndedByEngine(sqlite3* db)
{
    if (s_openScopes.load(std::memory_order_relaxed) == 0)
        return false;
    const std::lock_guard<std::mutex> lock(s_scopesLock);
    for (const auto& scope : s_scopes) {
        if (scope.first == db)
            return sqlite3_get_autocommit(db) != 0;
    }
    return false;
}

void dropTransactionScopes(sqlite3* db)
{
    const std::lock_guard<std::mutex> lock(s_scopesLock);
    for (auto it = s_scopes.begin(); it != s_scopes.end(); ++it) {
        if (it->first == db) {
            s_openScopes -= it->second;
            s_scopes.erase(it);
            return;
        }
    }
}

int openTransactionScopes(sqlite3* db)
{
    if (s_openScopes.load(std::memory_order_relaxed) == 0)
        return 0;
    const std::lock_guard<std::mutex> lock(s_scopesLock);
    for (const auto& scope : s_scopes) {
        if (scope.first == db)
            return scope.second;
    }
    return 0;
}

AppError transactionEndedError()
{
    return AppError(DBError::kFail,
                    QStringLiteral("The database rolled the transaction back after an earlier failure; nothing more is "
                                   "written in it."));
}

namespace {

QString firstValue(sqlite3* db, const QString& sql)
{
    Statement statement(db, sql, {});
    return statement.step() ? statement.value(0).toString() : QString();
}

void applyKey(sqlite3* db, const QString& password)
{
    if (password.isEmpty())
        return;
    const QByteArray key = password.toUtf8();
    const int rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw engineError(db, rc);
}

/// Sets a file that another program switched to its WAL mode back to the rollback journal, in which the
/// program keeps it. The engine reads such a file only through a write-ahead log, and the file layer lets it
/// make one only anew, while the process holds the file's exclusive lock (EngineFiles): so the connection
/// holds that lock for the while (waiting for other readers to leave as for any lock), the engine makes an
/// empty log and keeps its index in memory (no "-shm" file), reads the file, and writes its header back to the
/// rollback journal, removing the log, before it lets go.
void setBackToJournal(sqlite3* db)
{
    exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    firstValue(db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
    exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
    // The lock goes at the end of the next read.
    exec(db, QStringLiteral("PRAGMA locking_mode = NORMAL"));
}

}  // namespace

namespace {

/// The wait of one connection for a lock that another holds.
struct BusyWait {
    sqlite3* db = nullptr;
    std::chrono::milliseconds timeout;
    std::chrono::steady_clock::time_point since;
    /// Set when a call of the engine begins (newWait): its first wait starts the clock anew. The engine
    /// counts its calls of the busy handler from 0 only where it starts a statement; other calls (a
    /// prepare, which may read the schema, or any call that runs no statement) count on from an earlier
    /// wait.
    bool fresh = true;
    std::minstd_rand random{std::random_device{}()};
    std::function<void()> whileBusy;
    ReadWait readWait;
};

const char* const kBusyWaitKey = "equip.busyWait";

BusyWait* busyWaitOf(sqlite3* db)
{
    return static_cast<BusyWait*>(sqlite3_get_clientdata(db, kBusyWaitKey));
}

const ReadWait* readWaitOf(sqlite3* db)
{
    const BusyWait* wait = busyWaitOf(db);
    return wait ? &wait->readWait : nullptr;
}

int waitWhileBusy(void* context, int attempts)
{
    auto* wait = static_cast<BusyWait*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0 || wait->fresh)
        wait->since = now;
    wait->fresh = false;
    const auto left = wait->timeout - (now - wait->since);
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    if (wait->whileBusy)
        wait->whileBusy();
    // A writer that has just committed and saves again takes the lock at once. A waiter that sleeps
    // ever longer (the engine's own schedule reaches 100 ms) misses the short moment between two such
    // saves again and again; short pauses of random length give every waiter its chance.
    // A connection that holds the write lock and waits for readers to leave, to commit, waits least.
    const bool committing = sqlite3_txn_state(wait->db, nullptr) == SQLITE_TXN_WRITE;
    std::uniform_int_distribution<int> pause(committing ? 20 : 200, committing ? 100 : 2000);
    const auto sleep = std::min<std::chrono::steady_clock::duration>(std::chrono::microseconds(pause(wait->random)), left);
    std::this_thread::sleep_for(sleep);
    return 1;
}

}  // namespace

void setBusyTimeout(sqlite3* db, int milliseconds)
{
    if (milliseconds <= 0) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        return;
    }
    auto* wait = busyWaitOf(db);
    if (!wait) {
        wait = new BusyWait;
        wait->db = db;
        sqlite3_set_clientdata(db, kBusyWaitKey, wait, [](void* data) { delete static_cast<BusyWait*>(data); });
    }
    wait->timeout = std::chrono::milliseconds(milliseconds);
    sqlite3_busy_handler(db, waitWhileBusy, wait);
}

void setWhileBusy(sqlite3* db, std::function<void()> task)
{
    if (auto* wait = busyWaitOf(db))
        wait->whileBusy = std::move(task);
}

void setReadWait(sqlite3* db, ReadWait wait)
{
    if (auto* busy = busyWaitOf(db))
        busy->readWait = std::move(wait);
}

void refuseStatementsForTests(std::function<int(const char* sql)> refuse)
{
    const std::lock_guard<std::mutex> lock(s_refusalLock);
    s_refusing = bool(refuse);
    s_refusal = std::move(refuse);
}

bool StatementTime::up() const
{
    // No time at all: up once the statement gave a row.
    if (limitMs <= 0)
        return rowGiven;
    return heldSinceMs && Clock::msecsSinceEpoch() - *heldSinceMs >= limitMs;
}

StatementTimeOn::StatementTimeOn(StatementTime& time) : m_outer(t_statementTime)
{
    t_statementTime = &time;
}

StatementTimeOn::~StatementTimeOn()
{
    t_statementTime = m_outer;
}

void setReadsTime(bool (*up)(), void (*stop)())
{
    s_stopReads.store(stop, std::memory_order_release);
    s_readsTimeUp.store(up, std::memory_order_release);
}

void watchTime(sqlite3* db)
{
    sqlite3_progress_handler(db, kInstructionsBetweenLooks, &onInstructions, db);
}

namespace {
std::atomic<void (*)(sqlite3*)> s_opened{nullptr};
}  // namespace

void onOpenForTests(void (*opened)(sqlite3* db))
{
    s_opened = opened;
}

void watchStatements(StatementWatch watch)
{
    s_watch.store(watch, std::memory_order_release);
}

void newWait(sqlite3* db)
{
    if (auto* wait = busyWaitOf(db))
        wait->fresh = true;
}

sqlite3* openConnection(const QString& path, const QString& password, bool readOnly, bool create, int busyTimeoutMs,
                        const std::function<void(sqlite3*)>& configure, const std::function<void(sqlite3*)>& untilReadable)
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // URIs stay off, so a file name is only a file name.
    flags |= SQLITE_OPEN_NOMUTEX;

    EngineFiles::install();
    // Something other than a database file under its name (a pipe, whose opening or first read would wait
    // for a writer for ever; a folder; a device; a link to one of them or to nothing) is told at once, and
    // named; what is put there after this look the engine's open refuses, told the same.
    if (const QString inTheWay = EngineFiles::databaseInTheWay(path); !inTheWay.isEmpty())
        throw AppError(DBError::kFail, inTheWay, AppError::Words::Own);
    // A write-ahead log beside the file is never taken in: told at once, naming both files. One put there after
    // this look is refused by the engine's own look, at the first read.
    if (const QString inTheWay = EngineFiles::logBeside(path); !inTheWay.isEmpty())
        throw AppError(DBError::kFail, inTheWay, AppError::Words::Own);
    if (!create && !QFileInfo::exists(path))
        throw AppError(DBError::kFail, SideFileTexts::databaseUnopened(path, ENOENT), AppError::Words::Own);
    // The engine takes an empty file for an empty database and would make it one at the first write.
    if (!create && QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        throw AppError(DBError::kUnrecognizedFormat,
                       SideFileTexts::notThisProgramsDatabase(path, QStringLiteral("파일이 비어 있습니다.")),
                       AppError::Words::Own);

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString told = EngineFiles::databaseInTheWay(path);
        if (told.isEmpty())
            told = toldOfFile(rc, path, db ? sqlite3_system_errno(db) : 0);
        const AppError error = told.isEmpty() ? engineError(db, rc) : engineError(rc, told, AppError::Words::Own);
        sqlite3_close(db);
        throw error;
    }
    // The engine names the tables each statement reads, and looks at the time, from the first on.
    ReadTables::watch(db);
    watchTime(db);
    try {
        if (configure)
            configure(db);
        sqlite3_extended_result_codes(db, 0);
        // A wrong password must not write anything to the error output.
        exec(db, QStringLiteral("PRAGMA cipher_log_level = NONE"));
        if (firstValue(db, QStringLiteral("PRAGMA cipher_version")).isEmpty())
            throw AppError(DBError::kFail, QStringLiteral("The database library in use does not support encrypted files."));
        applyKey(db, password);
        setBusyTimeout(db, busyTimeoutMs);
        // Reading the schema checks the key: a wrong one, or a file that is no database, fails here.
        const auto firstRead = [&] {
            if (untilReadable)
                untilReadable(db);
            firstValue(db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
        };
        try {
            firstRead();
        } catch (const AppError&) {
            // A file that another program switched to its WAL mode: a connection that may write sets it back;
            // one that only reads is refused, saying so.
            if (readOnly || !EngineFiles::walModeMet(path))
                throw;
            setBackToJournal(db);
            firstRead();
        }
        if (!readOnly) {
            exec(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
            exec(db, QStringLiteral("PRAGMA synchronous = FULL"));
        }
        JetFunctions::registerOn(db);
        if (void (*const opened)(sqlite3*) = s_opened.load())
            opened(db);
    } catch (const AppError& error) {
        sqlite3_close(db);
        // Another program held the file locked all the while the start waited: told in the user's words.
        if (error.number() == DBError::kLocked)
            throw lockedAtStart(path, busyTimeoutMs);
        throw;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

AppError lockedAtStart(const QString& path, int waitedMs)
{
    return AppError(DBError::kLocked, SideFileTexts::lockedAtStart(path, std::max(1, (waitedMs + 999) / 1000)),
                    AppError::Words::Own);
}

void fillRecordset(sqlite3* db, Recordset& rs, const QString& sql, const QVariantList& values)
{
    Statement statement(db, sql, values);
    RecordsetBuilder builder(rs);
    // The columns are those of the first step: a statement prepared earlier is made anew there when
    // the schema has changed since.
    bool more = statement.step();
    const int columns = statement.columnCount();
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(statement.columnName(i));
    builder.setColumns(names);
    sqlite3_stmt* stmt = statement.handle();
    for (; more; more = statement.step()) {
        builder.beginRow();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: builder.appendInteger(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: builder.appendReal(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                builder.appendText(text, sqlite3_column_bytes(stmt, i));
                break;
            }
            case SQLITE_BLOB: {
                const void* data = sqlite3_column_blob(stmt, i);
                builder.appendBlob(data, sqlite3_column_bytes(stmt, i));
                break;
            }
            default: builder.appendNull(); break;
            }
        }
    }
    builder.finish();
}

}  // namespace SqliteSupport
