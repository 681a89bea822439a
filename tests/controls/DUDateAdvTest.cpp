/*
 * Tests a masked date box with spin arrows and a calendar button, and an older box without arrows,
 * by real mouse, key and focus events inside a host window. Typed digits go into the mask
 * unchecked; the check runs on leaving or on pressing a button, and a refused entry gives a
 * recorded message and keeps the focus in the field. What the box then shows depends on whether it
 * may be empty and on what it held on entry. Calendar tests push a driver before the click, and it
 * operates the picker while that is open. The expected dates rest on a test clock whose today is
 * 2024-03-06.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include "DateControlTestSupport.h"
#include "controls/ControlPropertyStore.h"
#include "controls/DUDateAdv.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/FrmCalendar.h"
#include "controls/duDate.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"

namespace {

class DUDateAdvTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        // The base class must run first, because it creates the window that becomes the parent of
        // the box.
        HostWindowTest::SetUp();
        m_box = new DUDateAdv(m_window.get());
        m_box->setObjectName(QStringLiteral("mbDate"));
        showWith(m_box);
    }

    DateMaskEdit* field() const { return m_box->meDate(); }
    QString shown() const { return field()->shownText(); }
    QToolButton* arrow(const char* name) const
    {
        // The arrows are reached by object name through their holder "udMvDay", so renaming a part
        // in the control breaks these lookups.
        return m_box->findChild<QWidget*>(QStringLiteral("udMvDay"))->findChild<QToolButton*>(QLatin1String(name));
    }

    /// Types into the field with the caret at `position`, without the entering rule's help.
    void typeAt(int position, const QString& keys)
    {
        field()->setCursorPosition(position);
        QTest::keyClicks(field(), keys);
    }

    void expectInvalidDateMessage(int count = 1)
    {
        // The count covers all messages recorded since the last clear, not just new ones. A failed
        // ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_EQ(count, int(testMessages().records().size()));
        const ScriptedMessageService::Record box = testMessages().lastBox();
        EXPECT_EQ(DateText::InvalidDateMessage(), box.text);
        EXPECT_EQ(QStringLiteral("날짜입력 확인"), box.title);
        EXPECT_EQ(MsgIcon::Information, box.icon);
        EXPECT_EQ(MsgButtons::Ok, box.buttons);
    }

    DUDateAdv* m_box = nullptr;
};

// ---- Text ----

TEST_F(DUDateAdvTest, TextWriteShowsOnlyDatesAndReadGivesEmptyForTheMask)
{
    struct Case {
        const char* written;
        const char* shown;
        const char* read;
    };
    // 2023 is no leap year, so its 29 February empties the box. A time after the date is cut off,
    // and 2024/3/5 is padded to two-digit month and day.
    const Case cases[] = {
        {"2024-02-29", "2024-02-29", "2024-02-29"},
        {"2023-02-29", "____-__-__", ""},
        {"", "____-__-__", ""},
        {"2024-05-01 13:45:00", "2024-05-01", "2024-05-01"},
        {"2024/3/5", "2024-03-05", "2024-03-05"},
        {"아무 글", "____-__-__", ""},
    };
    for (const Case& c : cases) {
        // A known date is put in first, so an empty result shows that the write cleared the box
        // and did not merely leave it alone.
        m_box->setText(QStringLiteral("2000-01-01"));
        m_box->setText(QString::fromUtf8(c.written));
        EXPECT_EQ(QString::fromLatin1(c.shown), shown()) << c.written;
        EXPECT_EQ(QString::fromLatin1(c.read), m_box->Text()) << c.written;
    }
    EXPECT_TRUE(testMessages().records().empty()) << "a Text write never shows a message";
}

TEST_F(DUDateAdvTest, APartialEntryReadsAsShown)
{
    // With empty allowed, entering does not fill in today, and the six digits land in a blank
    // mask. They pass over the hyphen and give 2024-05 with the day still open.
    m_box->setAllowEmpty(true);
    focus(field());
    typeAt(0, QStringLiteral("202405"));
    EXPECT_EQ(QStringLiteral("2024-05-__"), m_box->Text());
}

TEST_F(DUDateAdvTest, ChangeIsRaisedByEverySetting)
{
    // Three settings give three signals: the text write, ToDay and one click on the arrow.
    QSignalSpy changes(m_box, &DUDateAdv::Change);
    m_box->setText(QStringLiteral("2024-05-01"));
    m_box->ToDay();
    EXPECT_EQ(today(), m_box->Text());
    QTest::mouseClick(arrow("Up"), Qt::LeftButton);
    EXPECT_EQ(3, changes.count());
}

TEST_F(DUDateAdvTest, QuietValueShowsTheDateWithoutChange)
{
    QSignalSpy changes(m_box, &DUDateAdv::Change);
    m_box->setValueQuietly(QStringLiteral("2024-05-01 13:45:00"));
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Value());
    m_box->setValueQuietly(QStringLiteral("2023-02-29"));
    EXPECT_EQ(QString(), m_box->Value()) << "a text that is no date empties the box, as a Text write does";
    EXPECT_EQ(0, changes.count());
    m_box->setText(QStringLiteral("2024-05-02"));
    EXPECT_EQ(1, changes.count()) << "a plain write still raises Change";
}

// ---- entering and leaving ----

TEST_F(DUDateAdvTest, EnteringAnEmptyBoxShowsTodayUnlessEmptyIsAllowed)
{
    focus(field());
    EXPECT_EQ(today(), m_box->Text());

    // The box is emptied while it has the focus. As empty is allowed from the next line on, it can
    // then be left without a message and entered again without today appearing.
    m_box->setText(QString());
    m_box->setAllowEmpty(true);
    focus(m_after);
    focus(field());
    EXPECT_EQ(QString(), m_box->Text());
    EXPECT_TRUE(testMessages().records().empty());
}

// A refused entry is taken back: the box shows the date it held before it was entered, never today's,
// and may then be left as it is.
TEST_F(DUDateAdvTest, LeavingWithAnImpossibleDateShowsTheMessageAndTheDateItHeldComesBack)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    focus(field());
    // Position 5 is the first digit of the month, so "13" overwrites "05" and the mask holds a
    // month that does not exist.
    typeAt(5, QStringLiteral("13"));
    ASSERT_EQ(QStringLiteral("2024-13-01"), shown());

    QTest::keyClick(field(), Qt::Key_Tab);
    settle();
    expectInvalidDateMessage();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text());

    // The date that came back is valid, so a second Tab leaves the box, and the message count
    // stays at 1.
    QTest::keyClick(field(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(1, int(testMessages().records().size()));
    EXPECT_FALSE(field()->hasFocus());
}

// Typing into the middle of an empty box that a window gave the focus to (no entering rule ran): the
// refused entry leaves the box empty, and empty it may be left.
TEST_F(DUDateAdvTest, ARefusedEntryIntoAnEmptyBoxLeavesItEmpty)
{
    field()->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_EQ(DateText::kEmptyMask, shown());
    // A single digit at position 5 gives a partial entry, neither empty nor a date.
    typeAt(5, QStringLiteral("3"));
    ASSERT_EQ(QStringLiteral("____-3_-__"), shown());
    m_after->setFocus(Qt::MouseFocusReason);
    expectInvalidDateMessage();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(QString(), m_box->Text());

    // AllowEmpty is still off, so emptiness alone does not explain why this leave passes;
    // LeavingAnEmptiedBox shows one being refused. Here the box holds what it held on entry and
    // nothing was typed since.
    m_after->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(1, int(testMessages().records().size()));
    EXPECT_TRUE(m_after->hasFocus());
    EXPECT_EQ(QString(), m_box->Text());
}

TEST_F(DUDateAdvTest, WithEmptyAllowedAWrongEntryStaysForTheUserToCorrect)
{
    // AllowEmpty also decides what happens after a refusal: when it is on, the wrong text is not
    // replaced by the earlier date. The message and the returning focus are the same in both
    // modes.
    m_box->setAllowEmpty(true);
    m_box->setText(QStringLiteral("2024-05-01"));
    focus(field());
    typeAt(5, QStringLiteral("13"));
    m_after->setFocus(Qt::MouseFocusReason);
    expectInvalidDateMessage();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-13-01"), m_box->Text());
}

TEST_F(DUDateAdvTest, LeavingAnEmptiedBox)
{
    // Empty allowed: no message, the box reads "".
    m_box->setAllowEmpty(true);
    focus(field());
    focus(m_after);
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QString(), m_box->Text());

    // Empty not allowed: all digits erased, the message, then the date the box held.
    m_box->setAllowEmpty(false);
    m_box->setText(QStringLiteral("2024-05-01"));
    focus(field());
    // Deleting everything leaves the bare mask and not an empty string, hence the comparison with
    // kEmptyMask. Text() would read "" for it.
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Delete);
    ASSERT_EQ(DateText::kEmptyMask, shown());
    m_after->setFocus(Qt::MouseFocusReason);
    expectInvalidDateMessage();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text());
}

TEST_F(DUDateAdvTest, ClickingIntoAnotherEmptyDateBoxGivesOneMessageOnly)
{
    auto* second = new DUDateAdv(m_window.get());
    m_layout->addWidget(second);
    // A hidden widget cannot take the focus, so the test waits for the new box to appear in the
    // layout.
    ASSERT_TRUE(Readiness::until([second] { return second->meDate()->isVisible(); }));
    m_box->setText(QStringLiteral("2024-05-01"));
    focus(field());
    typeAt(5, QStringLiteral("13"));

    // The second box loses a focus it never really had: it must not check its empty entry.
    second->meDate()->setFocus(Qt::MouseFocusReason);
    // The second box is empty and does not allow it, so a check on its side would add a second
    // record. It must not fill in today either, as its empty Text below shows.
    expectInvalidDateMessage(1);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text());
    EXPECT_EQ(QString(), second->Text());
}

TEST_F(DUDateAdvTest, FocusEventsOfTheWholeControl)
{
    // The two signals speak for the control as a whole: one entry and one leave give one of each.
    QSignalSpy got(m_box, &DUDateAdv::GotFocus);
    QSignalSpy lost(m_box, &DUDateAdv::LostFocus);
    focus(field());
    focus(m_after);
    EXPECT_EQ(1, got.count());
    EXPECT_EQ(1, lost.count());

    // A refused leave is no loss of focus.
    focus(field());
    // The digits overwrite the date shown on entry. February 2024 has 29 days, so the leave is
    // refused, and the count of lost stays at 1.
    typeAt(0, QStringLiteral("2024-02-30"));
    m_after->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(1, lost.count());
}

TEST_F(DUDateAdvTest, FocusEffectColoursTheFieldWhileFocused)
{
    m_box->setBackColor(0x00FFFF);  // yellow, whatever it is the field turns white after leaving
    m_box->setFocusEffect(true);
    focus(field());
    EXPECT_EQ(colorFromBgr(0xC0E0FF), field()->palette().color(QPalette::Base));
    focus(m_after);
    EXPECT_EQ(QColor(Qt::white), field()->palette().color(QPalette::Base));
}

TEST_F(DUDateAdvTest, BackColorReadsSystemColoursAsTheTextBoxDoes)
{
    const QPalette palette = QApplication::palette();
    // The test would prove nothing if both palette colours were equal, so that is ruled out first.
    ASSERT_NE(palette.color(QPalette::Highlight), palette.color(QPalette::Base));
    // The high bit marks the number as a system colour index rather than a fixed colour: 0x0D is
    // looked up as the highlight colour and 0x05 as the window colour.
    m_box->setBackColor(0x8000000D);  // the system's selection background
    EXPECT_EQ(palette.color(QPalette::Highlight), field()->palette().color(QPalette::Base));
    m_box->setBackColor(0x80000005);  // the window background, the default
    EXPECT_EQ(palette.color(QPalette::Base), field()->palette().color(QPalette::Base));
    m_box->setBackColor(0x0000FF);  // a fixed colour, &H00BBGGRR
    EXPECT_EQ(QColor(255, 0, 0), field()->palette().color(QPalette::Base));
}

TEST(DateBoxFormsTest, AnotherMdiChildTakingTheFocusIsNoLeaving)
{
    // The area owns its subwindows and these own the widgets put into them, so the plain pointers
    // below need no delete.
    QMdiArea area;
    auto* first = new QWidget;
    auto* box = new DUDateAdv(first);
    auto* second = new QLineEdit;
    area.addSubWindow(first);
    area.addSubWindow(second);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(Readiness::active(&area));
    box->meDate()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Readiness::until([box] { return box->meDate()->hasFocus(); }));
    // The text goes straight into the field. A write through the box's setText would empty an
    // impossible date, and there would be no wrong entry to test with.
    box->meDate()->setText(QStringLiteral("2024-02-30"));

    // A click into the other child: the focus moves straight to its control.
    second->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(second->hasFocus());
    // No message and an untouched entry: the leaving check did not run, because the focus went to
    // another MDI child and not to a control of the same form.
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QStringLiteral("2024-02-30"), box->Text());
}

// ---- spin arrows ----

TEST_F(DUDateAdvTest, SpinFollowsTheCalendar)
{
    struct Case {
        const char* start;
        const char* arrowName;
        const char* expected;
    };
    // From an empty box both arrows give today itself, not the day after or before. The other rows
    // cross month and year ends and 29 February, where plain counting on the day digits would go
    // wrong.
    const Case cases[] = {
        {"2024-12-31", "Up", "2025-01-01"},
        {"2024-03-01", "Down", "2024-02-29"},
        {"2023-03-01", "Down", "2023-02-28"},
        {"2024-02-28", "Up", "2024-02-29"},
        {"2024-02-29", "Up", "2024-03-01"},
        {"2024-01-01", "Down", "2023-12-31"},
        {"", "Up", "2024-03-06"},
        {"", "Down", "2024-03-06"},
        // The last date a field can hold stays as it is.
        {"9999-12-31", "Up", "9999-12-31"},
    };
    for (const Case& c : cases) {
        m_box->setText(QString::fromLatin1(c.start));
        QTest::mouseClick(arrow(c.arrowName), Qt::LeftButton);
        EXPECT_EQ(QString::fromLatin1(c.expected), m_box->Text()) << c.start << " " << c.arrowName;
    }
}

TEST_F(DUDateAdvTest, SpinOnAPartialEntryChangesNothing)
{
    m_box->setAllowEmpty(true);
    focus(field());
    typeAt(0, QStringLiteral("202405"));
    m_after->setFocus(Qt::MouseFocusReason);  // a partial entry fails the check: message, focus back
    // The message of the refused leave is dropped, so the helper below can count from zero again.
    testMessages().clear();
    // Attached after the typing, this spy sees just what the arrow and MoveDay do.
    QSignalSpy changes(m_box, &DUDateAdv::Change);

    // The field has the focus: the check runs first, and the arrow does not act.
    QTest::mouseClick(arrow("Up"), Qt::LeftButton);
    expectInvalidDateMessage();
    EXPECT_EQ(QStringLiteral("2024-05-__"), m_box->Text());
    EXPECT_TRUE(field()->hasFocus());

    // Without the focus the step itself leaves a partial entry alone.
    m_box->parts()->MoveDay(1);
    // MoveDay was called directly, past the button and its check, and still refuses to step from a
    // text that is no date.
    EXPECT_EQ(QStringLiteral("2024-05-__"), m_box->Text());
    EXPECT_EQ(0, changes.count());
}

// ---- keys ----

TEST_F(DUDateAdvTest, AutoTabKeysMoveTheFocus)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    // All three keys move forward to the next control. The unchanged text shows that they are not
    // handed on to the editor as well.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}) {
        focus(field());
        QTest::keyClick(field(), key);
        settle();
        EXPECT_TRUE(m_after->hasFocus()) << key;
        EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text()) << "the key does not reach the text part";
    }
    focus(field());
    QTest::keyClick(field(), Qt::Key_Up);
    settle();
    EXPECT_TRUE(m_before->hasFocus());
}

TEST_F(DUDateAdvTest, KeysStayInTheBoxWithoutAutoTabOrWhenTheHostSwallowsThem)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    m_box->setAutoTab(false);
    focus(field());
    // Without AutoTab the same keys have no effect on the focus.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}) {
        QTest::keyClick(field(), key);
        settle();
        EXPECT_TRUE(field()->hasFocus()) << key;
    }

    m_box->setAutoTab(true);
    // The handler zeroes Down (40), Delete (46) and Return (13). Down then does not move the focus
    // even though AutoTab is on again.
    QObject::connect(m_box, &DUDateAdv::KeyDown, m_box, [](int& keyCode, int&) {
        if (keyCode == 40 || keyCode == 46 || keyCode == 13)
            keyCode = 0;
    });
    QTest::keyClick(field(), Qt::Key_Down);
    settle();
    EXPECT_TRUE(field()->hasFocus());
    // The caret is put before the first digit, where a Delete that reached the text part would
    // blank the "2".
    field()->setCursorPosition(0);
    QTest::keyClick(field(), Qt::Key_Delete);
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text()) << "the text part does not act on a zeroed key";
    // Enter moves on its character (KeyPress), which a KeyDown handler does not stop.
    QTest::keyClick(field(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(m_after->hasFocus());
}

TEST_F(DUDateAdvTest, HostKeyEventsCarryTheKeyCodesWindowsTestFor)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    // With AutoTab off, Down and Return leave the focus where it is, so all three keys are
    // reported by the same field.
    m_box->setAutoTab(false);
    // downs takes the key code and the shift state in turn, so each press adds two entries; the
    // other lists add one.
    QList<int> downs;
    QList<int> presses;
    QList<int> ups;
    QObject::connect(m_box, &DUDateAdv::KeyDown, m_box, [&](int& code, int& shift) { downs << code << shift; });
    QObject::connect(m_box, &DUDateAdv::KeyPress, m_box, [&](int& ascii) { presses << ascii; });
    QObject::connect(m_box, &DUDateAdv::KeyUp, m_box, [&](int& code, int&) { ups << code; });
    focus(field());
    // Down with Shift sends Shift press, Down press, Down release, Shift release. This gives 16
    // and 40, each with state 1, among the presses, and 40 before 16 among the releases.
    QTest::keyClick(field(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClick(field(), Qt::Key_5);
    // The Shift key itself is a key too (16), pressed before Down and released after it.
    EXPECT_EQ(QList<int>({16, 1, 40, 1, 13, 0, 53, 0}), downs);
    // Shift and Down produce no character, so KeyPress reports just Return as 13 and the digit as
    // '5'.
    EXPECT_EQ(QList<int>({13, '5'}), presses);
    EXPECT_EQ(QList<int>({40, 16, 13, 53}), ups);
}

// Digits typed right after the box was entered rewrite the date the box shows, from its first digit,
// whenever the box itself has just written that date.
TEST_F(DUDateAdvTest, DigitsTypedRightAfterEnteringRewriteTheShownDate)
{
    // Tab into the empty box: today appears.
    focus(m_before);
    // A real Tab key is used, so the entering rule runs and leaves the caret where the following
    // digits have to start.
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_TRUE(field()->hasFocus());
    ASSERT_EQ(today(), m_box->Text());
    QTest::keyClicks(field(), QStringLiteral("20240515"));
    EXPECT_EQ(QStringLiteral("2024-05-15"), m_box->Text());

    // After the invalid-date message the box shows what it held when it was entered (empty).
    typeAt(5, QStringLiteral("13"));
    // The entry is now 2024-13-15, with "13" typed over the month, and is refused.
    QTest::keyClick(field(), Qt::Key_Tab);
    settle();
    expectInvalidDateMessage();
    // The box goes back to empty and today is not filled in a second time, although empty is not
    // allowed. What counts is the content before the entering rule wrote today.
    ASSERT_EQ(QString(), m_box->Text());
    QTest::keyClicks(field(), QStringLiteral("20240515"));
    EXPECT_EQ(QStringLiteral("2024-05-15"), m_box->Text());

    // A date written by the program while the box has the focus (the spin arrows) alike.
    QTest::mouseClick(arrow("Up"), Qt::LeftButton);
    ASSERT_EQ(QStringLiteral("2024-05-16"), m_box->Text());
    // The arrow wrote 2024-05-16, and eight digits replace it completely. A caret left in the
    // middle would mix old and new digits.
    QTest::keyClicks(field(), QStringLiteral("20231231"));
    EXPECT_EQ(QStringLiteral("2023-12-31"), m_box->Text());
}

TEST_F(DUDateAdvTest, ADigitOverwritesTheCharacterAtTheCaret)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    focus(field());
    // One character is replaced and nothing shifts: the "2" becomes "1" and the rest stays.
    typeAt(0, QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("1024-05-01"), m_box->Text());

    m_box->setText(QStringLiteral("2024-03-05"));
    // "1" over the "0" of "03" makes month 13. The mask takes it, since it looks at digits and not
    // at dates; the date check comes with leaving.
    typeAt(5, QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("2024-13-05"), m_box->Text());

    // A letter never reaches the mask; a host KeyPress handler may swallow a digit or change it.
    m_box->setText(QStringLiteral("2024-03-05"));
    typeAt(0, QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("2024-03-05"), m_box->Text());
    // A handler works on the character before the field does: 0 drops it, another code replaces
    // it. For "97" the 9 is dropped and the caret stays at 0, then the 7 arrives as 3 and turns
    // 2024 into 3024.
    QObject::connect(m_box, &DUDateAdv::KeyPress, m_box, [](int& keyAscii) {
        if (keyAscii == '9')
            keyAscii = 0;
        else if (keyAscii == '7')
            keyAscii = '3';
    });
    typeAt(0, QStringLiteral("97"));
    EXPECT_EQ(QStringLiteral("3024-03-05"), m_box->Text());
}

// ---- calendar button ----

/// Picks `day` of the shown month in the calendar picker by a mouse click on its cell.
void clickDay(QDialog& dialog, int day)
{
    // The table inside QCalendarWidget has no public accessor, so it is found by the object name
    // that Qt gives it.
    auto* view = dialog.findChild<QCalendarWidget*>(QStringLiteral("MonthView1"))
                     ->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(nullptr, view);
    const QAbstractItemModel* model = view->model();
    // Row 0 holds the weekday names, so the search starts at 1. The first cell with the number
    // wins. That suits a day like 10, whose double in the next month comes later; the last days of
    // the previous month would stand before the same numbers of the shown one.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toInt() == day) {
                // visualRect gives viewport coordinates, so the click goes to the viewport and not
                // to the view.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return;
            }
        }
    }
    ADD_FAILURE() << "no cell for day " << day;
}

TEST_F(DUDateAdvTest, CalendarChoiceRaisesDateClickOnlyWhenTheDateChanged)
{
    m_box->setText(QStringLiteral("2024-05-01"));
    QSignalSpy clicks(m_box, &DUDateAdv::DateClick);
    auto* button = m_box->findChild<QToolButton*>(QStringLiteral("cmdCaln"));
    // The expected corner is worked out before the picker opens: the left edge of the field, and
    // its top plus the height of the button.
    const QPoint expectedPlace = field()->mapToGlobal(QPoint(0, 0)) + QPoint(0, button->height());

    // The driver has to be pushed before the click, because the picker opens and closes within it.
    // Escape leaves date and signal count untouched.
    DialogService::pushDriver([&](QDialog& d) {
        EXPECT_EQ(expectedPlace, d.pos()) << "the picker opens just under the text part";
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_box->Text());
    EXPECT_EQ(0, clicks.count());
    EXPECT_TRUE(Readiness::until([this] { return field()->hasFocus(); })) << "the focus returns to the field";

    DialogService::pushDriver([](QDialog& d) { clickDay(d, 10); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-05-10"), m_box->Text());
    EXPECT_EQ(1, clicks.count());

    // The box already shows the 10th, so the picker closes with a choice that changes nothing, and
    // the count stays at 1.
    DialogService::pushDriver([](QDialog& d) { clickDay(d, 10); });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(1, clicks.count()) << "choosing the day already shown raises nothing";
}

TEST_F(DUDateAdvTest, CalendarEscapeFromAnEmptyBoxThenTheEnteringRule)
{
    QSignalSpy clicks(m_box, &DUDateAdv::DateClick);
    DialogService::pushDriver([](QDialog& d) {
        // An empty box has no date to show, so the picker starts at today.
        EXPECT_EQ(Clock::today(), d.findChild<QCalendarWidget*>()->selectedDate());
        d.reject();
    });
    QTest::mouseClick(m_box->findChild<QToolButton*>(QStringLiteral("cmdCaln")), Qt::LeftButton);
    EXPECT_EQ(0, clicks.count());
    // Cancelling chose nothing. Today appears because the focus comes back to the empty field and
    // the entering rule fills it, which raises no DateClick.
    EXPECT_EQ(today(), m_box->Text());
}

TEST_F(DUDateAdvTest, CalendarButtonRefusesToOpenOverAWrongEntry)
{
    focus(field());
    typeAt(0, QStringLiteral("2023-02-29"));
    // No driver is pushed here, since the picker must not open. Unlike a leave to another control,
    // this refusal does not bring back the earlier content.
    QTest::mouseClick(m_box->findChild<QToolButton*>(QStringLiteral("cmdCaln")), Qt::LeftButton);
    expectInvalidDateMessage();
    EXPECT_EQ(QStringLiteral("2023-02-29"), m_box->Text()) << "the entry is left as typed";
    EXPECT_TRUE(field()->hasFocus());
}

// ---- properties ----

TEST_F(DUDateAdvTest, EnabledCoversAllParts)
{
    QSignalSpy recorded(m_box, &DUDateAdv::PropertyChanged);
    m_box->setEnabled(false);
    EXPECT_FALSE(m_box->Enabled());
    EXPECT_FALSE(arrow("Up")->isEnabled());
    EXPECT_FALSE(m_box->findChild<QToolButton*>(QStringLiteral("cmdCaln"))->isEnabled());
    // The test asks for at least one signal and looks at the last, whose first argument is the
    // name of the property.
    ASSERT_GE(recorded.count(), 1);
    EXPECT_EQ(QStringLiteral("Enabled"), recorded.last().at(0).toString());
}

TEST_F(DUDateAdvTest, StoredKeysKeepOnlyWhatDiffersFromTheDefaults)
{
    ControlPropertyStore store;
    // An untouched box writes no key at all; a failure prints the keys that were written by
    // mistake.
    m_box->WriteProperties(store);
    EXPECT_TRUE(store.keys().isEmpty()) << store.keys().join(QLatin1Char(',')).toStdString();

    m_box->setAllowEmpty(true);
    m_box->setAutoTab(false);
    m_box->setText(QStringLiteral("2024-05-01"));
    m_box->WriteProperties(store);
    EXPECT_EQ(QStringList({QStringLiteral("AllowEmpty"), QStringLiteral("AutoTab"), QStringLiteral("Text")}), store.keys());

    // A stored text is taken without a check; a missing key reads as its default.
    ControlPropertyStore loaded;
    // The third argument is the default of this key, the bare mask, so the text differs from it
    // and is kept. A setText with this date would have emptied the box.
    loaded.write(QStringLiteral("Text"), QStringLiteral("2024-13-01"), DateText::kEmptyMask);
    DUDateAdv other;
    // AllowEmpty is set to true beforehand, so reading false afterwards proves that the missing
    // key reset it and that it was not just untouched.
    other.setAllowEmpty(true);
    other.ReadProperties(loaded);
    EXPECT_EQ(QStringLiteral("2024-13-01"), other.Text());
    EXPECT_FALSE(other.AllowEmpty());
    EXPECT_TRUE(other.AutoTab());
}

// ---- the older date box ----

class DuDateTest : public HostWindowTest {
protected:
    // The same host window as above, now with the older box, so m_before, m_after and the focus
    // helpers work alike.
    void SetUp() override
    {
        HostWindowTest::SetUp();
        m_box = new duDate(m_window.get());
        showWith(m_box);
    }
    duDate* m_box = nullptr;
};

TEST_F(DuDateTest, DigitsTypedAfterTheMessageRewriteTheTakenBackEntry)
{
    focus(m_box->meDate());
    // Entering has filled in today, so "13" typed at the month gives 2024-13-06, which the leave
    // refuses.
    m_box->meDate()->setCursorPosition(5);
    QTest::keyClicks(m_box->meDate(), QStringLiteral("13"));
    m_after->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(1, int(testMessages().records().size()));
    ASSERT_TRUE(m_box->meDate()->hasFocus());
    // Taken back means empty here, as the box was empty before it was entered.
    ASSERT_EQ(QString(), m_box->Text());
    QTest::keyClicks(m_box->meDate(), QStringLiteral("20240515"));
    EXPECT_EQ(QStringLiteral("2024-05-15"), m_box->Text());
}

TEST_F(DuDateTest, HasNoArrowsAndChecksOnlyOnLeaving)
{
    // findChild gives null when no child has the name, so this shows that the box has no arrow
    // part.
    EXPECT_EQ(nullptr, m_box->findChild<QWidget*>(QStringLiteral("udMvDay")));
    focus(m_box->meDate());
    m_box->meDate()->setCursorPosition(5);
    QTest::keyClicks(m_box->meDate(), QStringLiteral("13"));

    // The calendar button: the leaving rule first (message, the entry taken back), then the calendar
    // opens (at today for the empty box).
    DialogService::pushDriver([](QDialog& d) {
        EXPECT_EQ(QDate(2024, 3, 6), d.findChild<QCalendarWidget*>()->selectedDate());
        d.reject();
    });
    // Unlike the box with arrows, this one does open its calendar over a wrong entry: the click
    // first counts as leaving, which takes the entry back.
    QTest::mouseClick(m_box->findChild<QToolButton*>(QStringLiteral("cmdCaln")), Qt::LeftButton);
    ASSERT_EQ(1, int(testMessages().records().size()));
    // After the picker is rejected the field gets the focus again, and the entering rule writes
    // today into the empty box.
    EXPECT_EQ(today(), m_box->Text());
}

}  // namespace
