#pragma once
#include <QString>

class QFile;

/// Making a written file, and a file renamed into place, survive a crash of the computer.
namespace FileSync {

/// Writes what the open file holds through to the disk; false when it could not.
bool syncFile(QFile& file);
/// Makes the renames in a folder durable (best effort: a folder that cannot be synced is left).
void syncFolder(const QString& folder);

}  // namespace FileSync
