#pragma once
#include <QString>

/// Detects a running instance of the program for the current user: the running instance holds a lock
/// file in the settings store's root folder for as long as it lives. A lock left behind by a process
/// that has ended is taken over.
namespace SingleInstance {
/// Takes the instance lock for this process. False when another running instance holds it.
bool acquire();
/// Gives the lock up (at the end of the run; tests).
void release();
/// The lock file's path.
QString lockFilePath();
}  // namespace SingleInstance
