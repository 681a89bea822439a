#include "ui/KeyKinds.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Keysyms (X11/keysymdef.h) of the keys told apart.
constexpr quint32 kSpace = 0x20;
constexpr quint32 kReturn = 0xff0d;
constexpr quint32 kEscape = 0xff1b;
constexpr quint32 kNumLock = 0xff7f;
constexpr quint32 kKeypadSpace = 0xff80;
constexpr quint32 kKeypadEnter = 0xff8d;
constexpr quint32 kAltLeft = 0xffe9;
constexpr quint32 kAltRight = 0xffea;
constexpr quint32 kMetaLeft = 0xffe7;
constexpr quint32 kMetaRight = 0xffe8;

bool inRange(quint32 value, quint32 first, quint32 last)
{
    return value >= first && value <= last;
}

bool isKeypadKeysym(quint32 keysym)
{
    return inRange(keysym, 0xff80, 0xffbd);
}

// The core protocol's modifier bits.
constexpr quint16 kShiftMask = 1 << 0;
constexpr quint16 kLockMask = 1 << 1;
constexpr quint16 kControlMask = 1 << 2;

/// The extension that keeps the keyboard map of clients that use it (Qt's) tells them of a new map with
/// events of its own: their kind stands in the byte after the type.
constexpr quint8 kXkbNewKeyboardNotify = 0;
constexpr quint8 kXkbMapNotify = 1;
constexpr quint8 kMappingNotify = 34;

}  // namespace

KeyKind keyKindOf(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (key == Qt::Key_Escape)
        return KeyKind::Escapes;
    if (inRange(quint32(key), Qt::Key_Home, Qt::Key_PageDown))
        return KeyKind::Moves;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || inRange(quint32(key), Qt::Key_F1, Qt::Key_F24))
        return KeyKind::Answers;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch: return KeyKind::Neutral;
    default: break;
    }
    // The keys that switch an input method: Multi_key, the Japanese ones, Hangul, Hanja and the rest of
    // the Korean ones.
    if (inRange(quint32(key), Qt::Key_Multi_key, Qt::Key_Hangul_Special))
        return KeyKind::Neutral;
    // A key of a character: a Korean input method hands the key of a jamo over with no text of its own.
    const bool character = (key > Qt::Key_Space && key < Qt::Key_Escape)
                           || ((key == 0 || key == Qt::Key_unknown) && text.size() == 1 && text.at(0).isPrint());
    if (!character)
        return KeyKind::Other;
    if (modifiers & Qt::AltModifier)
        return KeyKind::Answers;
    if (modifiers & Qt::ControlModifier)
        return KeyKind::Other;
    return KeyKind::Types;
}

KeyKind keyKindOf(const QKeyEvent& event)
{
    return keyKindOf(event.key(), event.modifiers(), event.text());
}

KeyKind keyKindOfKeysym(quint32 keysym, bool control, bool alt)
{
    if (keysym == kEscape)
        return KeyKind::Escapes;
    if (inRange(keysym, 0xff50, 0xff58) || inRange(keysym, 0xff95, 0xff9d))
        return KeyKind::Moves;
    if (keysym == kReturn || keysym == kKeypadEnter || keysym == kSpace || keysym == kKeypadSpace
        || inRange(keysym, 0xffbe, 0xffd5))  // F1 to F24
        return KeyKind::Answers;
    // Shift, Ctrl, Caps Lock, Alt, Meta, Super and Hyper; the ISO level and group shifts and locks; Mode
    // switch, Num Lock and Scroll Lock; the keys that switch an input method (Multi_key, Hangul, Hanja, ...).
    if (inRange(keysym, 0xffe1, 0xffee) || inRange(keysym, 0xfe01, 0xfe13) || keysym == 0xff7e || keysym == kNumLock
        || keysym == 0xff14 || inRange(keysym, 0xff20, 0xff3f))
        return KeyKind::Neutral;
    // Latin-1 and the other legacy sets (the Korean jamo among them), the keypad's digits and signs, and
    // the keysyms of Unicode characters.
    const bool character = inRange(keysym, 0x21, 0x7e) || inRange(keysym, 0xa0, 0xfdff) || inRange(keysym, 0xffaa, 0xffb9)
                           || keysym == 0xffbd || inRange(keysym, 0x01000100, 0x0110ffff);
    if (!character)
        return KeyKind::Other;
    if (alt)
        return KeyKind::Answers;
    if (control)
        return KeyKind::Other;
    return KeyKind::Types;
}

struct XKeyboardMap::Map {
    quint8 firstCode = 0;
    int perCode = 0;
    std::vector<quint32> keysyms;
    quint16 numLockMask = 0;
    quint16 altMask = 1 << 3;  // Mod1, where a map names no Alt
    /// The first event of the keyboard extension, 0 when the server has none.
    quint8 xkbEvent = 0;

    quint32 at(quint8 code, int column) const
    {
        const size_t index = size_t(code - firstCode) * size_t(perCode) + size_t(column);
        if (code < firstCode || column >= perCode || index >= keysyms.size())
            return 0;
        return keysyms[index];
    }
    bool knows(quint8 code) const
    {
        for (int column = 0; column < perCode; ++column) {
            if (at(code, column) != 0)
                return true;
        }
        return false;
    }
};

XKeyboardMap::XKeyboardMap(xcb_connection_t* connection) : m_connection(connection)
{
}

XKeyboardMap::~XKeyboardMap() = default;

XKeyboardMap* XKeyboardMap::program()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    // Made once, with the application's connection, and left to the end of the program.
    static XKeyboardMap* map = nullptr;
    if (!map) {
        map = new XKeyboardMap(x11->connection());
        QCoreApplication::instance()->installNativeEventFilter(map);
    }
    return map;
}

bool XKeyboardMap::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType == "xcb_generic_event_t")
        watch(message);
    return false;
}

void XKeyboardMap::read()
{
    auto map = std::make_unique<Map>();
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    map->firstCode = setup->min_keycode;
    const auto count = quint8(setup->max_keycode - setup->min_keycode + 1);
    if (xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr)) {
        map->perCode = reply->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        map->keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
    }
    if (xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        bool altFound = false;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code == 0)
                    continue;
                for (int column = 0; column < map->perCode; ++column) {
                    const quint32 keysym = map->at(code, column);
                    if (keysym == kNumLock)
                        map->numLockMask = quint16(1 << modifier);
                    if (!altFound && (keysym == kAltLeft || keysym == kAltRight || keysym == kMetaLeft || keysym == kMetaRight)) {
                        map->altMask = quint16(1 << modifier);
                        altFound = true;
                    }
                }
            }
        }
        std::free(reply);
    }
    static const char name[] = "XKEYBOARD";
    if (xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, sizeof name - 1, name), nullptr)) {
        map->xkbEvent = reply->present ? reply->first_event : 0;
        std::free(reply);
    }
    m_map = std::move(map);
}

quint32 XKeyboardMap::keysym(quint8 code, quint16 state)
{
    if (!m_map || !m_map->knows(code))
        read();
    const quint32 plain = m_map->at(code, 0);
    const quint32 shifted = m_map->at(code, 1) != 0 ? m_map->at(code, 1) : plain;
    // Num Lock turns the keypad's keys into digits, and Shift turns them back.
    if ((state & m_map->numLockMask) && isKeypadKeysym(shifted))
        return (state & kShiftMask) ? plain : shifted;
    return (state & (kShiftMask | kLockMask)) ? shifted : plain;
}

KeyKind XKeyboardMap::kindOf(quint8 code, quint16 state)
{
    const quint32 sym = keysym(code, state);
    return keyKindOfKeysym(sym, state & kControlMask, state & m_map->altMask);
}

void XKeyboardMap::watch(const void* xcbEvent)
{
    const auto* bytes = static_cast<const quint8*>(xcbEvent);
    const quint8 type = bytes[0] & 0x7F;
    if (!m_map)
        return;
    const bool xkbNewMap =
        m_map->xkbEvent != 0 && type == m_map->xkbEvent && (bytes[1] == kXkbNewKeyboardNotify || bytes[1] == kXkbMapNotify);
    if (type == kMappingNotify || xkbNewMap)
        m_map.reset();
}
