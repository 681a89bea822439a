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

/// Marks a chooser: a dialog that lets the user pick something for the window it opens over (a search
/// window, the calendar, the zip-code window), which the program may open in the middle of the user's
/// typing (a lookup that found several records). Run by ExecDialog, it takes only the keys pressed after
/// it became the active window (TypedAheadGuard): the keys typed before were meant for the window below
/// and are dropped, as the question boxes drop theirs.
void MarkAsChooser(QDialog& dialog);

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
