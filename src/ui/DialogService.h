#pragma once
#include <functional>

class QDialog;

/// Every modal dialog of the program is run through ExecDialog, so that tests can drive a dialog and
/// return instead of blocking in its event loop.
///
/// In the program ExecDialog is QDialog::exec(). A test queues drivers: the next ExecDialog shows the
/// dialog modelessly, calls the first queued driver with it (the driver types, clicks, accepts or
/// rejects), hides it and returns its result.
int ExecDialog(QDialog& dialog);

/// Marks a dialog that must take only the keys pressed after it became the active window when ExecDialog
/// runs it (TypedAheadGuard; false: every key, as before): the keys typed before were meant for the window
/// below and are dropped, as the question boxes drop theirs. So are marked the choosers, which let the
/// user pick something for the window they open over and which the program may open in the middle of the
/// user's typing (a search window that a lookup opens when it found several records, the calendar, the
/// zip-code window), and the edit windows of stored records, which no key typed blind may change.
void TakeOnlyKeysPressedAfterShown(QDialog& dialog, bool only = true);

namespace DialogService {
using Driver = std::function<void(QDialog&)>;
/// Queues a driver for the next dialog (tests).
void pushDriver(Driver driver);
/// Drivers still queued.
int pendingDrivers();
/// Drops every queued driver.
void clearDrivers();
/// Test mode: a dialog with no queued driver is passed to this handler (which records the failure and
/// should reject the dialog) instead of blocking. An empty handler leaves test mode.
void setUnexpectedDialogHandler(Driver handler);
}  // namespace DialogService
