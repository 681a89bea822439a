#pragma once
#include <QString>

struct sqlite3;

/// The way the PCs that share one database file keep out of each other's way (the marks in the files
/// beside it, how saves wait for each other: WriterTurns, SaveWait), as the
/// file records it: the user version of the file's header (PRAGMA user_version, 0 in a file of the builds
/// before the mark) holds the number of the newest way of the builds that have opened the file, so that the
/// tables stay as every build makes them. A build whose way the builds before it cannot follow safely numbers
/// its way higher.
///
/// A build raises a lower number, or a missing one (a file of the builds before the row), to its own at
/// start. A build that meets a higher number does not know how the newer build shares the file, so it
/// saves nothing to it: the program says so at start, naming both numbers, and ends (it does not run
/// without saving, because its reads of the file may stand in the newer build's way as well, and every save
/// would be refused), and a program that was started before the file was marked newer has each save refused
/// with the same words (DBTransaction reads the mark inside every save's transaction, where it costs one
/// lookup).
///
/// The way back: a higher number that no build of the office uses (a build tried once and removed, a
/// tool that set the user version) would keep every PC out for good, so the office can lower it to this
/// build's with the program's command (lower(), shell/SharingMarkCommand.h) once it tells the command that
/// no newer build uses the file. A newer build that opens the file again raises its mark again.
namespace SharingMark {

/// The number of this build's way of sharing the file.
inline constexpr int kOwnWay = 1;

/// The program's command-line options of the way back: "--lower-sharing-mark N" lowers the mark N (the
/// one the file holds, as the start-up names it) to kOwnWay, and only with the second option, by which
/// the office says that no newer build uses the file.
inline constexpr const char* kLowerOption = "--lower-sharing-mark";
inline constexpr const char* kNoNewerBuildOption = "--no-newer-build-uses-the-file";

/// What meet() found.
enum class Meeting {
    /// The file is shared this build's way (its mark raised to it when lower, or when the raise could
    /// not be made now, at a later start).
    Shared,
    /// A newer build marked the file: this build saves nothing to it (nothing was written).
    Newer,
};

/// At start, on the program's open connection: compares the file's mark with kOwnWay, and raises a lower
/// or missing one (not on a read-only connection). The mark found is given in `marked` when asked for.
/// Shows nothing, throws nothing.
Meeting meet(int* marked = nullptr);

/// The words said to the user when a newer build marked the file with `marked`: the file's mark and this
/// build's, that nothing is saved, what to do when a PC runs the newer build (update this one), and the
/// way back when none does (wayBackCommand).
QString newerBuildText(int marked);

/// The command, as typed in a terminal of this PC, that lowers the mark `marked` of the file this
/// program opens: this program's file and its program folder (so that it opens the same file), and
/// the options, each quoted where a shell would split or change it.
QString wayBackCommand(int marked);

/// Inside a save's write transaction on db: throws AppError (DBError::kNewerBuild, newerBuildText())
/// when a newer build marked the file. A mark that cannot be read counts as none.
void refuseNewer(sqlite3* db);

/// The statement that marks a file with this build's way (CreateNewDatabase runs it in its transaction).
QString markStatement();

/// What lower() did.
enum class Lowered {
    /// The mark was `from` and is now kOwnWay.
    Done,
    /// The mark is kOwnWay or lower already: nothing to do (the start raises a lower one).
    NothingToLower,
    /// The office did not say that no newer build uses the file: nothing was read or written.
    NotConfirmed,
    /// The file's mark is not the one the command named (a newer build may have raised it since).
    OtherMark,
    /// Another PC works on the file now (a report reads, or a save waits): nothing was written.
    OthersAtWork,
    /// No connection, a read-only one, the write lock not had, or the write refused.
    Failed,
};

/// The outcome of lower(), with the mark as read (-1 when it was not) and what to tell the office, in
/// its words.
struct Lowering {
    Lowered outcome = Lowered::Failed;
    int marked = -1;
    QString text;
};

/// The way back, on the program's open connection: lowers the file's mark from `from` to kOwnWay, only
/// when the office says that no newer build uses the file (`noNewerBuild`), only when the file's mark,
/// read once the write lock is held, is still `from` (so that a mark a newer build raised since the
/// office looked is never lowered), and never while another PC is seen at work on the file (its report's
/// or its waiting save's marks in the files beside it: close the program on every other PC first). Inside
/// one write transaction, which waits for other PCs' saves as every save does. Shows nothing.
Lowering lower(int from, bool noNewerBuild);

}  // namespace SharingMark
