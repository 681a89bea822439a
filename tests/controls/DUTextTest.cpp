/*
 * Checks a text box that wraps an inner QLineEdit named "txtBox" and filters, formats and tidies
 * what is typed, pasted or written by code. Most tests set the kind and format first, enter the
 * box, send keys to the inner entry and then compare the shown text with Text(), which for numbers
 * carries no separators. Refused input is measured by counting beeps through a hook shared by the
 * control class, and messages by reading the scripted message service. Rules with many variants
 * run as parameterised tables, where one row is one test.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

#include "controls/ControlPropertyStore.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "ui/ControlText.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"

namespace {

/// A property store holding the given keys, as the designer left it.
ControlPropertyStore storeOf(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    ControlPropertyStore store;
    // The third argument is an invalid QVariant, which none of the listed values equals, so a
    // value is kept even if it happens to be the control's own default.
    for (const auto& [key, value] : values)
        store.write(QString::fromLatin1(key), value, QVariant());
    return store;
}

// The numbers fit one particular case: six Hangul syllables count 2 each, which makes 12, against
// a MaxLength of 10. A test using another text or limit needs its own message.
const QString kLengthMessage =
    QStringLiteral("최대 입력 길이를 초과하였습니다. 입력된 자료는 길이에 맞게 자동으로 짤립니다.\r\n\r\n"
                   "현재 입력된 길이는 12 이며, 최대입력 길이는 10 입니다.\r\n(한글은 한 글자당 길이가 2입니다.)");

/// A window with a field before and one after the box; the box has the focus, beeps are counted.
class DUTextWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The hook is static and captures this fixture, so TearDown() has to clear it. Otherwise a
        // later beep would call into a fixture that no longer exists.
        DUControlBase::setWarningBeep([this] { ++beeps; });
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        box = new DUText(&window);
        box->setObjectName(QStringLiteral("txtData_0"));
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        // The focus starts on the field in front, so enter() causes a real focus change and runs
        // the box's entering logic.
        before->setFocus();
        ASSERT_TRUE(Readiness::until([&] { return before->hasFocus(); }));
    }
    void TearDown() override { DUControlBase::setWarningBeep(nullptr); }

    // Keys and focus checks go to this inner entry, while properties and signals belong to the
    // outer box.
    QLineEdit* txtBox() const { return box->findChild<QLineEdit*>(QStringLiteral("txtBox")); }
    void enter()
    {
        // The focus is given to the outer box and is expected to arrive in the inner entry. A
        // failed ASSERT here ends only this helper, not the test that called it.
        box->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(txtBox()->hasFocus());
    }
    void leave()
    {
        after->setFocus();
        QCoreApplication::processEvents();
    }
    /// Types keys into the entry: "." is the full-stop key, "<" Backspace, other characters as typed.
    void type(const QString& keys)
    {
        for (const QChar c : keys) {
            // Backspace is sent as a key code. ASCII characters go through keyClick(), and others
            // such as Hangul have no key code to send, so they travel as the text of an unknown
            // key.
            if (c == QLatin1Char('<'))
                QTest::keyClick(txtBox(), Qt::Key_Backspace);
            else if (c.unicode() < 128)
                QTest::keyClick(txtBox(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, txtBox(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }
    QString shown() const { return txtBox()->text(); }
    void makeNumberBox(int decPlace)
    {
        // The text is written last so that it is formatted with the settings above it. With two
        // decimals the box then starts at "0.00".
        box->setAcceptType(1);
        box->setShowSeparate(true);
        box->setDecPlace(decPlace);
        box->setText(QStringLiteral("0"));
    }

    // The window is the parent of the three fields and deletes them when the fixture is destroyed,
    // so the pointers below are not owning.
    QWidget window;
    QLineEdit* before = nullptr;
    DUText* box = nullptr;
    QLineEdit* after = nullptr;
    int beeps = 0;
};

TEST_F(DUTextWindow, TypedDigitsShowSeparatorsAndTextReadsThePlainNumber)
{
    makeNumberBox(0);
    enter();
    // The spy is created after the set-up, because makeNumberBox() itself writes the text and
    // could raise a Change.
    QSignalSpy changes(box, &DUText::Change);
    // The first digit replaces the "0" that entering selected. The fourth brings in the comma, so
    // the caret has to move from 3 to 5 to stay at the end.
    const QStringList expected{"1", "12", "123", "1,234"};
    for (int i = 0; i < 4; ++i) {
        type(QString::number(i + 1));
        EXPECT_EQ(expected[i], shown());
        EXPECT_EQ(shown().size(), txtBox()->cursorPosition()) << "caret at the end";
    }
    EXPECT_EQ(QStringLiteral("1234"), box->Text());
    EXPECT_EQ(4, changes.count()) << "one Change per key, the reformat raises none";
    // Taking the last digit from "1,234" also removes the comma, since the number is grouped
    // afresh.
    type(QStringLiteral("<"));
    EXPECT_EQ(QStringLiteral("123"), shown());
}

// One row of the number table: the keys go in through type(), shown is the text in the entry and
// text what Text() returns.
struct NumberCase {
    const char* name;
    int decPlace;
    QString keys;
    QString shown;
    QString text;
    // A negative value means that the caret is not compared in this row.
    int caret;
    int beeps;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// reports instead of a dump of its bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class DUTextNumberKeys : public DUTextWindow, public testing::WithParamInterface<NumberCase> {};

// Follow "5.75.3" with two decimals: 5 gives "5.00", the point moves the caret behind the decimal
// point with a beep, and 7 and 5 make "5.75". The second point moves the caret back with another
// beep, and 3 pushes the last digit out, leaving "5.37" with the caret at 3. A digit typed behind
// the last decimal, or a second minus, is dropped without a beep, while a thirteenth whole digit
// beeps.
TEST_P(DUTextNumberKeys, TypingIntoAnEnteredNumberBox)
{
    const NumberCase& c = GetParam();
    makeNumberBox(c.decPlace);
    enter();
    type(c.keys);
    EXPECT_EQ(c.shown, shown());
    EXPECT_EQ(c.text, box->Text());
    if (c.caret >= 0) {
        EXPECT_EQ(c.caret, txtBox()->cursorPosition());
    }
    EXPECT_EQ(c.beeps, beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DUTextNumberKeys,
                         testing::Values(NumberCase{"DigitReplacesShownZero", 0, "5", "5", "5", 1, 0},
                                         NumberCase{"FirstDigitFillsDecimals", 2, "5", "5.00", "5.00", 1, 0},
                                         NumberCase{"DecimalKeyGoesBehindPointAndBeeps", 2, "5.", "5.00", "5.00", 2, 1},
                                         NumberCase{"DecimalsTakeTheirPlaces", 2, "5.7", "5.70", "5.70", 3, 1},
                                         NumberCase{"SecondDecimal", 2, "5.75", "5.75", "5.75", 4, 1},
                                         NumberCase{"DigitAmongDecimalsPushesLastOut", 2, "5.75.3", "5.37", "5.37", 3, 2},
                                         NumberCase{"DigitAfterLastDecimalIsDropped", 2, "5.759", "5.75", "5.75", 4, 1},
                                         NumberCase{"MinusFirst", 0, "-5", "-5", "-5", -1, 0},
                                         NumberCase{"MinusAfterDigitGoesInFront", 0, "5-", "-5", "-5", 2, 0},
                                         NumberCase{"SecondMinusIsDropped", 0, "5--", "-5", "-5", -1, 0},
                                         NumberCase{"MinusZeroWithDecimals", 2, "-0", "-0.00", "0.00", -1, 0},
                                         NumberCase{"ThousandsWithDecimals", 2, "1234", "1,234.00", "1234.00", -1, 0},
                                         NumberCase{"RefusedKeysInsertNothing", 0, "1a .", "1", "1", 1, 3},
                                         NumberCase{"ThirteenthWholeDigitIsRefused", 0, "9999999999999", "999,999,999,999",
                                                    "999999999999", -1, 1},
                                         NumberCase{"NegativeThirteenthWholeDigitIsRefused", 0, "-9999999999999",
                                                    "-999,999,999,999", "-999999999999", -1, 1},
                                         NumberCase{"TwelveWholeDigitsTakeTheirDecimals", 2, "999999999999.99",
                                                    "999,999,999,999.99", "999999999999.99", -1, 1}),
                         [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });
// clang-format on

// However the box is entered (Tab, a click anywhere in it) or its text chosen again (Ctrl+A after a
// second click put the caret behind the zero), typed digits replace the shown "0".
TEST_F(DUTextWindow, EnteringByKeyOrMouseAndCtrlASelectTheWholeNumber)
{
    struct Case {
        const char* how;
        std::function<void()> act;
    };
    // A click as the platform delivers it: the press gives the focus (mouse reason), then the box sees
    // the press and the release.
    const auto clickAtEnd = [this] {
        // The focus is set by hand only when the entry lacks it, so a second click reaches an
        // entry that is already focused and does not select again.
        if (!txtBox()->hasFocus())
            txtBox()->setFocus(Qt::MouseFocusReason);
        // The point lies near the right edge, where a number box has its digits, so the click
        // lands behind the zero.
        QTest::mouseClick(txtBox(), Qt::LeftButton, {}, QPoint(txtBox()->width() - 4, txtBox()->height() / 2));
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"click", clickAtEnd},
        {"click, click, Ctrl+A",
         [&] {
             clickAtEnd();
             clickAtEnd();
             ASSERT_FALSE(txtBox()->hasSelectedText()) << "a second click places the caret";
             QTest::keyClick(txtBox(), Qt::Key_A, Qt::ControlModifier);
         }},
    };
    makeNumberBox(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The cases share one box, so the text, the focus and the beep count are put back before
        // each of them.
        box->setText(QStringLiteral("0"));
        before->setFocus();
        QCoreApplication::processEvents();
        beeps = 0;
        c.act();
        ASSERT_TRUE(txtBox()->hasFocus());
        EXPECT_EQ(QStringLiteral("0"), txtBox()->selectedText());
        type(QStringLiteral("50000000"));
        EXPECT_EQ(QStringLiteral("50,000,000"), shown());
        EXPECT_EQ(0, beeps);
    }
}

// One row of the filter table. acceptType is the kind of box, and convertCase 1 gives capitals
// while 2 gives small letters.
struct FilterCase {
    const char* name;
    int acceptType;
    int convertCase;
    QString keys;
    QString shown;
    int beeps;
};
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class DUTextKeyFilter : public DUTextWindow, public testing::WithParamInterface<FilterCase> {};

// The box starts empty and without separators, so what is shown is exactly the keys that got
// through. The beep count must match the number of keys refused.
TEST_P(DUTextKeyFilter, KindDecidesWhichKeysReachTheBox)
{
    const FilterCase& c = GetParam();
    box->setAcceptType(c.acceptType);
    box->setConvertCase(c.convertCase);
    enter();
    type(c.keys);
    EXPECT_EQ(c.shown, shown());
    EXPECT_EQ(c.beeps, beeps);
}

// In the long number row, leading zeros do not use up the twelve whole digits: two zeros and
// twelve nines are accepted, and the three nines after them beep. The dash and colon are refused
// as keys, because leaving the box is what puts them in.
INSTANTIATE_TEST_SUITE_P(Kinds, DUTextKeyFilter,
                         testing::Values(FilterCase{"FreeTextTakesAll", 0, 0, "a1 -가", "a1 -가", 0},
                                         FilterCase{"FreeTextLowerCase", 0, 2, "AbC", "abc", 0},
                                         FilterCase{"LettersRefuseDigitsAndHangul", 2, 0, "a1가b", "ab", 2},
                                         FilterCase{"LettersUpperCase", 2, 1, "ab", "AB", 0},
                                         FilterCase{"NumberRefusesLettersBlankPoint", 1, 0, "1a .2", "12", 3},
                                         FilterCase{"NumberIgnoresConvertCase", 1, 1, "12", "12", 0},
                                         FilterCase{"NumberRefusesAThirteenthWholeDigit", 1, 0, "00999999999999999",
                                                    "00999999999999", 3},
                                         FilterCase{"TelephoneRefusesDash", 3, 0, "02-1", "021", 1},
                                         FilterCase{"TimeRefusesColon", 4, 0, "14:2", "142", 1},
                                         FilterCase{"TenDigitsOnlyDigits", 5, 0, "1x2", "12", 1}),
                         [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(DUTextWindow, ClipboardKeysAreRefusedInKindsOneToFive)
{
    QApplication::clipboard()->setText(QStringLiteral("99"));
    box->setAcceptType(3);
    enter();
    // The shortcut arrives as a key press, so the key filter stops it with a beep even though the
    // clipboard holds only digits, which a telephone box would accept when typed.
    QTest::keyClick(txtBox(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QString(), shown());
    EXPECT_EQ(1, beeps);
}

// One row of the paste table: before is the text written by code, and the clipboard is added
// behind it.
struct PasteCase {
    const char* name;
    int acceptType;
    int decPlace;
    QString before;
    QString clipboard;
    QString shown;
    int beeps;
};
void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DUTextPaste : public DUTextWindow, public testing::WithParamInterface<PasteCase> {};

// The context menu's Paste calls QLineEdit::paste(), which the key filter never sees.
TEST_P(DUTextPaste, PasteBringsNothingTheKindCannotHold)
{
    const PasteCase& c = GetParam();
    box->setAcceptType(c.acceptType);
    box->setShowSeparate(c.acceptType == 1);
    box->setDecPlace(c.decPlace);
    box->setText(c.before);
    enter();
    // Entering selected the whole text. Dropping that selection makes the paste append, otherwise
    // it would replace what the row calls before.
    txtBox()->end(false);
    QApplication::clipboard()->setText(c.clipboard);
    // A paste is taken or refused as a whole: "3a" behind "12" leaves "12" and does not add the 3.
    // The check covers the combined number as well, so a single "9" is refused behind twelve
    // nines. Dashes that a telephone box refuses as keys are accepted here.
    txtBox()->paste();
    EXPECT_EQ(c.shown, shown());
    EXPECT_EQ(c.beeps, beeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, DUTextPaste,
                         testing::Values(PasteCase{"NumberRefusesLetters", 1, 0, "12", "3a", "12", 1},
                                         PasteCase{"NumberRefusesBlanks", 1, 0, "", " 5", "", 1},
                                         PasteCase{"NumberTakesSeparatedNumber", 1, 0, "", "1,234,567", "1,234,567", 0},
                                         PasteCase{"NumberRefusesPointWithoutDecimals", 1, 0, "", "12.5", "", 1},
                                         PasteCase{"NumberTakesPointWithDecimals", 1, 2, "", "12.5", "12.50", 0},
                                         PasteCase{"TelephoneTakesDashes", 3, 0, "", "02-123-4567", "02-123-4567", 0},
                                         PasteCase{"LettersRefuseDigits", 2, 0, "ab", "c1", "ab", 1},
                                         PasteCase{"FreeTextTakesAll", 0, 0, "a", "b 1", "ab 1", 0},
                                         PasteCase{"TextWrittenByCodeStaysEditable", 1, 0, "x", "5", "x5", 0},
                                         PasteCase{"NumberTakesTwelveWholeDigits", 1, 2, "", "999,999,999,999.5",
                                                   "999,999,999,999.50", 0},
                                         PasteCase{"NumberRefusesAnAmountBeyondTwelveWholeDigits", 1, 0, "", "1234567890123",
                                                   "", 1},
                                         PasteCase{"NumberRefusesADigitThatLeavesTheRange", 1, 0, "999,999,999,999", "9",
                                                   "999,999,999,999", 1}),
                         [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });
// clang-format on

struct LeaveCase {
    const char* name;
    int acceptType;
    bool showSeparate;
    int decPlace;
    QString text;
    QString shown;
    int messages;
};
void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class DUTextLeaving : public DUTextWindow, public testing::WithParamInterface<LeaveCase> {};

// The text is written before entering and nothing is typed, so a change seen afterwards comes from
// writing or leaving, not from the key filter.
TEST_P(DUTextLeaving, LeavingTidiesTheEntry)
{
    const LeaveCase& c = GetParam();
    box->setAcceptType(c.acceptType);
    box->setShowSeparate(c.showSeparate);
    box->setDecPlace(c.decPlace);
    box->setText(c.text);
    enter();
    leave();
    EXPECT_EQ(c.shown, shown());
    EXPECT_EQ(c.messages, int(testMessages().records().size()));
}

// Time entries show the two ways of failing: "2500" has the right length but is no time of day, so
// it is emptied with a message, while "930" has the wrong length and is emptied without one. A
// telephone number too short to group, such as "12345", is kept as it is.
INSTANTIATE_TEST_SUITE_P(Kinds, DUTextLeaving,
                         testing::Values(LeaveCase{"TrailingBlanks", 0, false, 0, "ab  ", "ab", 0},
                                         LeaveCase{"EmptyNumber", 1, false, 0, "", "0", 0},
                                         LeaveCase{"LoneMinus", 1, true, 0, "-", "0", 0},
                                         LeaveCase{"ZeroWithDecimals", 1, true, 2, "", "0.00", 0},
                                         LeaveCase{"NumberKept", 1, true, 0, "1234", "1,234", 0},
                                         LeaveCase{"TelephoneSeoul", 3, false, 0, "0212345678", "02-1234-5678", 0},
                                         LeaveCase{"TelephoneShortStays", 3, false, 0, "12345", "12345", 0},
                                         LeaveCase{"Time", 4, false, 0, "1425", "14:25", 0},
                                         LeaveCase{"NoTimeOfDayWithMessage", 4, false, 0, "2500", "", 1},
                                         LeaveCase{"WrongTimeLengthSilently", 4, false, 0, "930", "", 0},
                                         LeaveCase{"TenDigitGroup", 5, false, 0, "0311234567", "031-123-4567", 0}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A context menu or another window taking the focus for a while must not tidy the entry half-typed.
TEST_F(DUTextWindow, AMenuOrAnotherWindowIsNoLeaving)
{
    box->setAcceptType(4);
    enter();
    // Two digits make the test sensitive: a real leaving would turn "14" into "14:00", as the end
    // of the test shows.
    type(QStringLiteral("14"));
    QSignalSpy lost(box, &DUText::LostFocus);
    QSignalSpy got(box, &DUText::GotFocus);
    for (const auto reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        // The events are sent straight to the entry with the reason under test, so the real focus
        // stays put and the control can judge by the reason alone.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(txtBox(), &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(txtBox(), &in);
    }
    EXPECT_EQ(QStringLiteral("14"), shown());
    EXPECT_EQ(0, lost.count());
    EXPECT_EQ(0, got.count());
    leave();
    EXPECT_EQ(QStringLiteral("14:00"), shown());
    EXPECT_EQ(1, lost.count());
}

// A window that opens passes the focus to its chosen field on activation, yet this first arrival
// must count as entering, unlike a return from another window. The focus is therefore requested
// before the window is shown.
TEST(DUTextFirstFocus, AWindowOpeningOnTheBoxEntersIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new DUText(&window);
    layout->addWidget(box);
    box->setText(QStringLiteral("abc"));
    QSignalSpy got(box, &DUText::GotFocus);
    box->setFocus();
    window.show();
    QApplication::setActiveWindow(&window);
    auto* entry = box->findChild<QLineEdit*>(QStringLiteral("txtBox"));
    ASSERT_TRUE(Readiness::until([&] { return entry->hasFocus(); }));
    EXPECT_EQ(1, got.count());
    // Writing "abc" had set the flag, and entering cleared it.
    EXPECT_FALSE(box->bChanged());
    EXPECT_EQ(QStringLiteral("abc"), entry->selectedText());
}

TEST_F(DUTextWindow, ByteLimitOnLeavingShowsTheLengthsAndCuts)
{
    box->setMaxLength(10);
    // Writing by code is not cut to the limit. The six syllables stay until the box is left, which
    // is when the message and the cut happen.
    box->setText(QStringLiteral("가나다라마바"));
    enter();
    QString seenByLostFocus;
    // The handler copies Text() at the moment LostFocus is raised, which shows that the cut comes
    // before the signal.
    QObject::connect(box, &DUText::LostFocus, box, [&] { seenByLostFocus = box->Text(); });
    leave();
    ASSERT_EQ(1, int(testMessages().records().size()));
    const auto message = testMessages().lastBox();
    EXPECT_EQ(kLengthMessage, message.text);
    EXPECT_EQ(QStringLiteral("입력길이 초과"), message.title);
    EXPECT_EQ(MsgIcon::Information, message.icon);
    EXPECT_EQ(QStringLiteral("가나다라마"), shown());
    EXPECT_EQ(QStringLiteral("가나다라마"), seenByLostFocus) << "the host reads the tidied text";
}

TEST_F(DUTextWindow, ByteLimitWhileTypingCutsAtKeyReleaseWithoutMessage)
{
    box->setMaxLength(5);
    enter();
    // The limit counts bytes, but the caret counts characters: "ab가" is 2 + 2 = 4 bytes and three
    // characters. The next syllable would pass the limit of 5 and is removed whole.
    type(QStringLiteral("ab가나"));
    EXPECT_EQ(QStringLiteral("ab가"), shown()) << "the second syllable would make 6 bytes";
    EXPECT_EQ(3, txtBox()->cursorPosition());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(DUTextWindow, NumberBoxGetsNoByteCheckOnLeaving)
{
    box->setAcceptType(1);
    box->setMaxLength(2);
    // Five digits exceed the MaxLength of 2, yet they survive, because the length check on leaving
    // does not apply to this kind.
    box->setText(QStringLiteral("12345"));
    enter();
    leave();
    EXPECT_EQ(QStringLiteral("12345"), shown());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(DUTextWindow, EnterAndDownGoOnUpGoesBack)
{
    enter();
    type(QStringLiteral("a"));
    QTest::keyClick(txtBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(QStringLiteral("a"), shown()) << "Enter inserts nothing";
    enter();
    QTest::keyClick(txtBox(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(after->hasFocus());
    enter();
    QTest::keyClick(txtBox(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(before->hasFocus());
}

TEST_F(DUTextWindow, WithoutAutoTabEnterStaysAndInsertsNothing)
{
    box->setAutoTab(false);
    enter();
    QTest::keyClick(txtBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(txtBox()->hasFocus());
    EXPECT_EQ(QString(), shown());
}

TEST_F(DUTextWindow, KeyPressHandlerSwallowingEnterKeepsTheFocus)
{
    // The handler receives the character code by reference, so setting it to 0 cancels the key
    // before the box acts on it. For Enter this also cancels the move to the next field.
    QObject::connect(box, &DUText::KeyPress, box, [](int& keyAscii) {
        if (keyAscii == 13)
            keyAscii = 0;
    });
    enter();
    QTest::keyClick(txtBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(txtBox()->hasFocus());
    EXPECT_EQ(0, beeps) << "a free-text box swallows the key quietly";

    // The focus never left the box, so the same handler and the same key are tried again with just
    // the kind changed.
    box->setAcceptType(1);
    QTest::keyClick(txtBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(txtBox()->hasFocus());
    EXPECT_EQ(1, beeps) << "in a number box the swallowed key counts as refused";
}

TEST_F(DUTextWindow, KeyPressHandlerChangesTheCharacter)
{
    QObject::connect(box, &DUText::KeyPress, box, [](int& keyAscii) {
        if (keyAscii == 'x')
            keyAscii = 'y';
    });
    enter();
    type(QStringLiteral("axb"));
    EXPECT_EQ(QStringLiteral("ayb"), shown());
}

TEST_F(DUTextWindow, EventsComeInTheHouseOrder)
{
    QStringList order;
    // Each handler logs the text shown at that moment, which places the signals around the
    // insertion: KeyDown and KeyPress still see the old text, and Change sees the new one. KeyDown
    // reports the key code, 65 for the A key, and KeyPress the character, 97 for "a".
    QObject::connect(box, &DUText::KeyDown, box, [&](int& keyCode, int&) {
        order << QStringLiteral("KeyDown %1 '%2'").arg(keyCode).arg(shown());
        // Code 40 is the Down key. Clearing it here is an attempt to stop the move, which the last
        // check shows to be too late.
        if (keyCode == 40)
            keyCode = 0;
    });
    QObject::connect(box, &DUText::KeyPress, box,
                     [&](int& k) { order << QStringLiteral("KeyPress %1 '%2'").arg(k).arg(shown()); });
    QObject::connect(box, &DUText::Change, box, [&] { order << QStringLiteral("Change '%1'").arg(shown()); });
    QObject::connect(box, &DUText::KeyUp, box, [&](int& keyCode, int&) { order << QStringLiteral("KeyUp %1").arg(keyCode); });
    enter();
    type(QStringLiteral("a"));
    EXPECT_EQ((QStringList{"KeyDown 65 ''", "KeyPress 97 ''", "Change 'a'", "KeyUp 65"}), order);
    QTest::keyClick(txtBox(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(after->hasFocus()) << "KeyDown comes after the box's own move, so it cannot stop it";
}

TEST_F(DUTextWindow, ChangedFlagFollowsEnteringAndTyping)
{
    // This box is a child of the window but lives on the stack. It is destroyed at the end of the
    // test, before the window, so the window does not try to delete it.
    DUText loaded(&window);
    loaded.ReadProperties(storeOf({{"bChanged", true}}));
    EXPECT_TRUE(loaded.bChanged()) << "a loaded box reports the stored flag until entered";
    // The flag is read-only from outside: the setter throws and leaves the value alone, and
    // writing through the property system returns false.
    EXPECT_THROW(loaded.setbChanged(false), AppError);
    EXPECT_TRUE(loaded.bChanged());
    EXPECT_FALSE(box->setProperty("bChanged", false));

    box->setText(QStringLiteral("x"));
    enter();
    // The flag means "changed since entering". Writing "x" beforehand does not count once the box
    // has been entered, and the next typed key sets it again.
    EXPECT_FALSE(box->bChanged());
    EXPECT_EQ(0, box->SelStart());
    EXPECT_EQ(QStringLiteral("x"), txtBox()->selectedText()) << "entering selects the whole text";
    type(QStringLiteral("y"));
    EXPECT_TRUE(box->bChanged());
    EXPECT_EQ(QStringLiteral("y"), shown());
}

TEST_F(DUTextWindow, WritingTextFormatsANumberBoxAndRaisesChangeOnce)
{
    box->setAcceptType(1);
    box->setShowSeparate(true);
    QSignalSpy changes(box, &DUText::Change);
    box->setText(QStringLiteral("1234567"));
    EXPECT_EQ(QStringLiteral("1,234,567"), shown());
    EXPECT_EQ(QStringLiteral("1234567"), box->Text());
    EXPECT_EQ(QStringLiteral("1234567"), ControlText(box)) << "the shell's text services read Text";
    EXPECT_EQ(1, changes.count());
    EXPECT_TRUE(box->bChanged());
    // The comparison is made on the formatted result, so a number written with its separators
    // equals the same number written without them.
    box->setText(QStringLiteral("1,234,567"));
    EXPECT_EQ(1, changes.count()) << "the same text is no change";

    box->setDecPlace(2);
    box->setText(QStringLiteral("1.239"));
    EXPECT_EQ(QStringLiteral("1.23"), shown()) << "surplus decimals are cut, not rounded";
    box->setText(QStringLiteral("1234.5"));
    EXPECT_EQ(QStringLiteral("1,234.50"), shown());
    EXPECT_EQ(QStringLiteral("1234.50"), box->Text());
}

TEST_F(DUTextWindow, QuietValueShowsTheNumberWithoutChange)
{
    makeNumberBox(2);
    QSignalSpy changes(box, &DUText::Change);
    // The value is cut to two decimals and grouped just as a normal write would do, 1234.567
    // becoming "1,234.56", but no signal is raised.
    box->setValueQuietly(QStringLiteral("1234.567"));
    EXPECT_EQ(QStringLiteral("1,234.56"), shown());
    EXPECT_EQ(QStringLiteral("1234.56"), box->Value());
    EXPECT_EQ(0, changes.count());
}

TEST_F(DUTextWindow, ShowSeparateRewritesAWholeNumber)
{
    box->setAcceptType(1);
    box->setText(QStringLiteral("1,234.56"));
    box->setShowSeparate(false);
    // Writing ShowSeparate rounds to a whole number, 1234.56 to 1235, whereas writing the text
    // cuts surplus decimals. The lost decimals do not return when separators are switched on
    // again.
    EXPECT_EQ(QStringLiteral("1235"), shown());
    box->setShowSeparate(true);
    EXPECT_EQ(QStringLiteral("1,235"), shown());
}

TEST_F(DUTextWindow, NegativeDecPlaceIsRefusedWithItsMessage)
{
    // The refusal shows a message and does not throw, so a caller carries on with DecPlace at 0.
    box->setDecPlace(-1);
    EXPECT_EQ(0, box->DecPlace());
    const auto message = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("음수는 설정할 수 없습니다."), message.text);
    EXPECT_EQ(MsgIcon::None, message.icon);
}

TEST_F(DUTextWindow, EnabledAndFocusColours)
{
    const auto background = [&] { return txtBox()->palette().color(QPalette::Base); };
    box->setEnabled(false);
    EXPECT_FALSE(box->Enabled());
    // The grey background belongs to the box's own Enabled setting, which also disables the inner
    // entry.
    EXPECT_EQ(QColor(0xE0, 0xE0, 0xE0), background());
    EXPECT_FALSE(txtBox()->isEnabled()) << "the entry takes no typing";
    box->setEnabled(true);
    EXPECT_TRUE(box->Enabled());
    EXPECT_EQ(QColor(Qt::white), background());

    // Colour numbers hold blue in the high byte and red in the low one, so 0xFFFFC0 is red C0,
    // green FF, blue FF.
    box->setBackColor(0xFFFFC0);
    window.setEnabled(false);
    EXPECT_TRUE(box->Enabled()) << "reading gives the value written";
    window.setEnabled(true);
    EXPECT_EQ(QColor(0xC0, 0xFF, 0xFF), background()) << "the window's state leaves the colours alone";

    // A grey background is set first so that the white after leaving can be told apart from a
    // restored colour.
    box->setBackColor(0xE0E0E0);
    box->setFocusEffect(true);
    enter();
    EXPECT_EQ(QColor(0xFF, 0xE0, 0xC0), background()) << "&HC0E0FF while focused";
    leave();
    EXPECT_EQ(QColor(Qt::white), background()) << "white after leaving, whatever it was before";
}

TEST_F(DUTextWindow, ContainerMembersForControlArrays)
{
    box->setIndex(0);
    box->setTag(QStringLiteral("1"));
    EXPECT_EQ(0, box->Index());
    EXPECT_EQ(QStringLiteral("1"), box->Tag());
    EXPECT_EQ(box, window.findChild<DUText*>(QStringLiteral("txtData_0")));
    box->setTabStop(false);
    EXPECT_FALSE(box->TabStop());
    // Tab is pressed from the field in front, because the question is whether the box is skipped
    // on the way, not how it is left.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab passes over a box without a tab stop";
}

TEST_F(DUTextWindow, FlatBoxShowsEdgeLinesThickerWhileFocused)
{
    EXPECT_TRUE(box->edgeLinesVisible()) << "the lines start shown, under the entry";
    // The lines depend on two settings together: border style 0 alone hides them, and appearance 0
    // is needed as well to bring them back.
    box->setBorderStyle(0);
    EXPECT_FALSE(box->edgeLinesVisible()) << "a box with the 3D look keeps them hidden";
    box->setAppearance(0);
    EXPECT_TRUE(box->edgeLinesVisible());
    box->setEdgeWidth(2);
    box->setEdgeFocus(true);
    box->setEdgeFocusColor(0x0000FF);
    EXPECT_EQ(2, txtBox()->x()) << "the entry sits inside the lines";
    enter();
    // With the focus effect on, the lines grow by one, from 2 to 3, and the entry moves inwards
    // with them. Leaving takes the width back to 2.
    EXPECT_EQ(3, box->currentEdgeWidth());
    EXPECT_EQ(3, txtBox()->x());
    leave();
    EXPECT_EQ(2, box->currentEdgeWidth());
}

TEST_F(DUTextWindow, PropertyWritesAreRecordedForTheDesigner)
{
    QStringList recorded;
    QObject::connect(box, &DUText::PropertyChanged, box, [&](const QString& name) { recorded << name; });
    // The rejected -1 is written on purpose: the record follows the write itself, not whether the
    // value was accepted.
    box->setDecPlace(-1);
    box->setText(QStringLiteral("a"));
    box->setSelStart(0);
    box->setMaxLength(5);
    EXPECT_EQ((QStringList{"DecPlace", "Text", "MaxLength"}), recorded) << "all but SelStart, refused values too";
}

TEST(DUTextSettings, LoadingANumberBoxAndWritingOnlyChangedSettings)
{
    DUText box;
    // No text is stored, yet a number box shows "0" after loading and aligns to the right.
    box.ReadProperties(storeOf({{"AcceptType", 1}, {"ShowSeparate", true}}));
    EXPECT_EQ(QStringLiteral("0"), box.findChild<QLineEdit*>(QStringLiteral("txtBox"))->text());
    EXPECT_TRUE(box.findChild<QLineEdit*>(QStringLiteral("txtBox"))->alignment() & Qt::AlignRight);
    EXPECT_FALSE(box.bChanged()) << "a missing bChanged reads as false even after the load's text writes";

    DUText stored;
    // The order of loading matters: 1234.7 is rounded to 1,235 although two decimals are stored as
    // well. A different reading order would change what saved boxes show.
    stored.ReadProperties(
        storeOf({{"AcceptType", 1}, {"Text", QStringLiteral("1234.7")}, {"DecPlace", 2}, {"ShowSeparate", true}}));
    EXPECT_EQ(QStringLiteral("1,235"), stored.findChild<QLineEdit*>(QStringLiteral("txtBox"))->text())
        << "the load formats a whole number before DecPlace is read";

    ControlPropertyStore written;
    box.WriteProperties(written);
    // The second argument is the fallback for a missing key. It differs from the expected value in
    // both reads, so these checks pass only if the keys were really written.
    EXPECT_EQ(QVariant(1), written.read(QStringLiteral("AcceptType"), 0));
    EXPECT_EQ(QVariant(QStringLiteral("0")), written.read(QStringLiteral("Text"), QString()));
    EXPECT_FALSE(written.contains(QStringLiteral("AutoTab")));
    EXPECT_FALSE(written.contains(QStringLiteral("MaxLength")));
    DUText fresh;
    ControlPropertyStore freshStore;
    fresh.WriteProperties(freshStore);
    EXPECT_EQ(QStringList(), freshStore.keys()) << "a new box differs from no default";
}

TEST(DUTextFormatTime, TheTimeRuleIsOpenToCallers)
{
    DUText box;
    // The rule works on a box without a window or focus. A lone hour is padded to "09:00", and
    // three digits give an empty string without a message.
    EXPECT_EQ(QStringLiteral("09:00"), box.FormatTime(QStringLiteral("9")));
    EXPECT_EQ(QString(), box.FormatTime(QStringLiteral("930")));
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
