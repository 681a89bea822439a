#pragma once
#include <QString>
#include <vector>

#include "db/ByteLocks.h"

struct sqlite3;

/// The long reads of the database (a report's reads of one state, whose last run holds the read lock for
/// as long as the run takes), announced to the savers of the other PCs.
///
/// A commit asks for the file's pending lock before it waits for the readers to leave, and from then on
/// no reader can begin: a save that commits while another PC's report holds its read lock would keep
/// every other PC's plain reads waiting (past their busy time-out) for as long as that report reads, and a
/// save that commits between two reads of a report spoils the report's run. So a report announces its
/// reads in a small file beside the database ("<file>-readers"), and a save that waits patiently
/// (SaveWait) asks for the lock to commit only once no other PC's report reads, for up to kYieldMs; while
/// a save waits (for reads, or for another PC's save before it) it says so, and a report about to begin
/// lets such savers commit first (for up to kLetSaversGoMs), so that reports one after the other do not
/// keep a save waiting: each save waits for one report's run at most. The byte-range locks travel over
/// the network share like the engine's own, and the system drops them when a process ends.
///
/// A report marks one byte of a run of kMarksOfAReader bytes of its own, chosen at random among
/// kReaderRuns runs from kFirstReaderMark, and while its process reads (a read of the database file under
/// way, however long the disk or the share takes to answer it, or begun since the last move; or work on
/// its figures between its reads) it moves the mark to another byte of its run every third of a second or
/// so, on a thread of its own. A process whose reads wait for another PC's lock in the engine does not
/// read, nor does one that is frozen (the thread with it) or blocked in something else (a window). A save
/// that waits marks a byte of a run of its own likewise, among runs of its own kind, and moves it every
/// third of a second for as long as its process runs. A mark that stands on one byte for kMarkStandsMs is
/// no read going on, or no save waiting (its PC frozen, cut off from the share, or its program blocked in
/// something other than reading): a save, or a report about to begin, passes over it then, and at once
/// from then on for as long as it stands there; and so does every other process, which finds it noted as
/// standing. However seldom a busy PC looks, a mark of this build is seen standing once it has stood that
/// long, and one that moved is never taken for standing (MarkRuns). A process that saves while its own
/// report reads lets go of the report's marks until its save ends: its save does not wait for its own reads,
/// and another PC's save that it waits for does not wait for them either.
///
/// A report also holds the first byte, and a waiting save the second, as the builds before these marks
/// announce their reads and waits (and wait for them); this build waits for a holder of the first byte
/// only while no report's mark is to be seen and another process holds the database file's read lock,
/// and lets a holder of the second byte go first only while no saver's mark is to be seen and another
/// process holds the database's write lock: a report or a save of such a build is waited for while it
/// reads or saves, and a byte left held without one costs nothing. Over a share whose system names this
/// process's own locks when asked about others' (LockCalls::Answers::RangeAskedOwnToo), whether another holds the
/// engine's lock cannot be told while this process holds it too: such a holder of the byte is then waited
/// for, or let go first, as the builds before the marks did. So that another process's read is known all
/// the same, each process of this build holds a mark of its own past the marks and their notes while its
/// connections read, one read after another (from before the first takes the engine's read lock to a second
/// after the last let go of it), and moves it while a read lasts: a save knows by it a read of another PC
/// that goes on, on every share, from one whose PC stands frozen in it (othersReads, readLockOfAnother).
///
/// The file is only ever a regular file of the database's folder whose bytes the system locks; where it
/// cannot be made, is anything else or takes no locks, nothing is announced and saves commit as they would
/// without it, and on a connection that may save the user is told once, and why, in the user's words.
namespace LongReads {

/// The time a save's window shows, in which it commits: it lets other PCs' reads go first for the most of it
/// (several reporting PCs whose reads overlap would otherwise keep it waiting without end), counted from the
/// save's start, its wait for other PCs' saves before it included (SaveWait::yieldMs, SaveWait::turnEndMs).
inline constexpr int kYieldMs = 30000;
/// How long a report about to begin lets the savers that wait for other PCs' reads commit first.
inline constexpr int kLetSaversGoMs = 1000;
/// The runs of bytes in which reports mark their reads.
inline constexpr int kFirstReaderMark = 16;
inline constexpr int kReaderRuns = 256;
inline constexpr int kMarksOfAReader = 16;
/// How long a report's or a saver's mark may stand on one byte before it is passed over.
inline constexpr int kMarkStandsMs = 1000;

/// Opens the file of databaseFile for db, released when db closes. `warn`: when the file cannot serve,
/// the user is told once for each file in a run.
void attach(sqlite3* db, const QString& databaseFile, bool warn);

struct ReadersFile;

/// What a mark of the file says.
enum class Mark {
    /// A report reads (its moving mark, and the first byte).
    Reads = 0,
    /// A save waits for another PC (its moving mark, and the second byte).
    SaveWaits = 1,
};

/// A mark of this process on db's file, held until destroyed.
class Hold {
public:
    Hold(sqlite3* db, Mark mark);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ReadersFile* m_file = nullptr;
    Mark m_mark = Mark::Reads;
};

/// A save of this process on db, from its start to its end: the marks of this process's reads are let
/// go meanwhile, and taken again after it when its reads go on.
class OwnSave {
public:
    explicit OwnSave(sqlite3* db);
    ~OwnSave();
    OwnSave(const OwnSave&) = delete;
    OwnSave& operator=(const OwnSave&) = delete;

private:
    ReadersFile* m_file = nullptr;
};

/// True while another process holds the mark's byte on db's file (for Reads the first byte, for SaveWaits
/// the second), as the builds before the moving marks say it. Where the system names this process's own
/// locks as well (LockCalls::Answers::RangeAskedOwnToo), a byte that this process holds itself counts as no other's.
bool ofAnother(sqlite3* db, Mark mark);

/// What a save about to commit on db finds of the reports of other processes.
struct OthersReports {
    /// A report's mark was seen to move: its process works, and its reads end.
    bool working = false;
    /// A report's mark not yet seen to move, nor standing.
    bool undecided = false;
    /// A report's mark that stands: its PC may be frozen in the middle of a read.
    bool standing = false;
    /// The runs of bytes (MarkRuns::Standing::run) of the marks seen to move, and of those that stand.
    std::vector<long long> workingRuns;
    std::vector<long long> standingRuns;
    /// No report's mark is to be seen, another process holds the first byte, and another the database
    /// file's read lock (or whether another does cannot be told: ByteLocks::Others::NotKnown): a report of a
    /// build before the marks reads (whether it works, no one can tell).
    bool marksTheFirstByte = false;
    /// Whether a report reads that a save lets read first.
    bool any() const { return working || undecided || marksTheFirstByte; }
    /// Whether a mark of a report is to be seen.
    bool anyMark() const { return working || undecided || standing; }
};
/// Only on the program's thread.
OthersReports othersReports(sqlite3* db);
/// What a save about to commit on db finds of the reads of other processes of this build, whatever they read
/// for (the marks of their read locks, ReadersFile): a read that goes on moves its mark, one whose PC stands
/// frozen in it does not. Where none reads, no mark is to be seen; marksTheFirstByte is never set. Only on the
/// program's thread.
OthersReports othersReads(sqlite3* db);

/// Whether another process holds the engine's read lock on db's database file (reads, whatever it reads
/// for): a commit would keep every other process's reads out until that read ends. Where the system names
/// this process's own locks as well (a share without POSIX semantics), it cannot be told while this process
/// holds the read lock itself, as its connection does in every transaction: a process of this build says
/// in the file of the marks that it holds the lock (by a mark of its own past the marks, from before its
/// first connection takes it to a moment after its last let go of it), and is known so by `reads`
/// (othersReads) while that mark is seen to move; where none says so, or every such mark is new or stands (a
/// read just begun or ended, a PC frozen in a read or just after one), NotKnown (a process of an earlier
/// build may read).
ByteLocks::Others readLockOfAnother(sqlite3* db, const OthersReports& reads);

/// Before a report begins: waits (up to kLetSaversGoMs) while savers of other PCs wait (a saver's mark
/// that does not stand; or none to be seen, another process holding the second byte, and another the
/// database's write lock, or whether another does cannot be told), and (up to kObeyGiveWayMs) while a save
/// of another PC asks reports to give way (Request::GiveWay). True when it waited. Only on the program's thread.
bool letWaitingSaversGo(sqlite3* db);

/// A save that has let the reports of other PCs read first as long as it may (its turn for them is over)
/// says so, and once it commits asks them to give way, so that it commits in the time its window shows
/// however long a read of theirs under way would take: a report of this build that reads gives way (its
/// statements are interrupted and its run is made again once the saves that asked are done), and begins no
/// run meanwhile, for a few times in one report's run at most (ObeyNoMore). The saves of other PCs that wait
/// together with it hurry: their turn is over with its (DBTransaction). It makes each request by a shared
/// lock on the byte of its saver's run among the bytes of that request (kSaverRuns of each past the marks'
/// pledges), held while its saver's mark moves: a request whose saver's mark stands (its PC frozen) asks
/// nothing, and a request to give way that has asked for kObeyGiveWayMs (its save waits for something else:
/// a PC frozen in a read) is no longer obeyed by the process that saw it so long.
inline constexpr int kObeyGiveWayMs = 5000;

/// What a save whose turn is over asks of the other PCs.
enum class Request {
    /// That their reports give way: it commits.
    GiveWay = 0,
    /// That their saves hurry: it waits to commit (for the write lock, or writing).
    Hurry = 1,
};

/// True while a save of another process whose turn is over waits to commit or commits. Only on the
/// program's thread.
bool othersHurry(sqlite3* db);

/// While it lives, this process's save makes the request of the other processes: it holds a mark of a save
/// that waits (Hold of SaveWaits) meanwhile, and the request follows that mark's run.
class Ask {
public:
    Ask(sqlite3* db, Request request);
    ~Ask();
    Ask(const Ask&) = delete;
    Ask& operator=(const Ask&) = delete;

private:
    ReadersFile* m_file = nullptr;
    Request m_request;
};

/// While it lives, the reports of this process give way to no save (a report's run that gave way several
/// times reads on to its end, and the saves wait for it).
class ObeyNoMore {
public:
    ObeyNoMore();
    ~ObeyNoMore();
    ObeyNoMore(const ObeyNoMore&) = delete;
    ObeyNoMore& operator=(const ObeyNoMore&) = delete;
};

/// While it lives, the calling thread tries for the write lock (a save that begins): the read lock its
/// connection takes for a moment at each try is no read that the mark of the process's reads tells of.
class TriesForTheWriteLock {
public:
    TriesForTheWriteLock();
    ~TriesForTheWriteLock();
    TriesForTheWriteLock(const TriesForTheWriteLock&) = delete;
    TriesForTheWriteLock& operator=(const TriesForTheWriteLock&) = delete;
};

/// While it lives, db (a read connection of a thread of a report's run while it runs a query: never the
/// program's connection, which serves the clerk too) gives way with the report: its statements are
/// interrupted, and a query that begins on it outside a transaction fails at once, as long as the report
/// gives way (givingWay).
class ReadsForAReport {
public:
    explicit ReadsForAReport(sqlite3* db);
    ~ReadsForAReport();
    ReadsForAReport(const ReadsForAReport&) = delete;
    ReadsForAReport& operator=(const ReadsForAReport&) = delete;

private:
    sqlite3* m_db;
};

/// How many times the reports of this process gave way since it started: a run of DBReadOneState during
/// which the count grew gave way, whatever it read or threw, and is made again.
quint64 timesGivenWay();
/// True while a report of this process gives way (from a request seen until the run begins again): a
/// read-only statement that begins on db then fails at once, where db reads for the report.
bool givingWay(sqlite3* db);
/// The report's run gave way: waits (up to kObeyGiveWayMs) while a save of another process asks reports to
/// give way or hurries (it waits to commit together with the one that asked), and ends the giving way. Only
/// on the program's thread, with no mark of this process's reads held (the savers that asked do not wait for
/// this report meanwhile).
void waitWhileAskedToGiveWay(sqlite3* db);
/// A run of a report of this process begins, or the report ends: what the beat saw before asks nothing of
/// what reads next.
void stopGivingWay();

}  // namespace LongReads
