#pragma once
#include <QString>

struct sqlite3;

/// The way the PCs that share one database file keep out of each other's way (the marks in the files
/// beside it, how saves wait for reports and for each other: LongReads, WriterTurns, SaveWait), as the
/// file records it: the user version of the file's header (PRAGMA user_version, 0 in a file of the builds
/// before the mark) holds the number of the newest way of the builds that have opened the file, so that the
/// tables stay as every build makes them. A build whose way the builds before it cannot follow safely numbers
/// its way higher.
///
/// A build raises a lower number, or a missing one (a file of the builds before the row), to its own at
/// start. A build that meets a higher number does not know how the newer build shares the file, so it
/// saves nothing to it: the program says so at start and ends (it does not run without saving, because
/// its reads of the file may stand in the newer build's way as well, and every save would be refused),
/// and a program that was started before the file was marked newer has each save refused with the same
/// words (DBTransaction reads the mark inside every save's transaction, where it costs one lookup).
namespace SharingMark {

/// The number of this build's way of sharing the file.
inline constexpr int kOwnWay = 1;

/// What meet() found.
enum class Meeting {
    /// The file is shared this build's way (its mark raised to it when lower, or when the raise could
    /// not be made now, at a later start).
    Shared,
    /// A newer build marked the file: this build saves nothing to it (nothing was written).
    Newer,
};

/// At start, on the program's open connection: compares the file's mark with kOwnWay, and raises a lower
/// or missing one (not on a read-only connection). Shows nothing, throws nothing.
Meeting meet();

/// The words said to the user when a newer build marked the file.
QString newerBuildText();

/// Inside a save's write transaction on db: throws AppError (DBError::kNewerBuild, newerBuildText())
/// when a newer build marked the file. A mark that cannot be read counts as none.
void refuseNewer(sqlite3* db);

/// The statement that marks a file with this build's way (CreateNewDatabase runs it in its transaction).
QString markStatement();

}  // namespace SharingMark
