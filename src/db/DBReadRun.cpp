#include "db/DBReadRun.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/LongReads.h"
#include "db/ReadSnapshot.h"
#include "db/SaveWait.h"
#include "db/modMDB_Func.h"

namespace {

/// Runs without a lock that may each be spoilt by a commit before the run that holds one.
constexpr int kFreeRuns = 3;
/// How many times the runs of one report give way to other PCs' saves before it reads on to its end.
constexpr int kMostGiveWays = 3;

/// How long the writes after a report's reads wait for another PC's lock.
constexpr int kAfterReadsWaitMs = 300;

/// The writes waiting for the running DBReadOneState; null while none runs.
std::vector<std::function<void()>>* s_afterReads = nullptr;

/// The state's reads with the read lock held throughout, on the program's connection and on as many read
/// connections as the free runs took at once (a snapshot of all of them). False when a save of the
/// program's own let the snapshot go before the reads ended: the run is spoilt then, whatever it threw.
bool readsHoldingTheLock(const std::function<void()>& reads, int connections)
{
    ReadSnapshot snapshot(connections);
    try {
        reads();
    } catch (...) {
        if (snapshot.letGo())
            return false;
        throw;
    }
    if (snapshot.letGo())
        return false;
    snapshot.end();
    return true;
}

/// Whether a run failed because another PC's save kept one of its reads out, and the run may wait for it:
/// the user sees the wait and can stop it, and no wait of this PC's own is under way below.
bool keptOutByASave(const AppError& error)
{
    return error.number() == DBError::kLocked && waitNotice() && !SaveWait::waiting();
}

}  // namespace

void DBReadOneState(const std::function<void()>& reads)
{
    if (s_afterReads || !DBIsConnected() || DBInTransaction()) {
        reads();
        return;
    }
    sqlite3* const db = DBNativeHandle();
    // Savers of other PCs that wait for reports commit first; then this one says that it reads, so that
    // savers that wait patiently neither spoil its runs nor keep other PCs' reads out while it reads.
    LongReads::letWaitingSaversGo(db);
    std::optional<LongReads::Hold> announced;
    announced.emplace(db, LongReads::Mark::Reads);
    // Only the reads of the report's threads give way (DBReadConnection): the program's connection is the
    // clerk's as well (a save or a list of another window, served from the event loop while the report
    // reads), and none of its statements is ever refused or interrupted for another PC's sake.
    std::vector<std::function<void()>> afterReads;
    s_afterReads = &afterReads;
    struct Reset {
        ~Reset() { s_afterReads = nullptr; }
    } reset;
    ReadSnapshot::takenAtOnce();
    int connections = 0;
    int timesGaveWay = 0;
    std::optional<LongReads::ObeyNoMore> obeyNoMore;
    for (int run = 0;; ++run) {
        afterReads.clear();
        LongReads::stopGivingWay();
        const quint64 givenWay = LongReads::timesGivenWay();
        // A run during which the report gave way to another PC's save read what it read, or threw what it
        // threw, because of that: it is spoilt, as by a save's commit. The report says no more that it reads,
        // waits until the saves that asked are done, and makes the run again (the locked run once the runs
        // without a lock are spent).
        const auto gaveWay = [&] {
            if (LongReads::timesGivenWay() == givenWay)
                return false;
            announced.reset();
            LongReads::waitWhileAskedToGiveWay(db);
            LongReads::letWaitingSaversGo(db);
            announced.emplace(db, LongReads::Mark::Reads);
            // A report that gave way time and again (saves that wait together one after another) reads on to
            // its end: the saves after wait for it.
            if (++timesGaveWay >= kMostGiveWays && !obeyNoMore)
                obeyNoMore.emplace();
            return true;
        };
        try {
            if (run >= kFreeRuns) {
                const bool held = readsHoldingTheLock(reads, connections);
                if (gaveWay())
                    continue;
                if (held)
                    break;
                continue;
            }
            const DBCommitMark before = DBCommitMarkNow();
            reads();
            connections = std::max(connections, ReadSnapshot::takenAtOnce());
            if (gaveWay())
                continue;
            if (DBCommitMarkNow() == before)
                break;
        } catch (const AppError& error) {
            if (gaveWay())
                continue;
            if (!keptOutByASave(error))
                throw;
            // A read of the run (on a thread of its own, whose wait shows nothing) waited for another PC's
            // save past the busy time-out: the report waits for that save as the program's reads do, and
            // the run, which does not count, is made again.
            SaveWait::untilReadable(db, SaveWait::Clock::now() - std::chrono::milliseconds(DBBusyTimeout()));
            --run;
        }
    }
    s_afterReads = nullptr;
    LongReads::stopGivingWay();
    obeyNoMore.reset();
    announced.reset();
    // The work keeps what makes later reports faster, and shows nothing: a write of it that meets
    // another PC's lock (other PCs' savers waiting for this report commit now) gives up after a short
    // wait, without the window of a save that waits, rather than holding the report up.
    WaitNotice* const notice = setWaitNotice(nullptr);
    const int busyTimeout = DBBusyTimeout();
    SetDBBusyTimeout(std::min(busyTimeout, kAfterReadsWaitMs));
    struct GiveBack {
        WaitNotice* notice;
        int busyTimeout;
        ~GiveBack()
        {
            SetDBBusyTimeout(busyTimeout);
            setWaitNotice(notice);
        }
    } giveBack{notice, busyTimeout};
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
