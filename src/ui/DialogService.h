#pragma once
#include <functional>

class QDialog;

/// Every modal dialog of the program is run through ExecDialog, so that tests can drive a dialog and
/// return instead of blocking in its event loop.
///
/// In the program ExecDialog is QDialog::exec(). A test queues drivers: the next ExecDialog shows the
/// dialog modelessly, calls the first queued driver with it (the driver types, clicks, accepts or
/// rejects), hides it and returns its result.
///
/// ExecDialog also decides, for every dialog, which of the keys the clerk typed it takes
/// (TypedAheadGuard). A dialog the clerk asked for (opened by a click, a menu or a shortcut, or from a
/// button pressed by its function key or access key: F2's new record, the print window, the calendar)
/// takes the keys typed right behind what opened it. A dialog the clerk did not ask for (a chooser a
/// lookup opened because a name matched several records, the stored record a list opens on Enter, one the
/// program opens on its own) takes none of the keys typed blind: neither those typed before it showed nor
/// those the clerk types on without having seen it. That is judged from what the clerk does, never from a
/// gap alone: a key that types and means nothing to the dialog (its focus is on a list) shows that the
/// clerk typed on blind, and no answer is taken until an arrow key, Esc or a click shows that the clerk
/// looks; a first key that types into a box after a pause in the clerk's own rhythm is taken as a look
/// too, and a first key that answers only once the dialog has stood on screen long enough to be read and
/// after a look away from the keys, a break no uneven hand makes (TypedAheadGuard::kReadingMs). The first
/// key dropped sounds the system's beep. The program's questions and refusals (QtMessageService) and its
/// wait windows are never asked for and are judged the same way.
int ExecDialog(QDialog& dialog);

/// Marks a dialog that, even when the clerk asked for it, takes only the keys pressed after it became the
/// active window (false: every key, as before): the keys typed before were meant for the window below
/// and are dropped, as the question boxes drop theirs. So are marked the choosers, which let the user pick
/// something for the window they open over (a search window, the calendar, the zip-code window), and the
/// edit windows of stored records, which no key typed blind may change.
void TakeOnlyKeysPressedAfterShown(QDialog& dialog, bool only = true);

namespace DialogService {
/// Has ExecDialog know from now on the commands (clicks, menu keys, shortcuts) that open dialogs.
void watchCommands();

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
