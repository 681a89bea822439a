#pragma once

#include "db/EngineFileLayer.h"

/// The pending lock of a commit that waits for readers (a write lock on the byte at 1 GiB), which the layer
/// lets go of while the commit waits (EngineFiles::letReadersIn) and takes again itself at the engine's next
/// try to commit.
namespace EnginePendingLock {

/// The engine's commit asks for the exclusive lock on own's file, from its write lock or from the pending
/// lock that the layer let go of: the layer takes the pending lock again first where it let go of it. The
/// engine's result (SQLITE_BUSY where another holds a lock in the way).
int takeCommitLock(EngineFileLayer::File& own);

}  // namespace EnginePendingLock
