#pragma once
#include <sqlite3.h>

/// What the pieces of the engine file layer (EngineFiles) share: the layer's file of each file the engine
/// opened through it. The layer's methods pass everything on to the system's layer (EngineFiles.cpp), and
/// call on the judge of what stands under the names (EngineFileNames) and on the pending lock of a waiting
/// commit (EnginePendingLock) where they step in.
namespace EngineFileLayer {

struct LockHolders;

/// A file the engine opened through the layer: the lower layer's file follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* lower;
    /// A database file's connections of this process that hold its locks (null for other files), and the
    /// file's name, which the engine keeps until it closes the file.
    LockHolders* holders;
    const char* name;
    /// The lock this file holds (SQLITE_LOCK_*), as the layer saw it granted.
    int level;
    /// While this file's read lock waits for another process's writer (EngineFiles.cpp): since when, and the
    /// last time it was asked for (steady clock, nanoseconds; 0 for none).
    long long keptOutSince;
    long long lastKeptOut;
    /// For a database file: the descriptor the system's layer locks it with, where known (else -1).
    int descriptor;
    /// A commit's wait at the pending lock (EnginePendingLock; steady clock, nanoseconds): since when the
    /// system's layer holds it (0: it does not), whether the layer let go of it and until when, and how long
    /// the next gap lasts.
    long long pendingSince;
    bool pendingLetGo;
    long long gapUntil;
    long long nextGap;
};

/// The system's layer that this one passes on to; null before the layer is installed.
sqlite3_vfs* lower();

}  // namespace EngineFileLayer
