#pragma once
#include <QAbstractNativeEventFilter>
#include <QtGlobal>
#include <memory>

class QKeyEvent;
class QString;
struct xcb_connection_t;

/// What a key the user pressed does, told apart for the windows that judge whether the clerk has seen
/// them (TypedAheadGuard): a key that types, one that moves, Esc, one that answers a window, and the keys
/// that do nothing of their own.
enum class KeyKind {
    /// A letter, a jamo, a digit or another printable character, without Ctrl or Alt (the keypad's digits
    /// with Num Lock on too).
    Types,
    /// The arrows, Page Up and Down, Home and End (the keypad's too, with Num Lock off).
    Moves,
    /// Esc.
    Escapes,
    /// Enter (either), the space bar, a function key, Alt with a letter (an access key).
    Answers,
    /// A modifier alone (Shift, Ctrl, Alt, Super), the Hangul and Hanja keys, Caps Lock and Num Lock.
    Neutral,
    /// Any other key: Tab, Backspace, Delete, Insert, Ctrl with a letter, ...
    Other,
};

/// The kind of a key as Qt hands it over: its key, its modifiers and its text.
KeyKind keyKindOf(int key, Qt::KeyboardModifiers modifiers, const QString& text);
KeyKind keyKindOf(const QKeyEvent& event);

/// The kind of a key by the keysym the X server's keyboard map gives it, and whether Ctrl and Alt were
/// held.
KeyKind keyKindOfKeysym(quint32 keysym, bool control, bool alt);

/// The X server's keyboard map, read through a connection: the keysyms of the key codes, and which
/// modifier bits stand for Num Lock and Alt.
///
/// Read at first use, and read again when the server says the map changed (its MappingNotify, or the
/// keyboard extension's notice of a new map) or when a key code comes that the map read has no keysym
/// for: a program that sends keys (xdotool) gives a spare code the keysym it needs for as long as it
/// types it.
class XKeyboardMap final : public QAbstractNativeEventFilter {
public:
    explicit XKeyboardMap(xcb_connection_t* connection);
    ~XKeyboardMap() override;
    XKeyboardMap(const XKeyboardMap&) = delete;
    XKeyboardMap& operator=(const XKeyboardMap&) = delete;

    /// The map of the connection Qt uses for the program's windows, watching the events of the connection
    /// from its first use on; none on another window system.
    static XKeyboardMap* program();

    /// The keysym of a key press of this code with these modifier bits held (the state field of the X
    /// event), 0 for none.
    quint32 keysym(quint8 code, quint16 state);
    /// The kind of a key press of this code with these modifier bits held.
    KeyKind kindOf(quint8 code, quint16 state);
    /// Notes an event from the X server: one that tells the keyboard map changed has it read again.
    void watch(const void* xcbEvent);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void read();

    struct Map;
    xcb_connection_t* m_connection;
    std::unique_ptr<Map> m_map;
};
