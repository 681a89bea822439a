#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <deque>
#include <functional>
#include <optional>
#include <xcb/xproto.h>

/// Hands the keys of the X window system to the program one at a time: a key reaches Qt, and through it
/// the input method, only once the program has taken in what the input method made of the key before.
///
/// Qt hands each key to the input method as it reads the key from the X server, while the program takes
/// in what the input method made of it (text composed, keys handed on) a turn of the event loop later.
/// When the program is late, Qt reads all the keys that waited in one go: the Korean input method has
/// then composed the start of the next word before the program has handled the Enter or F2 typed ahead
/// of it. The program's move to the next box tells the input method to reset (Qt does so at every change
/// of the focus, and when a box's text is set while it composes), and the reset ends the syllable being
/// composed half-way: 광주 arrives as "과ㅇ주". Kept to the program's pace, the input method has seen no
/// key after the Enter when the move resets it, however late the program is.
///
/// A key that arrives while the program has not yet taken in the results of the key before is kept, and
/// sent again to the program's window through the X server once it has, in the order typed; Qt then reads
/// it as it reads any key (a key sent again carries its modifiers and its time stamp with it).
class KeyPacer final : public QObject, public QAbstractNativeEventFilter {
public:
    /// Sends a kept key to the program again; it may readdress the key to another window of the program.
    /// False when no window of the program can take it: the key is dropped, as the window system would.
    using Resend = std::function<bool(xcb_key_press_event_t& key)>;

    /// A pacer that sends the keys it kept through resend (tests), not installed anywhere.
    explicit KeyPacer(Resend resend, QObject* parent = nullptr);
    ~KeyPacer() override;

    /// Installs a pacer on the application being made, sending kept keys to the program's own windows
    /// through the X server; on another window system it lets every event pass.
    static void install();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool event(QEvent* event) override;

private:
    void passed();
    void sendNext();

    Resend m_resend;
    /// Keys that arrived while the program was taking in an earlier one, oldest first.
    std::deque<xcb_key_press_event_t> m_kept;
    /// The key sent again, until Qt reads it.
    std::optional<xcb_key_press_event_t> m_sent;
    /// The turns of the event loop until the program has taken in what the input method made of the key
    /// that passed last (none: it has).
    int m_turnsLeft = 0;
};
