#include "db/ReadSnapshot.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/SaveWait.h"
#include "db/modMDB_Func.h"

namespace {

std::atomic<ReadSnapshot*> s_held{nullptr};
/// Guards the list of read connections of the held snapshot against a reader looking one up while the
/// program's thread joins another.
std::mutex s_listLock;
int s_takenAtOnce = 0;

AppError letGoError()
{
    return AppError(DBError::kChangedWhileRead,
                    QStringLiteral("A save of this PC ended the reads of one state; they are made again."));
}

}  // namespace

sqlite3* ReadSnapshot::Joined::db() const
{
    return connection->m_db;
}

ReadSnapshot::ReadSnapshot(int connections)
{
    std::vector<std::unique_ptr<DBReadConnection>> taken;
    try {
        if (connections > 0)
            taken = DBReadConnection::takeKept(connections);
    } catch (const AppError&) {
        // The reads run on the program's connection alone then, as where none is free.
    }
    for (std::unique_ptr<DBReadConnection>& connection : taken) {
        auto joined = std::make_unique<Joined>();
        joined->connection = std::move(connection);
        m_joined.push_back(std::move(joined));
    }
    join();
    s_held = this;
}

ReadSnapshot::~ReadSnapshot()
{
    if (s_held == this)
        s_held = nullptr;
    letAllGo();
}

void ReadSnapshot::join()
{
    sqlite3* const db = DBNativeHandle();
    for (;;) {
        // No other connection commits while the program's connection reads: those that begin now see the
        // state it sees.
        if (const int rc = m_main.take(db); rc != SQLITE_OK) {
            const AppError error = SqliteSupport::engineError(db, rc);
            letAllGo();
            throw error;
        }
        m_heldSince = std::chrono::steady_clock::now();
        bool all = true;
        for (const std::unique_ptr<Joined>& joined : m_joined)
            all = all && joinWithoutWaiting(*joined);
        if (all)
            return;
        // A writer of another process holds the write lock and waits for this process's readers to leave:
        // it commits once all are let go, and the program's connection waits for that at its next take
        // (or, while the writer has not yet asked to commit, takes its read lock again a moment later).
        letAllGo();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ReadSnapshot::joinWithoutWaiting(Joined& joined)
{
    int rc = SQLITE_OK;
    {
        const SaveWait::BusyFor noWait(joined.db(), 0);
        joined.lock.emplace();
        rc = joined.lock->take(joined.db());
    }
    if (rc == SQLITE_OK)
        return true;
    joined.lock.reset();
    return false;
}

void ReadSnapshot::letAllGo()
{
    for (const std::unique_ptr<Joined>& joined : m_joined) {
        // A statement that runs on the connection's thread is interrupted; then the transaction is ended
        // here, while no statement of the run uses the connection.
        std::unique_lock lock(joined->use, std::try_to_lock);
        while (!lock.owns_lock()) {
            sqlite3_interrupt(joined->db());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (void)lock.try_lock();
        }
        joined->lock.reset();
    }
    // Rolled back: a read transaction has nothing to keep.
    m_main.rollback();
}

void ReadSnapshot::end()
{
    if (m_letGo)
        return;
    int rc = SQLITE_OK;
    for (const std::unique_ptr<Joined>& joined : m_joined) {
        const std::lock_guard lock(joined->use);
        if (joined->lock) {
            const int ended = joined->lock->end();
            rc = rc == SQLITE_OK ? ended : rc;
            joined->lock.reset();
        }
    }
    const int ended = m_main.end();
    // Ended: a save of the program's own no longer lets anything go.
    if (s_held == this)
        s_held = nullptr;
    if (ended != SQLITE_OK)
        throw SqliteSupport::engineError(DBNativeHandle(), ended);
    if (rc != SQLITE_OK)
        throw SqliteSupport::engineError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

ReadSnapshot* ReadSnapshot::held()
{
    return s_held;
}

bool ReadSnapshot::letGoForSave()
{
    ReadSnapshot* snapshot = s_held;
    if (!snapshot)
        return false;
    // Set first: a reader that starts a statement from now on fails at once.
    snapshot->m_letGo = true;
    snapshot->letAllGo();
    return true;
}

void ReadSnapshot::noteTaken(int count)
{
    s_takenAtOnce = std::max(s_takenAtOnce, count);
}

int ReadSnapshot::takenAtOnce()
{
    return std::exchange(s_takenAtOnce, 0);
}

std::vector<sqlite3*> ReadSnapshot::lend(int count)
{
    std::vector<sqlite3*> lent;
    const std::lock_guard list(s_listLock);
    for (const std::unique_ptr<Joined>& joined : m_joined) {
        if (int(lent.size()) == count)
            break;
        if (!joined->lent) {
            joined->lent = true;
            lent.push_back(joined->db());
        }
    }
    return lent;
}

sqlite3* ReadSnapshot::lendOne()
{
    if (const std::vector<sqlite3*> one = lend(1); !one.empty())
        return one.front();
    if (m_letGo)
        throw letGoError();
    // No other connection has committed since the program's connection began to read: one that begins
    // now reads the same state, unless a writer's pending lock stands in the way.
    auto joined = std::make_unique<Joined>();
    joined->connection = std::move(DBReadConnection::takeKept(1).front());
    if (!joinWithoutWaiting(*joined))
        throw AppError(DBError::kLocked, QStringLiteral("database is locked"));
    joined->lent = true;
    sqlite3* db = joined->db();
    const std::lock_guard list(s_listLock);
    m_joined.push_back(std::move(joined));
    return db;
}

void ReadSnapshot::giveBack(sqlite3* db)
{
    const std::lock_guard list(s_listLock);
    if (Joined* joined = find(db))
        joined->lent = false;
}

ReadSnapshot::Joined* ReadSnapshot::find(sqlite3* db)
{
    for (const std::unique_ptr<Joined>& joined : m_joined)
        if (joined->db() == db)
            return joined.get();
    return nullptr;
}

ReadSnapshot::Use::Use(sqlite3* db)
{
    ReadSnapshot* snapshot = s_held;
    Joined* joined = nullptr;
    if (snapshot) {
        const std::lock_guard list(s_listLock);
        joined = snapshot->find(db);
    }
    if (!joined)
        throw letGoError();
    m_lock = std::unique_lock(joined->use);
    if (snapshot->m_letGo || !joined->lock)
        throw letGoError();
}

ReadSnapshot::Use::~Use() = default;
