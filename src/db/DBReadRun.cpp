#include "db/DBReadRun.h"

#include <sqlite3.h>

#include <vector>

#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace {

/// Runs without a lock that may each be spoilt by a commit before the run that holds one.
constexpr int kFreeRuns = 3;

/// The writes waiting for the running DBReadOneState; null while none runs.
std::vector<std::function<void()>>* s_afterReads = nullptr;

/// The state's reads with the read lock held throughout: a read transaction on the program's connection.
void readsHoldingTheLock(const std::function<void()>& reads)
{
    sqlite3* db = DBNativeHandle();
    SqliteSupport::ReadLock lock;
    if (const int rc = lock.take(db); rc != SQLITE_OK)
        throw SqliteSupport::engineError(db, rc);
    reads();
    if (const int rc = lock.end(); rc != SQLITE_OK)
        throw SqliteSupport::engineError(db, rc);
}

}  // namespace

void DBReadOneState(const std::function<void()>& reads)
{
    if (s_afterReads || !DBIsConnected() || DBInTransaction()) {
        reads();
        return;
    }
    std::vector<std::function<void()>> afterReads;
    s_afterReads = &afterReads;
    struct Reset {
        ~Reset() { s_afterReads = nullptr; }
    } reset;
    for (int run = 0;; ++run) {
        afterReads.clear();
        if (run == kFreeRuns) {
            readsHoldingTheLock(reads);
            break;
        }
        const DBCommitMark before = DBCommitMarkNow();
        reads();
        if (DBCommitMarkNow() == before)
            break;
    }
    s_afterReads = nullptr;
    for (const std::function<void()>& work : afterReads)
        work();
}

void DBAfterReads(std::function<void()> work)
{
    if (s_afterReads)
        s_afterReads->push_back(std::move(work));
    else
        work();
}
