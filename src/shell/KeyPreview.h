#pragma once
#include <QPointer>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QWidget;

/// A window that sees the key presses made inside it before the control that has the focus (the list,
/// edit and search windows). A key a window handles here never reaches the control.
///
/// Function keys are bound to buttons: the key first gives its button the focus (so that the field being
/// left runs its leaving rules) and then, when the focus went there and the button is enabled, clicks
/// it. A field that keeps the focus while it is left (an invalid entry) stops the key.
class KeyPreview {
public:
    virtual ~KeyPreview();
    KeyPreview(const KeyPreview&) = delete;
    KeyPreview& operator=(const KeyPreview&) = delete;

    /// Called with each key press that reaches a widget of the window (the window included), before the
    /// widget sees it. Returns true when the key was handled. The default runs the bound keys.
    virtual bool previewKey(QKeyEvent& event);

    /// The enabled, shown button of the window whose access key is the key press (Alt and a letter or
    /// digit); null when there is none.
    QAbstractButton* accessKeyButton(const QKeyEvent& event) const;
    /// Runs the button of the access key as a bound key runs; true when the window has such a button.
    bool runAccessKey(const QKeyEvent& event);

protected:
    /// Starts the preview for the window (the object that derives from this class).
    explicit KeyPreview(QWidget& window);

    /// Binds a function key (Qt::Key_F2 ...) to a button; pressed without Ctrl or Alt it focuses and
    /// clicks the button.
    void bindKey(int qtKey, QAbstractButton* button);
    /// Runs the button bound to the key; true when the key has a binding (handled, whatever came of it).
    bool runBoundKey(const QKeyEvent& event);
    /// Gives the button the focus; true when the focus is on it afterwards (the control being left let
    /// it go).
    static bool focusButton(QAbstractButton* button);

private:
    struct Binding {
        int key;
        QPointer<QAbstractButton> button;
    };
    std::vector<Binding> m_bindings;
    QWidget& m_window;
};
