#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QTimer;

/// The self-closing floating message: a borderless bar in the centre of the screen. It closes when its
/// timer fires, or on a click while the timer runs. There is never more than one.
///
/// It never takes the keyboard and never makes the program wait: the window that was active stays active
/// under it, and what the user types while it shows reaches that window at once, through the input method
/// as always; clicks elsewhere reach their windows too, except the second press of a double click on a
/// button (the 저장 that showed the message, clicked twice out of habit), which is not taken as a second
/// click on the cleared window.
///
/// A window that opens while it shows (a question, which opens at the centre of the screen too) is not
/// covered by it: the message moves out of the window's way, above it where the screen has room, else
/// below it, so that a click meant for the window reaches it.
class FrmFloatMsg : public QDialog {
    Q_OBJECT
public:
    explicit FrmFloatMsg(QWidget* parent = nullptr);
    ~FrmFloatMsg() override;

    /// Sets the text and, when lDelay > 0, starts the timer with that interval. The colour is not read.
    void InitForm(const QString& strMsg, int lDelay, quint32 bkColor = 0xFFFF00);

    /// Unloads the shown message (if any), loads a new one and shows it, and returns at once.
    static void showMessage(const QString& strMsg, int lDelay);
    /// The loaded message window, or nullptr.
    static FrmFloatMsg* current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void unloadIfRunning();
    void keepClearOf(const QWidget& window);

    QLabel* m_lblMsg;
    QTimer* m_timer;
    /// The last window that opened while the message showed.
    QPointer<QWidget> m_opened;
};
