#pragma once
#include <QString>

/// The backup copy of a database file, for DBBackupTo (db/modMDB_Func.h, which says what the copy is).
///
/// The copy is of the file's bytes, read through the engine's own handle of the file on a connection of
/// the backup's own: while that connection holds the read lock no PC can change the file, and a copy of
/// its bytes is then the state of that moment, keyed as the file is. The bytes are never read through a
/// file of the backup's own opening: closing it would let go of the locks the program's connection holds
/// on the file.
///
/// The copy goes over the file in steps, each under the read lock for the moment it takes, between which
/// other PCs save without waiting. A pass in which the file did not change is the copy. After a pass in
/// which another PC saved, the next pass writes again only what differs; when the saves keep coming, the
/// last pass compares and mends the copy under one hold of the lock, which is a read of the file at the
/// speed of the disk's cache: the saves of that moment wait for it, and none is refused.
namespace BackupCopy {

/// Copies databaseFile, opened with password (read-only when readOnly), into the new file targetFile
/// as DBBackupTo describes, at the pace set by SetDBBackupPace. Throws AppError.
void copyDatabaseFile(const QString& databaseFile, const QString& password, bool readOnly, const QString& targetFile);

}  // namespace BackupCopy
