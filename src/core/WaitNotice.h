#pragma once
#include <QtGlobal>

/// What the user sees while the program waits for another PC (a save that waits until another PC's save
/// or report lets go of the database file), and how they stop waiting. The database services call it
/// between the tries of the wait; the program installs a window that says so after a second and offers a
/// button to stop waiting (ui/FrmWaitForOthers.h). Without one nothing is shown and no one can stop the
/// wait.
class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    /// Called again and again while the wait lasts, every tenth of a second or so, with how long it has
    /// lasted. False once the user chose to stop waiting.
    virtual bool waiting(qint64 waitedMs) = 0;
    /// The wait is over, however it ended.
    virtual void over() = 0;
};

/// The notice installed, or nullptr.
WaitNotice* waitNotice();
/// Installs a notice (nullptr: none); returns the one installed before.
WaitNotice* setWaitNotice(WaitNotice* notice);
