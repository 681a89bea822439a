#pragma once
#include <functional>

/// Runs `reads`, work that reads the main database in several statements (on the program's connection,
/// and on read connections of other threads: DBReadConnection) and writes nothing, so that everything it
/// reads is one committed state of the database, however other PCs save meanwhile: a report shows the
/// figures of the ledger before a save or after it, never of half of each.
///
/// The engine gives each statement the state at its start and holds no lock between statements, so
/// that saves go through while the work reads. When anything was committed between the work's first and
/// last read (DBCommitMarkNow before and after), the work runs again from its start; after three such
/// runs the fourth holds the database's read lock from its first read to its last, on the program's
/// connection and on as many read connections of other threads as the free runs took at once, all of
/// them joined in one snapshot (ReadSnapshot), so that it takes as long as a free run; other PCs' saves
/// wait meanwhile. While it reads it says so to the other PCs (LongReads.h): their savers that wait
/// patiently commit before it begins or after it ends, so that they neither spoil its runs nor keep other
/// PCs' reads out. A save of this PC's own made during that run (from the event loop) is written at once:
/// it lets the snapshot go, and the run, spoilt, is made again, whatever it threw. A run that gives way to
/// another PC's save whose time is nearly up (LongReads::Request::GiveWay) is spoilt too, as by a commit;
/// once it gave way three times it gives way no more and reads on to its end. Only the reads of the run's
/// threads give way (their statements are interrupted); the program's connection, which serves the clerk as
/// well (a save or a list of another window, from the event loop while the report reads), reads on, and
/// none of its statements is refused or interrupted for another PC's sake. Inside a transaction
/// of the caller's, or inside another DBReadOneState, `reads` runs once as it is.
///
/// A read of a run that another PC's save keeps out of the file past the busy time-out (on a thread of the
/// run, whose wait shows nothing) fails the run; where a WaitNotice is installed the run then waits for that
/// save as a read of the program's connection does (SaveWait), shown after a second and stopped by the user
/// (AppError, DBError::kCancelled), and is made again, not counted among the runs above. Otherwise what
/// `reads` throws passes on at once, without a run again; so does a failure to read the marks (AppError). Work queued by
/// DBAfterReads runs once the last run is over and read one state, and is dropped with a run that does not count. Shows nothing.
/// Only on the program's thread.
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
