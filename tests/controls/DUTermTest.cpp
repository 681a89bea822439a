/*
 * Checks a period box made of a from-date and a to-date: how it holds both dates, passes the
 * focus, stores them and opens its picker. The fixture shows one box in a window that also has a
 * field before and after it, so tests send keys or clicks and read Text1(), Text2() or the focus.
 * Literal dates rest on the test clock standing at 2024-03-06 unless a test moves it with
 * Clock::setNow(). A dialog's driver must be pushed before the click that opens it, because the
 * lines after the click already read the outcome.
 */
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include "DateControlTestSupport.h"
#include "controls/ControlPropertyStore.h"
#include "controls/DUTerm.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/EasyDateRules.h"
#include "controls/FrmEasyDate.h"
#include "ui/DialogService.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/StampedKeys.h"

namespace {

class DUTermTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because m_window is used as the parent on the next
        // line.
        HostWindowTest::SetUp();
        m_term = new DUTerm(m_window.get());
        m_term->setObjectName(QStringLiteral("mbTerm"));
        showWith(m_term);
    }

    // Index 0 is the from-date and index 1 the to-date, matching Text1() and Text2(). The parts
    // are fetched from the control at each call, so key events go to the real entry and not to the
    // outer box.
    DateMaskEdit* from() const { return m_term->meDate(0); }
    DateMaskEdit* to() const { return m_term->meDate(1); }

    DUTerm* m_term = nullptr;
};

TEST_F(DUTermTest, StartsWithTodayInBothParts)
{
    EXPECT_EQ(today(), m_term->Text1());
    EXPECT_EQ(today(), m_term->Text2());
}

TEST_F(DUTermTest, TodayThisMonthAndThisYear)
{
    // The control was built under the earlier clock, so a result of 17 May proves that these
    // methods read the clock when called. The from-date moves to the day, the first of the month
    // or the first of the year, while the to-date stays at the current day and not at the end of
    // the month or year.
    Clock::setNow(QDateTime(QDate(2024, 5, 17), QTime(8, 0)));
    m_term->setText1(QString());
    m_term->ToDay();
    EXPECT_EQ(QStringLiteral("2024-05-17"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-05-17"), m_term->Text2());
    m_term->ThisMonth();
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-05-17"), m_term->Text2());
    m_term->ThisYear();
    EXPECT_EQ(QStringLiteral("2024-01-01"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-05-17"), m_term->Text2());
}

TEST_F(DUTermTest, QuietValueHoldsThePeriodWithoutChange)
{
    // The spy is attached before the first write and read once after the loop, so a Change from
    // any of the rows would fail the test.
    QSignalSpy changes(m_term, &DUTerm::Change);
    struct Case {
        const char* value;
        const char* from;
        const char* to;
        const char* read;
    };
    // Each row gives the value written, the two dates expected and the value read back. A single
    // date fills both parts, and a missing side stays empty. A side that is no date, such as 30
    // February or "x", also becomes empty, so the last row reads back as a bare "~".
    const Case cases[] = {
        {"2024-05-01~2024-05-31", "2024-05-01", "2024-05-31", "2024-05-01~2024-05-31"},
        {"2024-05-01", "2024-05-01", "2024-05-01", "2024-05-01~2024-05-01"},
        {"~2024-05-31", "", "2024-05-31", "~2024-05-31"},
        {"2024-02-30~x", "", "", "~"},
    };
    for (const Case& c : cases) {
        m_term->setValueQuietly(QString::fromLatin1(c.value));
        EXPECT_EQ(QString::fromLatin1(c.from), m_term->Text1()) << c.value;
        EXPECT_EQ(QString::fromLatin1(c.to), m_term->Text2()) << c.value;
        EXPECT_EQ(QString::fromLatin1(c.read), m_term->Value()) << c.value;
    }
    EXPECT_EQ(0, changes.count());
}

TEST_F(DUTermTest, FocusEventsAreTheWholeControls)
{
    QSignalSpy got(m_term, &DUTerm::GotFocus);
    QSignalSpy lost(m_term, &DUTerm::LostFocus);
    focus(from());
    focus(to());  // a move between the two parts stays inside the control
    EXPECT_EQ(1, got.count());
    EXPECT_EQ(0, lost.count());
    // Going to a field outside the control is what raises LostFocus. Coming back through the
    // to-date then counts as a second GotFocus, so entering is not tied to the from-date.
    focus(m_after);
    EXPECT_EQ(1, lost.count());
    focus(to());
    EXPECT_EQ(2, got.count());
}

TEST_F(DUTermTest, AFromDateAfterTheToDateIsAccepted)
{
    m_term->setText1(QStringLiteral("2024-06-01"));
    m_term->setText2(QStringLiteral("2024-05-01"));
    // Both parts are left by Tab, so each gets its chance to object. The reversed order passes
    // without a message, and neither date is swapped or changed.
    focus(from());
    QTest::keyClick(from(), Qt::Key_Tab);
    QTest::keyClick(to(), Qt::Key_Tab);
    EXPECT_TRUE(m_after->hasFocus());
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QStringLiteral("2024-06-01"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_term->Text2());
}

TEST_F(DUTermTest, AutoTabRunsFromDateToDateAndOut)
{
    // The path walked is from-date, Enter to the to-date, Up back, Down forward again, Enter out
    // to the field behind, and at last Up from the from-date to the field in front. Focus is read
    // only after settle() has followed the key.
    focus(from());
    QTest::keyClick(from(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(to()->hasFocus());
    QTest::keyClick(to(), Qt::Key_Up);
    settle();
    EXPECT_TRUE(from()->hasFocus());
    QTest::keyClick(from(), Qt::Key_Down);
    settle();
    QTest::keyClick(to(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(m_after->hasFocus());
    focus(from());
    QTest::keyClick(from(), Qt::Key_Up);
    settle();
    EXPECT_TRUE(m_before->hasFocus());
}

TEST_F(DUTermTest, TabbingFromAnImpossibleFromDateKeepsTheEntryAndTheFocus)
{
    focus(from());
    // Position 5 lies just behind "2024-". The four digits overwrite "03-06" and step over the
    // dash, which gives 2024-02-30 with the year untouched.
    from()->setCursorPosition(5);
    QTest::keyClicks(from(), QStringLiteral("0230"));
    ASSERT_EQ(QStringLiteral("2024-02-30"), from()->shownText());
    QTest::keyClick(from(), Qt::Key_Tab);
    ASSERT_EQ(1, int(testMessages().records().size()));
    EXPECT_EQ(DateText::InvalidDateMessage(), testMessages().lastBox().text);
    EXPECT_TRUE(from()->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-02-30"), m_term->Text1()) << "the move is cancelled, the entry stays";
    EXPECT_EQ(today(), m_term->Text2());

    // Leaving the period box altogether is a leaving: today replaces the entry.
    m_after->setFocus(Qt::MouseFocusReason);
    // The count is 2 because leaving shows the message a second time. Unlike the cancelled Tab,
    // this move does not keep the impossible entry.
    EXPECT_EQ(2, int(testMessages().records().size()));
    EXPECT_EQ(today(), m_term->Text1());
}

TEST_F(DUTermTest, DigitsTypedRightAfterTabbingIntoAnEmptyPartRewriteToday)
{
    m_term->setText2(QString());
    focus(from());
    QTest::keyClick(from(), Qt::Key_Tab);
    ASSERT_TRUE(to()->hasFocus());
    // Receiving the focus has already filled the empty part with today. The eight digits must then
    // replace that date from its first position, so a caret left elsewhere would spoil the result.
    ASSERT_EQ(today(), m_term->Text2());
    QTest::keyClicks(to(), QStringLiteral("20240515"));
    EXPECT_EQ(QStringLiteral("2024-05-15"), m_term->Text2());

    // The from-date after the picker: the focus comes back to it, and typing rewrites it.
    DialogService::pushDriver([](QDialog& d) { d.reject(); });
    QTest::mouseClick(m_term->cmdAdvn(), Qt::LeftButton);
    // The focus is waited for here, since it need not be back on the from-date at the moment the
    // click returns.
    ASSERT_TRUE(Readiness::until([this] { return from()->hasFocus(); }));
    QTest::keyClicks(from(), QStringLiteral("20240501"));
    EXPECT_EQ(QStringLiteral("2024-05-01"), m_term->Text1());
}

TEST_F(DUTermTest, SpinOnTheToDateChangesOnlyTheToDate)
{
    // The two spin controls differ by their suffix, and _1 belongs to the to-date. One click on
    // its Up button moves 2024-03-06 to 2024-03-07.
    auto* up = m_term->findChild<QWidget*>(QStringLiteral("udMvDay_1"))->findChild<QToolButton*>(QStringLiteral("Up"));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(today(), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-03-07"), m_term->Text2());
}

TEST_F(DUTermTest, FontIsWrittenToBothParts)
{
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(14);
    m_term->setFont(font);
    EXPECT_EQ(14, from()->font().pointSize());
    EXPECT_EQ(14, to()->font().pointSize());
    EXPECT_EQ(14, m_term->Font().pointSize());
}

TEST_F(DUTermTest, StoredDatesDefaultToToday)
{
    ControlPropertyStore store;
    m_term->WriteProperties(store);
    // Nothing was written, so the same store can be used again below without leftovers.
    EXPECT_TRUE(store.keys().isEmpty()) << "today in both parts is the default";

    m_term->setText1(QStringLiteral("2024-01-01"));
    m_term->setEasyDateShowPos(2);
    m_term->WriteProperties(store);
    // Text2 is absent because it still equals today. The stored set thus holds only what differs
    // from the defaults.
    EXPECT_EQ(QStringList({QStringLiteral("EasyDateShowPos"), QStringLiteral("Text1")}), store.keys());

    // Moving the clock before loading separates "today when saved" from "today when loaded". The
    // missing Text2 becomes 2024-04-01 and not the 2024-03-06 that was showing when the store was
    // written.
    Clock::setNow(QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
    DUTerm loaded;
    loaded.ReadProperties(store);
    EXPECT_EQ(QStringLiteral("2024-01-01"), loaded.Text1());
    EXPECT_EQ(QStringLiteral("2024-04-01"), loaded.Text2()) << "a missing date reads as the day of the run";
    EXPECT_EQ(2, loaded.EasyDateShowPos());
}

// ---- the period picker from the period box ----

TEST(PickerPlacementTest, FollowsEasyDateShowPos)
{
    // A period box 3975 twips wide and a picker 5970 twips wide, the box's left edge at 0.
    EXPECT_EQ(0.0, EasyDateRules::PickerLeft(0, 0, 3975, 5970));
    // Mode 1 lines up the right edges: 3975 - 5970 = -1995. Mode 2 centres the picker on the box,
    // which is half of that, -997.5. A negative result means that the picker starts to the left of
    // the box.
    EXPECT_EQ(-1995.0, EasyDateRules::PickerLeft(1, 0, 3975, 5970));
    EXPECT_EQ(-997.5, EasyDateRules::PickerLeft(2, 0, 3975, 5970));
    // Values outside 0 to 2 give a result that tests false instead of falling back to one of the
    // placements.
    EXPECT_FALSE(EasyDateRules::PickerLeft(3, 0, 3975, 5970));
    EXPECT_FALSE(EasyDateRules::PickerLeft(-1, 0, 3975, 5970));
}

TEST_F(DUTermTest, AConfirmedPickerSetsBothDatesAndTheFocusGoesToTheFromDate)
{
    m_term->setText1(QStringLiteral("2024-02-01"));
    m_term->setText2(QString());
    const QPoint boxTopLeft = m_term->mapToGlobal(QPoint(0, 0));
    DialogService::pushDriver([&](QDialog& d) {
        // The cast relies on the picker being the dialog that the cmdAdvn() click opens. The
        // driver may capture boxTopLeft by reference because it runs before the test function
        // returns.
        auto& picker = static_cast<FrmEasyDate&>(d);
        EXPECT_EQ(boxTopLeft, picker.pos()) << "left edges aligned, top on the period box's top";
        EXPECT_EQ(QStringLiteral("2024-02-01"), picker.meDate(0)->shownText());
        EXPECT_EQ(today(), picker.meDate(1)->shownText()) << "an empty to-date opens at today";
        QTest::mouseClick(picker.cmdTermCng(1), Qt::LeftButton);  // 어제
    });
    // The focus is first put outside the period box, so finding it on the from-date later shows
    // that closing the picker moved it there.
    focus(m_after);
    QTest::mouseClick(m_term->cmdAdvn(), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-03-05"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-03-05"), m_term->Text2());
    EXPECT_TRUE(Readiness::until([this] { return from()->hasFocus(); }));
}

TEST_F(DUTermTest, AClosedPickerLeavesBothDates)
{
    m_term->setText1(QStringLiteral("2024-02-01"));
    m_term->setText2(QStringLiteral("2024-02-10"));
    // A button in the picker is clicked before Esc, so the test covers a picker that was used and
    // then abandoned, not just one opened and shut.
    DialogService::pushDriver([](QDialog& d) {
        auto& picker = static_cast<FrmEasyDate&>(d);
        QTest::mouseClick(picker.cmdMvDate(5), Qt::LeftButton);
        QTest::keyClick(&picker, Qt::Key_Escape);
    });
    QTest::mouseClick(m_term->cmdAdvn(), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-02-01"), m_term->Text1());
    EXPECT_EQ(QStringLiteral("2024-02-10"), m_term->Text2());
    EXPECT_TRUE(Readiness::until([this] { return from()->hasFocus(); }));
}

TEST_F(DUTermTest, AConfirmedEmptyToDateEmptiesThePart)
{
    DialogService::pushDriver([](QDialog& d) {
        auto& picker = static_cast<FrmEasyDate&>(d);
        picker.meDate(1)->clearDate();
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    m_term->setAllowEmpty(true);  // so that the returning focus does not refill the from-date
    QTest::mouseClick(m_term->cmdAdvn(), Qt::LeftButton);
    // An empty part shows the bare mask, yet Text2() reads as an empty string. Callers should test
    // the text and not what is displayed.
    EXPECT_EQ(DateText::kEmptyMask, to()->shownText());
    EXPECT_EQ(QString(), m_term->Text2());
    EXPECT_EQ(today(), m_term->Text1());
}

// The calendar and the period picker open over the clerk's typing (a click on their button may come
// while keys wait): a key typed before the picker showed neither chooses nor closes it; pressed after,
// right behind the click that asked for the picker, Enter chooses the calendar's day and Esc closes the
// period picker unconfirmed.
TEST_F(DUTermTest, ThePickersTakeOnlyKeysPressedAfterTheyShowed)
{
    // Each row pairs an opening button with the key that closes its popup and the text that key
    // carries: Enter brings "\r", Esc brings none.
    const struct {
        const char* name;
        QToolButton* button;
        Qt::Key key;
        QString text;
    } cases[] = {{"the calendar of the to-date", m_term->findChild<QToolButton*>(QStringLiteral("cmdCaln_1")), Qt::Key_Return,
                  QStringLiteral("\r")},
                 {"the period picker", m_term->cmdAdvn(), Qt::Key_Escape, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The calendar button is looked up by name and would be null if that name changed. The
        // check stops the test before a click is sent to it.
        ASSERT_NE(nullptr, c.button);
        StampedKeys::expectOnlyKeysPressedAfterItShowedAct([&] { QTest::mouseClick(c.button, Qt::LeftButton); }, c.key, c.text,
                                                           StampedKeys::closed, true);
    }
    // Both dates stay at today: the to-date was today when Enter took the calendar's day, and Esc
    // leaves the period as it was.
    EXPECT_EQ(today(), m_term->Text1());
    EXPECT_EQ(today(), m_term->Text2());
}

}  // namespace
