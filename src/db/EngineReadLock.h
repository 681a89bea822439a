#pragma once
#include <functional>

#include "db/EngineFileLayer.h"

/// The book of the engine's read lock on each database file, for all the connections of the process
/// together, and of who watches it (EngineFiles::ReadLockWatch): the watchers are told before the first
/// connection takes the lock, and after the last one let go of it.
namespace EngineReadLock {

/// The engine takes the read lock on own's file (from no lock): the watchers are told first where no other
/// connection of the process holds it. The engine's result.
int take(EngineFileLayer::File& own);

/// The engine lets go of every lock on own's file, the read lock among them, through `letGo`: the watchers
/// are told after where no other connection of the process holds it. letGo's result.
int letGo(EngineFileLayer::File& own, const std::function<int()>& letGo);

}  // namespace EngineReadLock
