// The kinds of the keys the windows opened over the clerk's typing tell apart, as Qt hands a key over and
// as the X server's keyboard map names it.
#include <QKeySequence>
#include <gtest/gtest.h>

#include "ui/KeyKinds.h"

namespace {

// Turns a kind into text so that a failed comparison prints two readable names, such as "Types"
// against "Answers". The names must stay distinct, since the tests below compare them in place of
// the kinds themselves.
const char* nameOf(KeyKind kind)
{
    // Without a default label, a compiler that warns about unhandled enumerators points here when
    // a kind is added.
    switch (kind) {
    case KeyKind::Types: return "Types";
    case KeyKind::Moves: return "Moves";
    case KeyKind::Escapes: return "Escapes";
    case KeyKind::Answers: return "Answers";
    case KeyKind::Neutral: return "Neutral";
    case KeyKind::Other: return "Other";
    }
    // Reached only by a value that is none of the enumerators; "?" equals no expected name, so
    // such a result fails its case.
    return "?";
}

// The rows pin down which input decides when key, modifiers and text disagree. Esc, Enter, Tab and
// Backspace carry control characters as text, and the space bar a printable one, yet each goes by
// its key code. Key_R with empty text still types, so missing text proves nothing; Key_unknown has
// only its text to go by. Ctrl turns a letter into Other and Alt turns one into Answers, but the
// Ctrl and Alt keys themselves, which arrive with their own modifier set, stay Neutral.
TEST(KeyKindsTest, AKeyAsQtHandsItOver)
{
    const struct {
        const char* name;
        // A plain int, because Qt also hands over codes without a Qt::Key name, such as 0xAC00 for
        // the syllable 가.
        int key;
        Qt::KeyboardModifiers modifiers;
        // UTF-8, decoded before the call: the three bytes of "가" become one QChar, while "\x1b"
        // stays a single control character.
        const char* text;
        KeyKind kind;
    } cases[] = {
        {"a letter", Qt::Key_A, Qt::NoModifier, "a", KeyKind::Types},
        {"a capital", Qt::Key_A, Qt::ShiftModifier, "A", KeyKind::Types},
        {"the key of a jamo, its text left to the input method", Qt::Key_R, Qt::NoModifier, "", KeyKind::Types},
        {"a digit", Qt::Key_3, Qt::NoModifier, "3", KeyKind::Types},
        {"a keypad digit with Num Lock", Qt::Key_3, Qt::KeypadModifier, "3", KeyKind::Types},
        {"a sign", Qt::Key_Minus, Qt::NoModifier, "-", KeyKind::Types},
        {"a Hangul syllable", 0xAC00, Qt::NoModifier, "가", KeyKind::Types},
        {"a key Qt does not know, with printable text", Qt::Key_unknown, Qt::NoModifier, "ㄱ", KeyKind::Types},
        {"Down", Qt::Key_Down, Qt::NoModifier, "", KeyKind::Moves},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, "", KeyKind::Moves},
        {"the keypad's End without Num Lock", Qt::Key_End, Qt::KeypadModifier, "", KeyKind::Moves},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", KeyKind::Moves},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "\x1b", KeyKind::Escapes},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", KeyKind::Answers},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyKind::Answers},
        {"the space bar", Qt::Key_Space, Qt::NoModifier, " ", KeyKind::Answers},
        {"F2", Qt::Key_F2, Qt::NoModifier, "", KeyKind::Answers},
        {"F24", Qt::Key_F24, Qt::NoModifier, "", KeyKind::Answers},
        {"an access key", Qt::Key_S, Qt::AltModifier, "s", KeyKind::Answers},
        {"Ctrl with a letter", Qt::Key_C, Qt::ControlModifier, "\x03", KeyKind::Other},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", KeyKind::Neutral},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "", KeyKind::Neutral},
        {"Alt alone", Qt::Key_Alt, Qt::AltModifier, "", KeyKind::Neutral},
        {"Super alone", Qt::Key_Super_L, Qt::NoModifier, "", KeyKind::Neutral},
        {"the Hangul key", Qt::Key_Hangul, Qt::NoModifier, "", KeyKind::Neutral},
        {"the Hanja key", Qt::Key_Hangul_Hanja, Qt::NoModifier, "", KeyKind::Neutral},
        {"Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, "", KeyKind::Neutral},
        {"Num Lock", Qt::Key_NumLock, Qt::NoModifier, "", KeyKind::Neutral},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", KeyKind::Other},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", KeyKind::Other},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", KeyKind::Other},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, "", KeyKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(nameOf(c.kind), nameOf(keyKindOf(c.key, c.modifiers, QString::fromUtf8(c.text))));
    }
}

// The same kinds reached without any text: the keysym and two flags must be enough. Num Lock needs
// no flag, because it is already settled in the keysym: the keypad key that gives 0xffb3 (KP_3)
// with it on types, while 0xff9c (KP_End) with it off moves. The function keys are tested at both
// ends of their run, 0xffbe for F1 and 0xffbe + 23 = 0xffd5 for F24.
TEST(KeyKindsTest, AKeyByItsKeysym)
{
    const struct {
        const char* name;
        // Latin-1 characters are their own keysyms, hence 'a' and 0xe9. Other Unicode characters
        // are 0x01000000 plus the code point, so 가 (U+AC00) is 0x0100AC00; older Hangul keysyms
        // such as 0xea1 lie outside both ranges and must type too.
        quint32 keysym;
        // The modifiers held with the key. The rows for modifier keys leave both flags false, as X
        // reports the state from just before the press.
        bool control;
        bool alt;
        KeyKind kind;
    } cases[] = {
        {"a", 'a', false, false, KeyKind::Types},
        {"3", '3', false, false, KeyKind::Types},
        {"a Latin-1 letter", 0xe9, false, false, KeyKind::Types},
        {"Hangul_Kiyeog", 0xea1, false, false, KeyKind::Types},
        {"a Unicode keysym (가)", 0x0100AC00, false, false, KeyKind::Types},
        {"KP_3 (Num Lock on)", 0xffb3, false, false, KeyKind::Types},
        {"KP_Decimal", 0xffae, false, false, KeyKind::Types},
        {"Down", 0xff54, false, false, KeyKind::Moves},
        {"Prior", 0xff55, false, false, KeyKind::Moves},
        {"KP_End (Num Lock off)", 0xff9c, false, false, KeyKind::Moves},
        {"KP_Up", 0xff97, false, false, KeyKind::Moves},
        {"Escape", 0xff1b, false, false, KeyKind::Escapes},
        {"Return", 0xff0d, false, false, KeyKind::Answers},
        {"KP_Enter", 0xff8d, false, false, KeyKind::Answers},
        {"space", 0x20, false, false, KeyKind::Answers},
        {"F1", 0xffbe, false, false, KeyKind::Answers},
        {"F24", 0xffd5, false, false, KeyKind::Answers},
        {"Alt+s", 's', false, true, KeyKind::Answers},
        {"Ctrl+c", 'c', true, false, KeyKind::Other},
        {"Shift_L", 0xffe1, false, false, KeyKind::Neutral},
        {"Control_R", 0xffe4, false, false, KeyKind::Neutral},
        {"Alt_L", 0xffe9, false, false, KeyKind::Neutral},
        {"Super_L", 0xffeb, false, false, KeyKind::Neutral},
        {"ISO_Level3_Shift", 0xfe03, false, false, KeyKind::Neutral},
        {"Caps_Lock", 0xffe5, false, false, KeyKind::Neutral},
        {"Num_Lock", 0xff7f, false, false, KeyKind::Neutral},
        {"Hangul", 0xff31, false, false, KeyKind::Neutral},
        {"Hangul_Hanja", 0xff34, false, false, KeyKind::Neutral},
        {"Tab", 0xff09, false, false, KeyKind::Other},
        {"ISO_Left_Tab", 0xfe20, false, false, KeyKind::Other},
        {"BackSpace", 0xff08, false, false, KeyKind::Other},
        {"Delete", 0xffff, false, false, KeyKind::Other},
        {"Insert", 0xff63, false, false, KeyKind::Other},
        {"a dead key", 0xfe51, false, false, KeyKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(nameOf(c.kind), nameOf(keyKindOfKeysym(c.keysym, c.control, c.alt)));
    }
}

}  // namespace
