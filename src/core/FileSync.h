#pragma once
#include <QString>

class QFile;

/// Making a written file, and a file renamed into place, survive a crash of the computer; and saying why
/// the system refused a step of it.
namespace FileSync {

/// Writes what the open file holds through to the disk; false, with the system's error number in errno,
/// when it could not.
bool syncFile(QFile& file);
/// Makes the renames in a folder durable (best effort: a folder that cannot be synced is left).
void syncFolder(const QString& folder);

/// Gives the file `from` the name `to` in the same folder by the system's rename, never by a copy, and
/// never in place of anything that stands under `to` (a file, a link, a folder: EEXIST). False, with the
/// system's error number in errno, when it could not; `from` then stands as it was. On a file system
/// that can neither rename without replacing nor make a second link to a file (some network shares),
/// the rename follows a look at `to`: a file made under that name in the same moment would be replaced.
bool renameNew(const QString& from, const QString& to);

/// Why the system refused to make, open, read, write, sync or rename a file, in the user's words (the
/// system's own text is English): the system's error number `error`; `folder` names the folder the file
/// is in as the user knows it ("데이터베이스 폴더", "백업 폴더").
QString failureReason(int error, const QString& folder);

}  // namespace FileSync
