#pragma once
#include <QtGlobal>

/// What a wait for another PC is about: what of this PC waits, and for what of the other PC.
struct WaitCause {
    /// What of this PC waits.
    enum class Waiter {
        /// A save (the user's confirmation of what was typed).
        Save,
        /// A read (a report or a list), which another PC's save keeps out of the file.
        Read,
        /// A backup's copy of the file, which another PC's or program's save keeps out of the file.
        Backup,
    };
    /// What of the other PC it waits for.
    enum class Other {
        /// A save of another PC, which holds the file's write lock.
        Save,
        /// A report of another PC, of an earlier build of the program, that holds the file's read lock for as
        /// long as it reads: a save waits for its end.
        Report,
        /// A read of another PC that goes on (a report, a backup, a list): a save waits for its end.
        Read,
    };
    Waiter waiter = Waiter::Save;
    Other other = Other::Save;

    friend bool operator==(const WaitCause&, const WaitCause&) = default;
};

/// What the user sees while the program waits for another PC (a save that waits until another PC's save
/// or report lets go of the database file, a read or a backup that waits for another PC's save), and how they stop
/// waiting. The database services call it between the tries of the wait; the program installs a window that
/// says so after a second and offers a button to stop waiting (ui/FrmWaitForOthers.h). Without one nothing is
/// shown and no one can stop the wait.
class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    /// Called again and again while the wait lasts, every tenth of a second or so, with how long it has
    /// lasted. False once the user chose to stop waiting.
    virtual bool waiting(qint64 waitedMs) = 0;
    /// What the wait is for: told before the first waiting() of a wait, and again whenever it changes.
    virtual void waitingFor(const WaitCause& cause) { Q_UNUSED(cause); }
    /// The wait is over, however it ended.
    virtual void over() = 0;
};

/// The notice installed, or nullptr.
WaitNotice* waitNotice();
/// Installs a notice (nullptr: none); returns the one installed before.
WaitNotice* setWaitNotice(WaitNotice* notice);
