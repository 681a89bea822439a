#pragma once

struct sqlite3;

/// The long reads of the builds of this program before reports settled in one short read transaction: such
/// a build's report held the engine's read lock on the database file for the whole of its last run, and said
/// so by a shared byte-range lock on the first byte of a small file beside the database ("<file>-readers"),
/// its waiting saves by one on the second byte. This build holds no byte of that file, and its saves wait
/// for such a report only as the engine makes them (for its read lock): the file only tells the clerk whose
/// read a save waits for.
namespace LongReads {

/// True while another process holds the first byte of the file beside db's database: a report of an earlier
/// build reads. A file that is missing, or no regular file, is no one's mark; it is opened for the question
/// alone and never made.
bool earlierBuildsReportReads(sqlite3* db);

}  // namespace LongReads
