#pragma once
#include <QString>

#include <functional>

class QFile;

/// Making a written file, and a file renamed into place, survive a crash of the computer; and saying why
/// the system refused a step of it.
namespace FileSync {

/// Writes what the open file holds through to the disk; false, with the system's error number in errno,
/// when it could not.
bool syncFile(QFile& file);
/// Makes the renames in a folder durable (best effort: a folder that cannot be synced is left).
void syncFolder(const QString& folder);

/// What renameNew did.
enum class Renamed {
    /// Not renamed: errno says why; `from` stands as it was, and nothing of this rename under `to`.
    No,
    /// The file stands under `to`, and `from` is gone.
    Yes,
    /// The file stands under `to`, and still under `from` as well (one file under two names): the system
    /// gave it the new name but refused to take the old one away; errno says why.
    AlsoUnderOldName,
};

/// Gives the file `from` the name `to` in the same folder by the system's rename, never by a copy, and
/// never in place of anything that stands under `to` (a file, a link, a folder: EEXIST).
///
/// The system's rename that keeps what stands (renameat2 with RENAME_NOREPLACE) does it in one step.
/// Where the file system lacks it, the file gets the name `to` as a second name, which the system makes
/// only where none stands, and then loses the name `from` (AlsoUnderOldName when the system refuses
/// that). Where the file system has no second names either (some network shares), the name `to` is
/// first taken by a new empty file that the system makes only where none stands, and the file is
/// renamed over that one; a program that meanwhile replaces that empty file by a rename of its own (as
/// no program of this system does) keeps its file, unless it does so in the moment between the last
/// look and the rename.
Renamed renameNew(const QString& from, const QString& to);

/// The system calls renameNew makes, each answering as the system does: 0 (makeNew: a descriptor, which
/// renameNew closes), or -1 with the error number in errno.
struct RenameCalls {
    /// renameat2 with RENAME_NOREPLACE.
    std::function<int(const char* from, const char* to)> renameNoReplace;
    /// A second name `to` for the file `from`.
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* path)> unlink;
    /// A new empty file, made only where nothing stands (open with O_CREAT | O_EXCL, never through a link).
    std::function<int(const char* path)> makeNew;
    /// The system's rename, which replaces a file that stands under `to`.
    std::function<int(const char* from, const char* to)> rename;
};
/// The system's own calls.
RenameCalls systemRenameCalls();
/// Tests: puts `calls` in place of the system's for renameNew, so that a test can answer as a file system
/// that lacks a call or refuses one, below the real path up to that call; systemRenameCalls() puts the
/// system's back.
void setRenameCallsForTests(RenameCalls calls);

/// Why the system refused to make, open, read, write, sync or rename a file, in the user's words (the
/// system's own text is English): the system's error number `error`; `folder` names the folder the file
/// is in as the user knows it ("데이터베이스 폴더", "백업 폴더").
QString failureReason(int error, const QString& folder);

}  // namespace FileSync
