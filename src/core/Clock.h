#pragma once
#include <QDate>
#include <QDateTime>

/// The one source of "today" and "now" for the program's rules and windows.
/// Tests fix the time with setNow(); audit stamps read the database's time instead.
namespace Clock {
/// Today's date (local time).
QDate today();
/// The current local date and time.
QDateTime now();
/// The current moment in milliseconds since the epoch, without the local time's reckoning: for a look at
/// the clock at every step of a long task. A running clock counts steadily from its first look: a change of
/// the system's clock does not move it.
qint64 msecsSinceEpoch();
/// Fixes the clock at the given moment until reset() (tests).
void setNow(const QDateTime& moment);
/// Moves a fixed clock forward; a running clock is not affected.
void advance(qint64 milliseconds);
/// Returns to the system clock.
void reset();
}  // namespace Clock
