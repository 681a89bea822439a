#pragma once
#include <QDialog>
#include <memory>

#include "core/WaitNotice.h"

class QLabel;
class TypedAheadGuard;

/// The window of a save, a read or a backup that waits for another PC (core/WaitNotice.h): shown once the wait
/// has lasted a second, it says what waits ("저장 대기", "읽기 대기", "백업 대기") and for what of the other PC
/// (its save, its report, which a save lets read first for a time it names, or a read that goes on), and how
/// to stop waiting, and counts the seconds since the save, the read or the backup's wait began.
/// While it shows, only its button takes the user's input: the other windows take neither keys nor
/// clicks, their timers wait until it is gone, and none can start another operation on the database in
/// the middle of the save. The button ("기다리지 않기", Esc or the window's close box) stops the wait:
/// nothing is saved and the window that saves keeps what was typed. A key pressed before the window
/// showed (an Esc typed right after the F2 that saves) was meant for the window that saves: it is dropped.
class FrmWaitForOthers final : public QDialog, public WaitNotice {
    Q_OBJECT
public:
    explicit FrmWaitForOthers(QWidget* parent = nullptr);
    ~FrmWaitForOthers() override;

    bool waiting(qint64 waitedMs) override;
    void waitingFor(const WaitCause& cause) override;
    void over() override;

    /// A wait shorter than this shows nothing.
    static constexpr int kShowAfterMs = 1000;
    /// The width of the text, in Hangul syllables.
    static constexpr int kTextWidthInSyllables = 42;

    /// The window's title and text for a wait of that many whole seconds.
    static QString titleFor(const WaitCause& cause);
    static QString textFor(const WaitCause& cause, qint64 seconds);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void endFiltering();

    QLabel* m_text;
    WaitCause m_cause;
    bool m_stopped = false;
    bool m_filtering = false;
    /// While it shows: only the keys pressed once the clerk has seen it reach it (an Esc typed before it
    /// showed, right after the F2 that saved, to close the window that saved, does not stop the save).
    std::unique_ptr<TypedAheadGuard> m_guard;
};
