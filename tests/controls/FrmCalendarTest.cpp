/*
 * Drives the calendar picker as a user would and checks the text it hands back. A test passes a
 * starting text and a driver to one helper, which runs the dialog; the driver sends keys to the
 * calendar's inner table, and the text is read once the dialog has closed. Today is fixed because
 * the picker falls back to it when the given text is no date.
 */
#include <QCalendarWidget>
#include <QDateTime>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/FrmCalendar.h"
#include "core/Clock.h"
#include "ui/DialogService.h"

namespace {

class FrmCalendarTest : public testing::Test {
protected:
    void SetUp() override { Clock::setNow(QDateTime(QDate(2024, 3, 6), QTime(9, 30))); }
    void TearDown() override { Clock::reset(); }

    /// Runs the picker with `driver` after setting `given`, and returns its Text.
    QString pick(const QString& given, const std::function<void(FrmCalendar&)>& driver)
    {
        FrmCalendar picker;
        picker.setText(given);
        // Must be queued before ExecDialog, which hands the open dialog to it. The cast holds
        // because the picker is the dialog being run.
        DialogService::pushDriver([&](QDialog& d) { driver(static_cast<FrmCalendar&>(d)); });
        ExecDialog(picker);
        return picker.Text();
    }

    static QWidget* view(FrmCalendar& picker)
    {
        // The name is the one Qt gives the table inside QCalendarWidget, the widget that handles
        // arrow keys and Enter.
        return picker.monthView()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    }
};

TEST_F(FrmCalendarTest, OpensAtTheGivenDateOrTodayAndEscapeReturnsWhatWasGiven)
{
    struct Case {
        const char* given;
        QDate opensAt;
        const char* afterEscape;
    };
    // On Escape, text that reads as a date comes back unchanged, while anything else comes back
    // empty, not as the day shown.
    const Case cases[] = {
        {"____-__-__", QDate(2024, 3, 6), ""},
        {"2024-02-29", QDate(2024, 2, 29), "2024-02-29"},
        // Another notation that reads as a date is kept as it stands.
        {"2024/3/5", QDate(2024, 3, 5), "2024/3/5"},
        {"2023-02-30", QDate(2024, 3, 6), ""},
    };
    for (const Case& c : cases) {
        const QString result = pick(QString::fromLatin1(c.given), [&](FrmCalendar& d) {
            EXPECT_EQ(c.opensAt, d.monthView()->selectedDate()) << c.given;
            QTest::keyClick(view(d), Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible()) << "Escape closes the picker";
        });
        EXPECT_EQ(QString::fromLatin1(c.afterEscape), result) << c.given;
    }
}

// Unlike Escape, Enter rewrites the notation: 2024/3/5 comes back as 2024-03-05. Both the main and
// the keypad key are tried.
TEST_F(FrmCalendarTest, EnterChoosesTheSelectedDayInTheHouseNotation)
{
    EXPECT_EQ(QStringLiteral("2024-02-29"),
              pick(QStringLiteral("2024-02-29"), [](FrmCalendar& d) { QTest::keyClick(view(d), Qt::Key_Return); }));
    EXPECT_EQ(QStringLiteral("2024-03-05"),
              pick(QStringLiteral("2024/3/5"), [](FrmCalendar& d) { QTest::keyClick(view(d), Qt::Key_Enter); }));
}

TEST_F(FrmCalendarTest, ArrowKeysMoveBeforeEnter)
{
    const QString result = pick(QStringLiteral("2024-02-29"), [](FrmCalendar& d) {
        QTest::keyClick(view(d), Qt::Key_Right);  // 2024-03-01
        QTest::keyClick(view(d), Qt::Key_Down);   // 2024-03-08
        QTest::keyClick(view(d), Qt::Key_Return);
    });
    EXPECT_EQ(QStringLiteral("2024-03-08"), result);
}

TEST_F(FrmCalendarTest, IsTheSmallFixedPickerWindow)
{
    FrmCalendar picker;
    EXPECT_EQ(QStringLiteral("날짜 선택"), picker.windowTitle());
    EXPECT_TRUE(picker.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(picker.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(QString(), picker.Text()) << "empty until set";
}

}  // namespace
