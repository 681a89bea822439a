#pragma once
#include <QDialog>
#include <memory>

class TypedAheadGuard;
class WaitControl;

/// The window of a wait the user may stop ("frmWait"): a line that says what is awaited and the button
/// "취소" (btnCancel); Esc and the close box cancel too. A cancel stops the control's wait at once
/// (WaitControl::cancel); the waiting work closes the window when it ends. The window is
/// application-modal: while it shows, no other window takes the user's work, and its own events are
/// served by the wait (ui/ServedWait.h). It opens in the middle of the user's work (a search that takes
/// long), and the keys typed before it showed were meant for the window below: it takes only the keys
/// pressed once the clerk has seen it (TypedAheadGuard), so that an Enter or a blank typed on does not
/// cancel; Esc pressed once it shows does.
class WaitWindow final : public QDialog {
    Q_OBJECT
public:
    WaitWindow(const QString& text, WaitControl& control, QWidget* parent = nullptr);
    ~WaitWindow() override;

protected:
    void reject() override;

private:
    WaitControl& m_control;
    std::unique_ptr<TypedAheadGuard> m_guard;
};
