#pragma once
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "db/ReadTables.h"

class DBReadConnection;

/// Runs `reads`, work that reads the main database in several statements (on the program's connection,
/// and on read connections of other threads: DBReadConnection) and writes nothing, so that everything it
/// reads is one committed state of the database, however other PCs save meanwhile: a report shows the
/// figures of the ledger before a save or after it, never of half of each.
///
/// No statement of it holds the file longer than a moment. The engine gives each statement the state at
/// its start and holds no lock between statements, so the first run reads while other PCs save. When
/// nothing was committed between its first and last read (DBCommitMarkNow before and after), that run
/// counts. Otherwise the work runs again in one read transaction (a settling run, ReadSnapshot), in which
/// the large parts of its figures that the first run kept (DBReadRuns::kept: the goods' parts of the fee
/// runs and of the stock matrix, GoodsChangeRepo; the rows of long statements over tables whose writes are
/// counted, db/KeptRows.h) are taken as they are where nothing of theirs changed since they were read, and
/// only the rest is read again; and the work that says when it has read everything (DBReadRuns::readsDone)
/// lets the file go there, before it hands on what it kept and makes its figures: the settling run holds
/// the file no longer than its reads, however long the work. One that finds so much changed that it would not
/// end within kSettleMs of holding its read transaction lets the file go (every statement of the program keeps to that
/// time: past it, a read that begins in the run is stopped and one under way is interrupted), the changed parts are
/// read again without a lock, and it settles anew; the fourth settling run reads on to its end. A save of this PC's own made
/// during a settling run (from the event loop) is written at once: it lets the snapshot go, and the run is made again. No
/// statement of the program is refused or interrupted for another PC's sake. Inside a transaction of the caller's, or inside
/// another DBReadOneState, `reads` runs once as it is.
///
/// A read of a run that another PC's save keeps out of the file past the busy time-out (on a thread of the
/// run, whose wait shows nothing) fails the run; where a WaitNotice is installed the run then waits for that
/// save as a read of the program's connection does (SaveWait), shown after a second and stopped by the user
/// (AppError, DBError::kCancelled), and is made again. Otherwise what `reads` throws passes on at once,
/// without a run again. Work queued by DBAfterReads runs once the run that counts is over, and is dropped
/// with a run that does not count. Shows nothing. Only on the program's thread.
void DBReadOneState(const std::function<void()>& reads);

/// DBReadOneState of reads that give a value: the value of the run that counts.
template <class Reads>
auto DBReadOneStateOf(Reads reads) -> decltype(reads())
{
    decltype(reads()) value{};
    DBReadOneState([&] { value = reads(); });
    return value;
}

/// Writes that keep something the reads found for later (the fee runs' states): queued while a
/// DBReadOneState runs and done after its last read, so that a write never stands between two reads of
/// one run and a write that fails (a full disk, a file that refuses writes) cannot make a later read
/// fail; done at once when none runs. Dropped with a run that does not count or fails. After a
/// DBReadOneState they wait for another PC's lock a few tenths of a second at most, and never show the
/// window of a save that waits. `work` shows nothing and throws nothing.
void DBAfterReads(std::function<void()> work);

/// What the work of a DBReadOneState sees of the run it is read in.
namespace DBReadRuns {

/// How long a settling run may read before it lets the file go (but the last, which reads on): counted from
/// when its read transaction is held, on the program's clock (core/Clock.h). Every read of the run counts, the
/// goods list, fee states and cost sums it reads whatever changed among them: over ten million movements those
/// take some tenths of a second by themselves (more on a loaded PC), and a run that let the file go for them
/// would be made again and again, to hold the file to its end in the fourth.
inline constexpr int kSettleMs = 1000;

/// How long one statement of a long read made in steps (db/SteppedRead.h: the ledger walks of a run without a
/// lock, the long lists) holds the file before it stops where the read can go on from: counted from when the
/// engine holds the read lock for it (the wait for the lock, long over a slow share, does not count), on the
/// program's clock (core/Clock.h).
inline constexpr int kStepMs = 150;
/// The time a statement of a stepped read holds the file (kStepMs unless set).
qint64 stepMs();
/// Test seam: the time of stepMs (0: each statement stops at its first place to stop; negative: as usual).
void setStepMsForTests(int ms);

enum class Run {
    /// Outside DBReadOneState (or inside a transaction of the caller's): nothing is kept.
    None,
    /// Without a lock: each statement sees the state at its start.
    Free,
    /// In one read transaction: every read sees one state.
    Settling,
};
/// The run under way.
Run current();

/// How the last DBReadOneState went (for the benchmarks and tests): its runs without a lock, its settling
/// runs, the longest time a settling run held its read transaction, and the statements its runs read
/// from the database outside a transaction after their work said it had read everything (readsDone): a
/// fault of the work; and the time its runs without a lock and its settling runs took in all.
struct Stats {
    int freeRuns = 0;
    int settlingRuns = 0;
    qint64 longestHoldMs = 0;
    int readsAfterDone = 0;
    qint64 freeRunsMs = 0;
    qint64 settlingRunsMs = 0;
    /// The goods whose rows the parts kept by goods read again in its runs (kept parts read again whole count
    /// every goods of theirs).
    qint64 goodsReadAgain = 0;
    /// The rows that kept statements (db/KeptRows.h) of its settling runs read from the file again, what they kept
    /// not holding (a table they read written since).
    qint64 keptRowsReadAgain = 0;
};
Stats lastStats();

/// A part kept by goods reads the rows of `goods` goods again in the run under way (for lastStats). Only on
/// the program's thread.
void noteReadAgain(qint64 goods);
/// A kept statement read `rows` rows from the file in the run under way (for lastStats: in a settling run). On any
/// thread.
void noteKeptRowsRead(qint64 rows);

/// Test seam: how long a settling run may take before it lets the file go (kSettleMs unless set; a
/// negative value sets it back).
void setSettleMsForTests(int ms);

/// The work has read all it reads in this run; what follows only works on what it read (hands on the parts
/// kept, adds up the figures). A settling run ends its read transaction here, so that the file is free
/// meanwhile; a later call in the run does nothing. Nothing outside the runs, nor in the work of a
/// DBReadOneState inside another (the outer work reads on).
///
/// A read of the work after it (on the program's connection or a read connection, outside a transaction)
/// is a fault of the work, which the runs watch for (Stats::readsAfterDone): in a settling run it may see
/// another state than the rest. Such a run counts only when nothing was committed since readsDone (the
/// state is the same); else it is made again, and the settling runs after it hold the file to their end.
void readsDone();

/// Work that readies what a run without a lock keeps for the settling run (writes it out of memory, say):
/// done once that run is over and only when a settling run follows, never while one holds the file; dropped
/// when given in a settling run; done at once outside the runs.
void beforeSettling(std::function<void()> work);

/// What a part of the work keeps from one run of a DBReadOneState to the next: the n-th asked for in a run
/// with the same key (what the part was asked to read) is the n-th of the run before; empty at first, and
/// where the key differs. Only while a run is under way (current() != None), on the program's thread.
///
/// What is kept is believed in a later run only by its ReadBasis: every run begins by reading the file's
/// marks (the write counts of its tables and the goods' stamps' counter, db/TableChanges.h, and the schema's
/// version), in a settling run inside its read transaction; where the schema changed since the run before,
/// where the counter went back below a stamp a run read, or where the file lacks a trigger of the marks
/// (another tool dropped or changed it, TableChanges::standing), everything kept is dropped and the run reads
/// whole (still in its short steps), and it keeps nothing while the marks cannot be believed.
std::shared_ptr<void>& keptSlot(const QByteArray& key);
template <class T>
std::shared_ptr<T> kept(const QByteArray& key)
{
    std::shared_ptr<void>& slot = keptSlot(key);
    if (!slot)
        slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
}

/// What a part of the work kept for a later run (kept()) read, and the file's marks before it read: the
/// goods' stamps' counter and the write count of every table. The tables are those its statements read, as
/// the engine says when it prepares them (db/ReadTables.h), on every thread that reads for the part while
/// a recording() of its basis stands there: no part names them, so none can forget one. A later run
/// believes the part only where none of those tables was written since (holds): but for the tables whose
/// writes stamp the goods they change (the ledger and the goods register, movements/repo/GoodsChangeRepo.h),
/// where a part kept goods by goods reads again the goods stamped past stamp(), and any other part counts
/// a stamp as a change.
class ReadBasis {
public:
    /// One that nothing believes.
    ReadBasis() = default;
    /// The marks now, before the part reads, on `connection` (the program's own when null). One that nothing
    /// believes outside the runs of DBReadOneState, inside a write transaction, and where the run's marks
    /// cannot be believed. Throws AppError where the marks cannot be read.
    static ReadBasis before(DBReadConnection* connection = nullptr);

    /// While it stands, the statements of the calling thread add the tables they read to this basis (and to
    /// every copy of it).
    ReadTables::Recording recording() const { return ReadTables::Recording(m_read); }

    /// The goods' stamps' counter before the part read: goods stamped past it changed since.
    qint64 stamp() const { return m_stamp; }
    /// The goods' stamps' counter now, on `connection` (the program's own when null), for a part that notes
    /// its goods' stamps one by one; 0 where no basis can be believed (before()).
    static qint64 stampNow(DBReadConnection* connection = nullptr);
    /// Whether a part read on this basis may be believed in the run under way: the run's marks can be
    /// believed and none of the tables it read was written since, those stamped by goods left out where
    /// `byGoods` (the caller reads again the goods stamped past stamp()), else counted as written where a
    /// goods was stamped since.
    bool holds(bool byGoods) const;
    /// The tables read so far (lower case).
    QSet<QString> tables() const;

    /// The goods stamped since the counter stood at `stamp` (a part kept by goods: stamp() or the stamp a goods
    /// of it was read again at), with their stamps. Throws AppError.
    static QHash<qint64, qint64> goodsStampedSince(qint64 stamp);

private:
    bool m_believable = false;
    qint64 m_stamp = 0;
    QHash<QString, qint64> m_counts;
    std::shared_ptr<ReadTables::Record> m_read;
};

}  // namespace DBReadRuns
