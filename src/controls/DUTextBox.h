#pragma once
#include <QLineEdit>
#include <QString>
#include <QValidator>

class DUText;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

namespace DUTextKeys {

inline constexpr int kAsciiBack = 8;
inline constexpr int kAsciiEnter = 13;
inline constexpr int kAsciiMinus = 45;

inline bool isAsciiLetter(int k)
{
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
}

inline bool isAsciiDigit(int k)
{
    return k >= '0' && k <= '9';
}

/// The character a key press types, as the key-press rules see it: Enter 13, Backspace 8, Ctrl with
/// a letter 1 to 26 (Ctrl+V is 22), else the typed character; 0 for a key that types nothing.
int keyAsciiOf(const QKeyEvent* event);

}  // namespace DUTextKeys

/// Refuses, with the warning beep, an edit that brings into a box of kinds 1-5 a character that the kind
/// cannot hold (a paste from the context menu, Shift+Insert, a drop), and an edit (a typed digit or a
/// paste) that takes a number box's whole part beyond DUText::kMaxWholeDigits digits. Only edits that
/// add such characters or digits are refused, so a text the host wrote by code stays editable.
class DUTextPasteGuard final : public QValidator {
public:
    explicit DUTextPasteGuard(DUText& owner);
    State validate(QString& input, int& pos) const override;
    /// How many characters of text a box of the owner's kind cannot hold.
    int foreignCount(const QString& text) const;
    /// The digits of a number text's whole part, leading zeros left out.
    static int wholeDigits(const QString& text);

    /// True while the box writes its own text: writes are never refused.
    bool m_writing = false;
    /// The text after the last accepted change.
    QString m_lastText;

private:
    DUText& m_owner;
};

/// The entry part "txtBox": hands its keys, focus changes and clicks to the owning DUText's rules.
class DUTextBox final : public QLineEdit {
public:
    explicit DUTextBox(DUText& owner);
    DUTextPasteGuard& guard() { return *m_guard; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DUText& m_owner;
    DUTextPasteGuard* m_guard;
    /// True from a click that entered the box until that click's release.
    bool m_enteringClick = false;
};
