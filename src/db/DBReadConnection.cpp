#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "core/WorkerThreads.h"
#include "db/DBConnectionState.h"
#include "db/ReadSnapshot.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

using DBConnectionState::fileToRead;
using DBConnectionState::queryRowsOn;

namespace {

/// The read connections of other threads, kept open between their uses beside the program's connection
/// (a keyed open derives the key again, which costs far more than a read) and closed with it.
struct ReadPool {
    std::mutex mutex;
    std::vector<sqlite3*> idle;
    /// Counts the closes of the program's connection: a connection lent out before one is closed when it
    /// comes back.
    quint64 generation = 0;
};

ReadPool& readPool()
{
    static ReadPool pool;
    return pool;
}

/// Takes up to `count` kept read connections out of the pool into `kept`; gives the pool's generation.
quint64 takeIdle(int count, std::vector<sqlite3*>& kept)
{
    ReadPool& pool = readPool();
    const std::lock_guard lock(pool.mutex);
    while (int(kept.size()) < count && !pool.idle.empty()) {
        kept.push_back(pool.idle.back());
        pool.idle.pop_back();
    }
    return pool.generation;
}

}  // namespace

namespace DBConnectionState {

void closeReadConnections()
{
    ReadPool& pool = readPool();
    std::vector<sqlite3*> idle;
    {
        const std::lock_guard lock(pool.mutex);
        idle.swap(pool.idle);
        ++pool.generation;
    }
    for (sqlite3* db : idle)
        sqlite3_close(db);
}

}  // namespace DBConnectionState

DBReadConnection::DBReadConnection()
{
    if (ReadSnapshot* snapshot = ReadSnapshot::held()) {
        m_db = snapshot->lendOne();
        m_joined = true;
        return;
    }
    ReadSnapshot::noteTaken(1);
    const QString file = fileToRead();
    std::vector<sqlite3*> kept;
    m_generation = takeIdle(1, kept);
    if (!kept.empty()) {
        m_db = kept.front();
        SqliteSupport::setBusyTimeout(m_db, DBConnectionState::busyTimeoutMs());
    } else {
        m_db =
            SqliteSupport::openConnection(file, DBConnectionState::password(), true, false, DBConnectionState::busyTimeoutMs());
    }
}

std::vector<std::unique_ptr<DBReadConnection>> DBReadConnection::take(int count)
{
    if (ReadSnapshot* snapshot = ReadSnapshot::held()) {
        std::vector<std::unique_ptr<DBReadConnection>> lent;
        for (sqlite3* db : snapshot->lend(count))
            lent.push_back(std::unique_ptr<DBReadConnection>(new DBReadConnection(db, 0, true)));
        return lent;
    }
    ReadSnapshot::noteTaken(count);
    return takeKept(count);
}

std::vector<std::unique_ptr<DBReadConnection>> DBReadConnection::takeKept(int count)
{
    const QString path = fileToRead();
    std::vector<std::unique_ptr<DBReadConnection>> taken;
    taken.reserve(size_t(std::max(count, 0)));
    std::vector<sqlite3*> kept;
    kept.reserve(size_t(std::max(count, 0)));
    const quint64 generation = takeIdle(count, kept);
    // Each connection gets its owner, or is closed (room in `taken` was made above).
    const auto own = [&taken, generation](sqlite3* db) {
        try {
            taken.push_back(std::unique_ptr<DBReadConnection>(new DBReadConnection(db, generation)));
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    };
    for (sqlite3* db : kept)
        own(db);
    for (const auto& c : taken)
        SqliteSupport::setBusyTimeout(c->m_db, DBConnectionState::busyTimeoutMs());
    const int missing = count - int(taken.size());
    if (missing <= 0)
        return taken;
    const QString password = DBConnectionState::password();
    const int busyTimeoutMs = DBConnectionState::busyTimeoutMs();
    std::vector<sqlite3*> opened(size_t(missing), nullptr);
    std::exception_ptr failure;
    try {
        // One open on the calling thread, the others beside it.
        WorkerThreads::instance().run(
            missing - 1,
            [&](int i) { opened[size_t(i) + 1] = SqliteSupport::openConnection(path, password, true, false, busyTimeoutMs); },
            [&] { opened[0] = SqliteSupport::openConnection(path, password, true, false, busyTimeoutMs); });
    } catch (...) {
        failure = std::current_exception();
    }
    for (sqlite3* db : opened) {
        if (db)
            own(db);
    }
    if (failure)
        std::rethrow_exception(failure);
    return taken;
}

DBReadConnection::~DBReadConnection()
{
    if (m_joined) {
        if (ReadSnapshot* snapshot = ReadSnapshot::held())
            snapshot->giveBack(m_db);
        return;
    }
    ReadPool& pool = readPool();
    {
        const std::lock_guard lock(pool.mutex);
        if (m_generation == pool.generation) {
            // Its page cache goes: the next run finds the file changed, as a rule.
            sqlite3_db_release_memory(m_db);
            pool.idle.push_back(m_db);
            return;
        }
    }
    sqlite3_close(m_db);
}

int DBReadConnection::queryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    std::optional<ReadSnapshot::Use> use;
    if (m_joined)
        use.emplace(m_db);
    return queryRowsOn(m_db, sql, values, each);
}

int DBQueryRowsOn(DBReadConnection* connection, const QString& sql, const QVariantList& values,
                  const std::function<void(const QueryRow&)>& each)
{
    return connection ? connection->queryRows(sql, values, each) : DBQueryRows(sql, values, each);
}
