/*
 * Exercises the period picker window: its two date boxes, shortcut buttons, shift buttons, day
 * arrows and calendar buttons. Tests that need the dialog's result run it through ExecDialog with
 * a driver queued beforehand; the others show it directly and send clicks and keys. What a box
 * shows and what Text1 and Text2 return are checked separately, because they can differ until the
 * period is confirmed. Message boxes are recorded by the scripted message service, so a refusal is
 * seen as a new record. The clock has to be set before a picker is built, since the boxes load
 * with today.
 */
#include <QCalendarWidget>
#include <QDateTime>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "controls/FrmEasyDate.h"
#include "core/Clock.h"
#include "ui/DialogService.h"
#include "ui/Twips.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"

namespace {

/// The picker shown (as ExecDialog shows it to a driver) with today fixed.
class FrmEasyDateTest : public testing::Test {
protected:
    void SetUp() override { Clock::setNow(QDateTime(QDate(2024, 3, 6), QTime(9, 30))); }
    void TearDown() override { Clock::reset(); }

    void show(FrmEasyDate& picker)
    {
        picker.show();
        // A widget reports keyboard focus only in the active window, so the focus checks depend on
        // this.
        QApplication::setActiveWindow(&picker);
        ASSERT_TRUE(Readiness::active(&picker));
    }

    static void focusBox(FrmEasyDate& picker, int index)
    {
        picker.meDate(index)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Readiness::until([&] { return picker.meDate(index)->hasFocus(); }));
    }

    // Reads the text on display, mask characters included, which is how a partial entry such as
    // 2024-__-__ can be checked.
    static QString box(const FrmEasyDate& picker, int index) { return picker.meDate(index)->shownText(); }
};

TEST_F(FrmEasyDateTest, LoadsWithTodayAndTheCurrentQuarterAndHalfYearMarked)
{
    struct Case {
        QDate today;
        int quarter;
        int half;
    };
    // 20 August lies in the third quarter and second half, buttons 18 and 21; 10 February in the
    // first of both, buttons 16 and 20.
    for (const Case& c : {Case{QDate(2024, 8, 20), 18, 21}, Case{QDate(2024, 2, 10), 16, 20}}) {
        Clock::setNow(QDateTime(c.today, QTime(9, 0)));
        FrmEasyDate picker;
        EXPECT_FALSE(picker.OK());
        EXPECT_EQ(DateText::FormatDate(c.today), box(picker, 0));
        EXPECT_EQ(DateText::FormatDate(c.today), box(picker, 1));
        // The loop covers only the quarter and half-year buttons, since the ones for today, this
        // week, this month and this year are bold whatever the date. Within it the other four must
        // not be bold.
        for (int i = 16; i <= 21; ++i)
            EXPECT_EQ(i == c.quarter || i == c.half, picker.cmdTermCng(i)->font().bold()) << i;
    }
}

TEST_F(FrmEasyDateTest, TheWindowAndItsTodayButtons)
{
    FrmEasyDate picker;
    EXPECT_EQ(QStringLiteral("기간 간편설정"), picker.windowTitle());
    EXPECT_TRUE(picker.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QStringLiteral("오늘   日"), picker.cmdTermCng(2)->text());
    EXPECT_EQ(QStringLiteral("이번주   "), picker.cmdTermCng(6)->text());
    EXPECT_EQ(QStringLiteral("최근1년"), picker.cmdTermCng(26)->text());
    EXPECT_EQ(QStringLiteral("▶"), picker.cmdMvDate(11)->text());
    EXPECT_EQ(QColor(0, 255, 0), picker.cmdTermCng(2)->palette().color(QPalette::Button));
    EXPECT_EQ(QColor(255, 255, 0), picker.cmdTermCng(10)->palette().color(QPalette::Button));
    EXPECT_EQ(QColor(0, 255, 255), picker.cmdTermCng(14)->palette().color(QPalette::Button));
    for (int i : {2, 6, 10, 14})
        EXPECT_TRUE(picker.cmdTermCng(i)->font().bold()) << i;
    // The expected width goes through the same twips conversion as the window, so no pixel count
    // is fixed here.
    EXPECT_EQ(Twips::toPixelsX(5970), picker.width());
}

TEST_F(FrmEasyDateTest, OnlyDatesAreTakenFromTheCaller)
{
    FrmEasyDate picker;
    picker.setText1(DateText::kEmptyMask);
    picker.setText2(QStringLiteral("2024-02-29"));
    // The box shows today, but Text1 stays empty: the default on display does not count as a date
    // from the caller.
    EXPECT_EQ(QStringLiteral("2024-03-06"), box(picker, 0)) << "an empty from-date opens at today";
    EXPECT_EQ(QString(), picker.Text1());
    EXPECT_EQ(QStringLiteral("2024-02-29"), box(picker, 1));
    EXPECT_EQ(QStringLiteral("2024-02-29"), picker.Text2());
    picker.setText2(QStringLiteral("2023-02-29"));
    EXPECT_EQ(QStringLiteral("2024-02-29"), picker.Text2()) << "an impossible date changes nothing";
}

// One click is enough: it fills both dates, sets OK and closes the dialog as accepted. The indexes
// are those of EasyDateRules::Shortcut, so 5 is last week, Sunday 2024-02-25 to Saturday
// 2024-03-02.
TEST_F(FrmEasyDateTest, AShortcutSetsBothDatesAndConfirms)
{
    struct Case {
        int index;
        const char* from;
        const char* to;
    };
    for (const Case& c : {Case{1, "2024-03-05", "2024-03-05"}, Case{5, "2024-02-25", "2024-03-02"},
                          Case{21, "2024-07-01", "2024-12-31"}, Case{26, "2023-03-07", "2024-03-06"}}) {
        FrmEasyDate picker;
        DialogService::pushDriver([&](QDialog&) { QTest::mouseClick(picker.cmdTermCng(c.index), Qt::LeftButton); });
        EXPECT_EQ(QDialog::Accepted, ExecDialog(picker)) << c.index;
        EXPECT_TRUE(picker.OK());
        EXPECT_EQ(QString::fromLatin1(c.from), picker.Text1()) << c.index;
        EXPECT_EQ(QString::fromLatin1(c.to), picker.Text2()) << c.index;
    }
}

TEST_F(FrmEasyDateTest, ShiftsMoveThePeriodAndKeepTheWindowOpen)
{
    FrmEasyDate picker;
    show(picker);
    picker.setText1(QStringLiteral("2024-03-31"));
    picker.setText2(QStringLiteral("2024-03-31"));
    // Both dates start at 2024-03-31, and a month shift widens to whole months, so the period
    // becomes all of February 2024.
    QTest::mouseClick(picker.cmdMvDate(4), Qt::LeftButton);  // month ◀
    EXPECT_EQ(QStringLiteral("2024-02-01"), box(picker, 0));
    EXPECT_EQ(QStringLiteral("2024-02-29"), box(picker, 1));
    // Works on the result of the first shift: 2024-02-01 keeps its day, while 2024-02-29 has no
    // counterpart in 2025 and becomes the 28th.
    QTest::mouseClick(picker.cmdMvDate(7), Qt::LeftButton);  // year ▶ from 29 February
    EXPECT_EQ(QStringLiteral("2025-02-01"), box(picker, 0));
    EXPECT_EQ(QStringLiteral("2025-02-28"), box(picker, 1));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_FALSE(picker.OK());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FrmEasyDateTest, AShiftOverAPartialFromDateShowsTheMessageAndMovesNothing)
{
    FrmEasyDate picker;
    show(picker);
    picker.setText2(QStringLiteral("2024-04-30"));
    focusBox(picker, 0);
    // Clears the date the box loaded with, so that the four digits fill the year and leave month
    // and day blank.
    picker.meDate(0)->selectAll();
    QTest::keyClick(picker.meDate(0), Qt::Key_Delete);
    QTest::keyClicks(picker.meDate(0), QStringLiteral("2024"));
    ASSERT_EQ(QStringLiteral("2024-__-__"), box(picker, 0));

    QTest::mouseClick(picker.cmdMvDate(1), Qt::LeftButton);
    ASSERT_EQ(1, int(testMessages().records().size()));
    EXPECT_EQ(DateText::InvalidDateMessage(), testMessages().lastBox().text);
    EXPECT_EQ(QStringLiteral("날짜입력 확인"), testMessages().lastBox().title);
    // The focus goes back to the box at fault, and its entry is left as typed. The valid to-date
    // does not move either, so a shift never applies to just one box here.
    EXPECT_TRUE(picker.meDate(0)->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-__-__"), box(picker, 0));
    EXPECT_EQ(QStringLiteral("2024-04-30"), box(picker, 1));

    // A shortcut or 확인 does not act either.
    QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTest::mouseClick(picker.cmdTermCng(2), Qt::LeftButton);
    // One message from the shift, one from cmdOK and one from the shortcut, although that shortcut
    // would have replaced both dates.
    EXPECT_EQ(3, int(testMessages().records().size()));
    EXPECT_FALSE(picker.OK());
    EXPECT_TRUE(picker.isVisible());
}

TEST_F(FrmEasyDateTest, LeavingABoxWithoutADateIsRefusedAndTheEntryStays)
{
    FrmEasyDate picker;
    show(picker);
    focusBox(picker, 1);
    // Position 5 is the first month digit, after four year digits and a dash. Typing 13 overwrites
    // 03 and turns 2024-03-06 into 2024-13-06.
    picker.meDate(1)->setCursorPosition(5);
    QTest::keyClicks(picker.meDate(1), QStringLiteral("13"));
    QTest::keyClick(picker.meDate(1), Qt::Key_Tab);
    ASSERT_EQ(1, int(testMessages().records().size()));
    EXPECT_TRUE(picker.meDate(1)->hasFocus());
    EXPECT_EQ(QStringLiteral("2024-13-06"), box(picker, 1));
}

TEST_F(FrmEasyDateTest, DigitsTypedIntoTheFromBoxOfANewPickerRewriteItsDate)
{
    FrmEasyDate picker;
    show(picker);
    // The from-box takes the focus as the window opens (no Tab puts the caret anywhere).
    ASSERT_TRUE(Readiness::until([&] { return picker.meDate(0)->hasFocus(); }));
    // Eight digits replace all of today's date because the caret starts at the front and typing
    // passes over the dashes.
    QTest::keyClicks(picker.meDate(0), QStringLiteral("20240515"));
    EXPECT_EQ(QStringLiteral("2024-05-15"), box(picker, 0));
}

TEST_F(FrmEasyDateTest, EnterAndArrowsMoveBetweenTheBoxes)
{
    FrmEasyDate picker;
    show(picker);
    focusBox(picker, 0);
    QTest::keyClick(picker.meDate(0), Qt::Key_Return);
    // Lets a focus move that was queued by the key arrive before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.meDate(1)->hasFocus());
    QTest::keyClick(picker.meDate(1), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.meDate(0)->hasFocus());
    EXPECT_FALSE(picker.OK()) << "Enter in a box does not confirm";
}

TEST_F(FrmEasyDateTest, UpDownMovesOneBoxAndLeavesAnEmptyBoxAlone)
{
    FrmEasyDate picker;
    show(picker);
    // Looks up the arrow inside its own box's up-down control, because the names Up and Down alone
    // do not tell which box they serve. Within the lambda, box is the number and hides the
    // fixture's function of that name.
    auto arrow = [&](int box, const char* name) {
        return picker.findChild<QWidget*>(QStringLiteral("udMvDay_%1").arg(box))->findChild<QToolButton*>(QLatin1String(name));
    };
    QTest::mouseClick(arrow(0, "Down"), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-03-05"), box(picker, 0));
    EXPECT_EQ(QStringLiteral("2024-03-06"), box(picker, 1));
    picker.meDate(1)->clearDate();
    // Stepping needs a date to start from, so the empty mask stays; only entering the box supplies
    // one.
    QTest::mouseClick(arrow(1, "Up"), Qt::LeftButton);
    EXPECT_EQ(DateText::kEmptyMask, box(picker, 1));
    // Entering the empty box fills it with today.
    focusBox(picker, 1);
    EXPECT_EQ(QStringLiteral("2024-03-06"), box(picker, 1));
}

TEST_F(FrmEasyDateTest, EscapeAfterShiftsIsNotConfirmed)
{
    FrmEasyDate picker;
    picker.setText1(QStringLiteral("2024-01-01"));
    DialogService::pushDriver([&](QDialog& d) {
        // Index 9 moves a quarter forward and 3 a week, so the from-box goes from 2024-01-01 to
        // 2024-04-01 and then 2024-04-08. Text1 still returns the first of these after Escape.
        QTest::mouseClick(picker.cmdMvDate(9), Qt::LeftButton);
        QTest::mouseClick(picker.cmdMvDate(3), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(QDialog::Rejected, ExecDialog(picker));
    EXPECT_FALSE(picker.OK());
    EXPECT_EQ(QStringLiteral("2024-01-01"), picker.Text1()) << "the caller's date stays readable";
}

TEST_F(FrmEasyDateTest, CalendarButtonOfABox)
{
    FrmEasyDate picker;
    show(picker);
    // Queued before the click, because the click itself opens the calendar and the driver has to
    // answer it.
    DialogService::pushDriver([](QDialog& calendar) {
        auto* monthView = calendar.findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
        EXPECT_EQ(QDate(2024, 3, 6), monthView->selectedDate());
        monthView->setSelectedDate(QDate(2024, 3, 20));
        // Keys go to the widget that takes the focus for the calendar, or to the calendar itself
        // if it has no such proxy.
        QTest::keyClick(monthView->focusProxy() ? monthView->focusProxy() : monthView, Qt::Key_Return);
    });
    QTest::mouseClick(picker.findChild<QToolButton*>(QStringLiteral("cmdCaln_1")), Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("2024-03-06"), box(picker, 0));
    EXPECT_EQ(QStringLiteral("2024-03-20"), box(picker, 1));
    // Accepting the calendar fills its box but does not confirm the period.
    EXPECT_TRUE(picker.isVisible());
}

}  // namespace
