#include "db/DBReadRun.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QThread>

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/QueryRow.h"
#include "db/ReadSnapshot.h"
#include "db/SaveWait.h"
#include "db/SqliteSupport.h"
#include "db/TableChanges.h"
#include "db/modMDB_Func.h"

namespace {

/// Settling runs that let the file go when their time is up; the one after reads on to its end.
constexpr int kTimedSettles = 3;

/// How long the writes after a report's reads wait for another PC's lock.
constexpr int kAfterReadsWaitMs = 300;

using Steady = std::chrono::steady_clock;

/// Thrown through the work by a settling run whose time is up; no AppError, so that no failure handling
/// of the work takes it for one.
struct SettleTimeUp {};

/// The file's marks as a run read them at its start: whether what was kept may be believed.
struct Marks {
    /// The schema's version; -1 where it was not read.
    int schema = -1;
    TableChanges::Counts counts;
    /// The file holds every trigger of the counts and stamps, and the counter a plain integer of its range.
    bool believable = false;
    /// The tables whose writes are counted, and those whose writes stamp the goods they change (lower case).
    QSet<QString> counted;
    QSet<QString> stamped;
};

/// The standing of the marks' triggers, read once per schema version of the file.
struct KnownStanding {
    sqlite3* db = nullptr;
    int schema = -1;
    TableChanges::Standing standing;
};
KnownStanding s_standing;

int schemaVersion()
{
    int version = -1;
    DBQueryRows(QStringLiteral("PRAGMA main.schema_version"), {},
                [&version](const QueryRow& row) { version = int(row.fieldInteger(0)); });
    return version;
}

/// The marks now (on the program's connection; in a settling run inside its read transaction). Marks that
/// cannot be read are not believable.
Marks readMarks()
{
    Marks marks;
    try {
        marks.schema = schemaVersion();
        if (s_standing.db != DBNativeHandle() || s_standing.schema != marks.schema) {
            s_standing = {DBNativeHandle(), marks.schema, TableChanges::standing()};
        }
        marks.counts = TableChanges::read();
        marks.believable = s_standing.standing.whole && marks.counts.stamp.has_value();
        marks.counted = QSet<QString>(s_standing.standing.counted.begin(), s_standing.standing.counted.end());
        marks.stamped = QSet<QString>(s_standing.standing.stamped.begin(), s_standing.standing.stamped.end());
    } catch (const AppError&) {
        marks.believable = false;
    }
    return marks;
}

/// The DBReadOneState under way.
struct ReadState {
    /// The writes waiting for the run that counts.
    std::vector<std::function<void()>> afterReads;
    DBReadRuns::Run run = DBReadRuns::Run::Free;
    /// Whether the settling run under way lets the file go when its time is up (else it reads on), and when,
    /// on the program's clock, once its read transaction is held.
    bool timed = false;
    std::optional<qint64> settleEndsMs;
    /// The parts kept from the runs before, in the order asked for, and how many the run under way asked.
    std::vector<std::pair<QByteArray, std::shared_ptr<void>>> kept;
    size_t asked = 0;
    /// The settling run's read transaction while it is held.
    ReadSnapshot* snapshot = nullptr;
    /// What the run readies for a settling run after it (beforeSettling).
    std::vector<std::function<void()>> beforeSettling;
    /// The work said it had read everything (readsDone); in a settling run, the commit mark of the state
    /// it read, taken before the file was let go.
    bool readsDone = false;
    std::optional<DBCommitMark> doneMark;
    /// A settling run read after its readsDone while others committed: the settling runs after it hold the
    /// file to their end.
    bool holdToEnd = false;
    /// The file's marks at the start of the run under way, and the highest stamp's counter any run or part of
    /// this DBReadOneState read (parts take theirs on other threads too).
    Marks marks;
    std::optional<int> firstSchema;
    std::atomic<qint64> highestStamp{-1};

    /// Reads the marks at the start of a run (a settling run's inside its read transaction): what was kept is
    /// dropped where the schema changed or the stamps' counter went back since a run or part read it, or where
    /// the marks cannot be believed.
    void readMarksAtStart()
    {
        marks = readMarks();
        const qint64 stamp = marks.counts.stamp.value_or(-1);
        const bool sameSchema = !firstSchema || *firstSchema == marks.schema;
        if (!marks.believable || !sameSchema || stamp < highestStamp.load()) {
            kept.clear();
            highestStamp = stamp;
        }
        // A new schema is the one later runs are compared with: what this run keeps was read under it.
        firstSchema = marks.schema;
        noteStamp(stamp);
    }
    void noteStamp(qint64 stamp)
    {
        qint64 highest = highestStamp.load();
        while (stamp > highest && !highestStamp.compare_exchange_weak(highest, stamp)) {
        }
    }

    void begin(DBReadRuns::Run kind, bool timedSettle = false)
    {
        afterReads.clear();
        run = kind;
        timed = timedSettle;
        settleEndsMs.reset();
        asked = 0;
        snapshot = nullptr;
        beforeSettling.clear();
        readsDone = false;
        doneMark.reset();
    }

    /// Readies what the run over kept, for the settling run about to begin.
    void readyForSettling()
    {
        std::vector<std::function<void()>> work = std::move(beforeSettling);
        beforeSettling.clear();
        for (const std::function<void()>& w : work)
            w();
    }
};

ReadState* s_state = nullptr;

/// When the timed settling run under way lets the file go, on the program's clock (0: none is), and the event
/// loop's level of its work: what runs from the event loop deeper down (a save of this PC's, a window's read)
/// is no read of the run.
std::atomic<qint64> s_settleEndsMs{0};
int s_settleLoopLevel = 0;
const QThread* s_programThread = nullptr;

/// Whether the reads of the timed settling run under way are past their time (on any thread of the run).
bool settleTimeUp()
{
    const qint64 ends = s_settleEndsMs.load(std::memory_order_acquire);
    if (ends == 0 || Clock::msecsSinceEpoch() < ends)
        return false;
    const QThread* here = QThread::currentThread();
    return here != s_programThread || here->loopLevel() <= s_settleLoopLevel;
}

[[noreturn]] void stopSettling()
{
    throw SettleTimeUp();
}

/// Every statement of the program reads within the settling run's time: past it, one that begins is stopped
/// and one under way interrupted, and the run lets the file go.
[[maybe_unused]] const bool s_timed = (SqliteSupport::setReadsTime(&settleTimeUp, &stopSettling), true);
/// How deep the DBReadOneState calls inside the one under way go: their work's reads are not the run's last.
int s_nested = 0;

int s_settleMs = DBReadRuns::kSettleMs;
int s_stepMs = DBReadRuns::kStepMs;

DBReadRuns::Stats s_stats;
/// Stats::keptRowsReadAgain, counted on whichever thread reads.
std::atomic<qint64> s_keptRowsReadAgain{0};
/// When the settling run under way took its read transaction.
Steady::time_point s_heldSince;

/// The statements on the database's file begun outside a transaction after the work of the run under way
/// said it had read everything, on any thread; and that file's name, for telling its connections (the
/// program's and the read connections) from those of other files, while they are watched.
std::atomic<int> s_readsAfterDone{0};
std::string s_watchedFile;

void noteReadAfterDone(sqlite3* db, sqlite3_stmt* statement)
{
    // Statements that give no rows (a save's BEGIN, which the engine calls read-only, made from the event
    // loop while the work runs) read nothing of the state.
    if (!sqlite3_get_autocommit(db) || !sqlite3_stmt_readonly(statement) || sqlite3_column_count(statement) == 0)
        return;
    const char* const file = sqlite3_db_filename(db, "main");
    if (file && *file && s_watchedFile == file)
        s_readsAfterDone.fetch_add(1, std::memory_order_relaxed);
}

/// Watches for reads of the database's file from now on (readsDone).
void watchReads()
{
    const char* const file = sqlite3_db_filename(DBNativeHandle(), "main");
    s_watchedFile = file ? file : "";
    s_readsAfterDone = 0;
    SqliteSupport::watchStatements(&noteReadAfterDone);
}

/// Ends the watch; how many reads it saw.
int stopWatchingReads()
{
    SqliteSupport::watchStatements(nullptr);
    return s_readsAfterDone.exchange(0);
}

/// Adds the time from its making to its end to `to`, in milliseconds.
struct AddsTime {
    qint64& to;
    Steady::time_point since = Steady::now();
    ~AddsTime() { to += std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - since).count(); }
};

void noteHoldEnds()
{
    const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - s_heldSince).count();
    s_stats.longestHoldMs = std::max<qint64>(s_stats.longestHoldMs, held);
}

/// Whether a run failed because another PC's save kept one of its reads out, and the run may wait for it:
/// the user sees the wait and can stop it, and no wait of this PC's own is under way below.
bool keptOutByASave(const AppError& error)
{
    return error.number() == DBError::kLocked && waitNotice() && !SaveWait::waiting();
}

/// The reads in one read transaction on the program's connection and on as many read connections as the
/// free run took at once. False when a save of the program's own let the snapshot go before the reads
/// ended: the run is spoilt then, whatever it threw.
bool settle(ReadState& state, const std::function<void()>& reads, int connections)
{
    ++s_stats.settlingRuns;
    const AddsTime timed{s_stats.settlingRunsMs};
    ReadSnapshot snapshot(connections);
    state.snapshot = &snapshot;
    s_heldSince = snapshot.heldSince();
    struct Forget {
        ReadState& state;
        ~Forget()
        {
            s_settleEndsMs = 0;
            if (state.snapshot)
                noteHoldEnds();
            state.snapshot = nullptr;
        }
    } forget{state};
    // In the transaction: what it keeps is believed for the state it reads.
    state.readMarksAtStart();
    // Its time counts from here: the wait for the locks of its connections (one after another, long over a
    // slow share) reads nothing, and a run that counted it would let the file go before reading.
    if (state.timed) {
        state.settleEndsMs = Clock::msecsSinceEpoch() + s_settleMs;
        s_programThread = QThread::currentThread();
        s_settleLoopLevel = s_programThread->loopLevel();
        s_settleEndsMs = *state.settleEndsMs;
    }
    try {
        reads();
    } catch (...) {
        s_stats.readsAfterDone += stopWatchingReads();
        if (snapshot.letGo())
            return false;
        throw;
    }
    const int readsAfterDone = stopWatchingReads();
    s_stats.readsAfterDone += readsAfterDone;
    if (snapshot.letGo())
        return false;
    if (state.snapshot) {
        snapshot.end();
        return true;
    }
    // A read after the work said it had read everything (a fault of the work) read the state of its own
    // moment: the run counts only when that is the state it read before. Else the run is made again, and
    // the settling runs after it hold the file to their end.
    if (readsAfterDone > 0 && state.doneMark && DBCommitMarkNow() != *state.doneMark) {
        state.holdToEnd = true;
        return false;
    }
    return true;
}

}  // namespace

void DBReadOneState(const std::function<void()>& reads)
{
    if (s_state || !DBIsConnected() || DBInTransaction()) {
        if (!s_state) {
            reads();
            return;
        }
        ++s_nested;
        struct Unnest {
            ~Unnest() { --s_nested; }
        } unnest;
        reads();
        return;
    }
    ReadState state;
    s_state = &state;
    s_stats = {};
    s_keptRowsReadAgain = 0;
    struct Reset {
        ~Reset() { s_state = nullptr; }
    } reset;
    sqlite3* const db = DBNativeHandle();
    // A run that another PC's save kept out (past the busy time-out, on a thread whose wait shows nothing)
    // waits for that save as the program's reads do, and is made again.
    const auto orWaitForTheSave = [&](const std::function<bool()>& run) {
        for (;;) {
            try {
                return run();
            } catch (const AppError& error) {
                if (!keptOutByASave(error))
                    throw;
                SaveWait::untilReadable(db, SaveWait::Clock::now() - std::chrono::milliseconds(DBBusyTimeout()));
            }
        }
    };
    // Without a lock: the run counts when nothing was committed meanwhile.
    const auto freeRun = [&] {
        return orWaitForTheSave([&] {
            state.begin(DBReadRuns::Run::Free);
            ++s_stats.freeRuns;
            state.readMarksAtStart();
            const AddsTime timed{s_stats.freeRunsMs};
            const DBCommitMark before = DBCommitMarkNow();
            struct Unwatch {
                ~Unwatch() { s_stats.readsAfterDone += stopWatchingReads(); }
            };
            {
                const Unwatch unwatch;
                reads();
            }
            return DBCommitMarkNow() == before;
        });
    };
    ReadSnapshot::takenAtOnce();
    bool counts = freeRun();
    int connections = ReadSnapshot::takenAtOnce();
    for (int settles = 0; !counts; ++settles) {
        state.readyForSettling();
        try {
            counts = orWaitForTheSave([&] {
                state.begin(DBReadRuns::Run::Settling, settles < kTimedSettles);
                return settle(state, reads, connections);
            });
        } catch (const SettleTimeUp&) {
            // Much changed since the parts were read: they are read again without a lock, and the run settles
            // anew (or that run counts, when nothing was committed during it).
            ReadSnapshot::takenAtOnce();
            counts = freeRun();
            connections = std::max(connections, ReadSnapshot::takenAtOnce());
        }
    }
    state.run = DBReadRuns::Run::None;
    std::vector<std::function<void()>> afterReads = std::move(state.afterReads);
    s_state = nullptr;
    // The work keeps what makes later reports faster, and shows nothing: a write of it that meets
    // another PC's lock gives up after a short wait, without the window of a save that waits, rather than
    // holding the report up.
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
    if (s_state)
        s_state->afterReads.push_back(std::move(work));
    else
        work();
}

namespace DBReadRuns {

void setSettleMsForTests(int ms)
{
    s_settleMs = ms < 0 ? kSettleMs : ms;
}

qint64 stepMs()
{
    return s_stepMs;
}

void setStepMsForTests(int ms)
{
    s_stepMs = ms < 0 ? kStepMs : ms;
}

void noteReadAgain(qint64 goods)
{
    if (s_state)
        s_stats.goodsReadAgain += goods;
}

void noteKeptRowsRead(qint64 rows)
{
    if (current() == Run::Settling)
        s_keptRowsReadAgain += rows;
}

Stats lastStats()
{
    Stats stats = s_stats;
    stats.keptRowsReadAgain = s_keptRowsReadAgain;
    return stats;
}

Run current()
{
    return s_state ? s_state->run : Run::None;
}

void readsDone()
{
    if (!s_state || s_state->run == Run::None || s_state->readsDone || s_nested > 0)
        return;
    s_state->readsDone = true;
    // The file is let go: the work's time is its own.
    s_settleEndsMs = 0;
    if (s_state->snapshot && !s_state->snapshot->letGo() && !s_state->holdToEnd) {
        s_state->doneMark = DBCommitMarkNow();
        ReadSnapshot* snapshot = std::exchange(s_state->snapshot, nullptr);
        noteHoldEnds();
        snapshot->end();
    }
    watchReads();
}

void beforeSettling(std::function<void()> work)
{
    if (!s_state || s_state->run == Run::None) {
        work();
        return;
    }
    // A settling run that lets the file go is followed by a run without a lock, which readies its own.
    if (s_state->run == Run::Free)
        s_state->beforeSettling.push_back(std::move(work));
}

ReadBasis ReadBasis::before(DBReadConnection* connection)
{
    ReadBasis basis;
    basis.m_read = std::make_shared<ReadTables::Record>();
    // Read on the program's thread, the state's marks stand while the run does.
    if (!s_state || s_state->run == Run::None || !s_state->marks.believable || (!connection && DBInWriteTransaction()))
        return basis;
    const TableChanges::Counts counts = TableChanges::read(connection);
    if (!counts.stamp)
        return basis;
    s_state->noteStamp(*counts.stamp);
    basis.m_believable = true;
    basis.m_stamp = *counts.stamp;
    basis.m_counts = counts.tables;
    return basis;
}

qint64 ReadBasis::stampNow(DBReadConnection* connection)
{
    return before(connection).stamp();
}

bool ReadBasis::holds(bool byGoods) const
{
    if (!m_believable || !s_state || !s_state->marks.believable)
        return false;
    const Marks& now = s_state->marks;
    if (!now.counts.stamp || *now.counts.stamp < m_stamp)
        return false;
    for (const QString& table : tables()) {
        if (!now.counted.contains(table))
            return false;
        if (byGoods && now.stamped.contains(table))
            continue;
        if (now.counts.of(table) != m_counts.value(table, 0))
            return false;
    }
    return true;
}

QHash<qint64, qint64> ReadBasis::goodsStampedSince(qint64 stamp)
{
    QHash<qint64, qint64> stamped;
    DBQueryRows(QStringLiteral("SELECT prod_code, gchange_stamp FROM %1 WHERE gchange_stamp > ?")
                    .arg(QLatin1String(TableChanges::kStampTable)),
                {stamp}, [&stamped](const QueryRow& row) { stamped.insert(row.fieldInteger(0), row.fieldInteger(1)); });
    return stamped;
}

QSet<QString> ReadBasis::tables() const
{
    QSet<QString> tables = m_read ? m_read->tables() : QSet<QString>();
    // The marks themselves (read for the basis and the goods stamped) are no figures of the part.
    tables.remove(QString::fromLatin1(TableChanges::kTable));
    tables.remove(QString::fromLatin1(TableChanges::kStampTable));
    return tables;
}

std::shared_ptr<void>& keptSlot(const QByteArray& key)
{
    ReadState& state = *s_state;
    const size_t at = state.asked++;
    if (at >= state.kept.size())
        state.kept.resize(at + 1);
    if (state.kept[at].first != key)
        state.kept[at] = {key, nullptr};
    return state.kept[at].second;
}

}  // namespace DBReadRuns
