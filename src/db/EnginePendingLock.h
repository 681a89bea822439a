#pragma once
#include <chrono>

#include "db/EngineFileLayer.h"

/// The pending lock of a commit that waits for readers to leave (a write lock on the byte at 1 GiB of the
/// database file, which the system's layer takes before it asks for the exclusive lock and holds while that
/// is refused): it lets no new reader in. A reader that does not let go (a PC frozen in the middle of a
/// statement, another program's read left open) would so keep every other PC's reads, reports and starts out
/// for as long as the commit waits.
///
/// The layer therefore holds it at a stretch only while the readers there are may still end
/// (kHoldAtMost): a try of the engine that finds them still there past it lets go of the pending lock, and
/// the readers that wait come in for a gap (kFirstGap at first, twice as long at each gap after, up to
/// kLongestGap); the engine's first try after the gap takes the lock again, and the stretch begins anew. The
/// transaction's write lock (the byte past the pending one) stays held all along, so no other writer comes
/// in; the engine's tries meanwhile ask for the exclusive lock straight, and the commit goes through
/// whenever no reader is left. A commit behind ordinary short reads holds the lock until they end, as the
/// engine alone does, and lets go of nothing.
///
/// The layer sets and lets go of the pending lock through the descriptor that the system's layer locks the
/// file with (over a share without POSIX semantics a lock belongs to the descriptor that set it, and on a
/// local disk and over a POSIX share to the process, which that descriptor serves as well). Where it cannot
/// know that descriptor, it passes the locks straight on.
namespace EnginePendingLock {

/// How long a commit holds the pending lock at a stretch while the readers it waits for stay.
inline constexpr std::chrono::milliseconds kHoldAtMost{300};
/// How long it lets the readers in at its first gap, and at its longest.
inline constexpr std::chrono::milliseconds kFirstGap{50};
inline constexpr std::chrono::milliseconds kLongestGap{1000};

/// The descriptor through which the system's layer locks the file of own, just opened, where the system's
/// layer is the engine's own "unix" one and says so; -1 otherwise.
int descriptorOf(const EngineFileLayer::File& own);

/// The engine asks for the exclusive lock on own's file while it holds the write lock (a commit, or a save's
/// pages written before it): the system's layer's answer, through the stretches and gaps above. The layer
/// notes the lock granted.
int lockExclusive(EngineFileLayer::File& own);

/// The engine let go of own's locks down to a lower one: a commit's wait is over.
void over(EngineFileLayer::File& own);

/// Whether another process holds the pending lock of own's file (a commit that waits for its readers to
/// leave, and lets no new one in); false where it cannot be asked.
bool heldByAnother(const EngineFileLayer::File& own);

}  // namespace EnginePendingLock
