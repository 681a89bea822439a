// The window of a save that waits for another PC: nothing for the first second, then a modal window
// that counts the seconds and whose button (or Esc, or its close box) stops the wait; while it shows, the
// other windows take no keys, their timers wait, and afterwards everything goes on as before.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/Readiness.h"
#include "support/StampedKeys.h"
#include "support/TextShownWhole.h"
#include "support/WindowLook.h"
#include "ui/FrmWaitForOthers.h"
#include "ui/ServedWait.h"
#include "ui/WaitWindow.h"

namespace {

TEST(WaitForOthersTest, AWaitOfMoreThanASecondIsShownWithTheSecondsAndTheWayToStop)
{
    FrmWaitForOthers window;
    EXPECT_TRUE(window.waiting(0));
    EXPECT_TRUE(window.waiting(FrmWaitForOthers::kShowAfterMs - 1));
    EXPECT_FALSE(window.isVisible()) << "a short wait shows nothing";
    EXPECT_TRUE(window.waiting(2500));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isModal());
    const auto* text = window.findChild<QLabel*>(QStringLiteral("lblWait"));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(FrmWaitForOthers::textFor(WaitCause(), 2), text->text());
    EXPECT_TRUE(text->text().contains(QStringLiteral("다른 PC")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("[기다리지 않기]")));
    WindowLook::grab(window, QStringLiteral("wait-for-others"));
    window.over();
    EXPECT_FALSE(window.isVisible());
}

/// What a wait is for, and what the window then says: its title, words naming what it waits for, and what
/// stopping the wait does.
struct Shown {
    const char* name;
    WaitCause cause;
    const char* title;
    const char* waitsFor;
    const char* stopping;
};
const Shown kShown[] = {
    {"a save behind another PC's save",
     {WaitCause::Waiter::Save, WaitCause::Other::Save},
     "저장 대기",
     "다른 PC나 다른 프로그램이 자료를 저장하고 있어",
     "저장하지 않으며"},
    {"a save behind another PC's report of an earlier build",
     {WaitCause::Waiter::Save, WaitCause::Other::Report},
     "저장 대기",
     "이전 버전",
     "저장하지 않으며"},
    {"a save behind another PC's read that goes on",
     {WaitCause::Waiter::Save, WaitCause::Other::Read},
     "저장 대기",
     "그 읽기가 끝나기를 기다리고",
     "저장하지 않으며"},
    {"a read behind another PC's save",
     {WaitCause::Waiter::Read, WaitCause::Other::Save},
     "읽기 대기",
     "끝나는 대로 읽습니다",
     "읽던 작업(보고서·목록)을 그만두며"},
};

// The window says what of this PC waits for what of the other PC; told of another cause while it shows, it
// says the new one.
TEST(WaitForOthersTest, TheWindowSaysWhatWaitsAndForWhat)
{
    FrmWaitForOthers window;
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(shown.name);
        window.waitingFor(shown.cause);
        ASSERT_TRUE(window.waiting(2500));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(QString::fromUtf8(shown.title), window.windowTitle());
        const QString text = window.findChild<QLabel*>(QStringLiteral("lblWait"))->text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown.waitsFor))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown.stopping))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("기다린 시간 2초"))) << text.toStdString();
    }
    window.over();
}

// On a screen without a window manager the window keeps the size the program gives it: for every cause,
// when it first shows, as the seconds count on, and told of another cause while it shows, it is high
// enough for every line of its text (the longer texts lost their first and last lines).
TEST(WaitForOthersTest, TheWindowShowsItsTextWhole)
{
    FrmWaitForOthers told;
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(shown.name);
        FrmWaitForOthers window;
        window.waitingFor(shown.cause);
        ASSERT_TRUE(window.waiting(1200));
        QCoreApplication::processEvents();
        TextShownWhole::expectWrappedTextsShownWhole(window, QStringLiteral("first shown"));
        ASSERT_TRUE(window.waiting(125000));
        QCoreApplication::processEvents();
        TextShownWhole::expectWrappedTextsShownWhole(window, QStringLiteral("125 seconds on"));
        window.over();

        told.waitingFor(shown.cause);
        ASSERT_TRUE(told.waiting(2500));
        QCoreApplication::processEvents();
        TextShownWhole::expectWrappedTextsShownWhole(told, QStringLiteral("told of it while shown"));
    }
    told.over();
}

/// Each way the user stops the wait.
struct Stop {
    const char* name;
    void (*stop)(FrmWaitForOthers& window);
};
const Stop kStops[] = {
    {"the button",
     [](FrmWaitForOthers& window) {
         QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdStop")), Qt::LeftButton);
     }},
    {"Esc", [](FrmWaitForOthers& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
    {"the close box", [](FrmWaitForOthers& window) { window.close(); }},
};

TEST(WaitForOthersTest, TheUserStopsTheWaitAndTheNextWaitStartsAfresh)
{
    for (const Stop& s : kStops) {
        SCOPED_TRACE(s.name);
        FrmWaitForOthers window;
        ASSERT_TRUE(window.waiting(1200));
        s.stop(window);
        EXPECT_FALSE(window.waiting(1300));
        EXPECT_TRUE(window.isVisible()) << "shown until the save is over";
        window.over();
        EXPECT_TRUE(window.waiting(1200)) << "a later wait goes on";
        window.over();
    }
}

// The clerk types on after the save, unaware of the wait: the keys that end a field or press a button
// elsewhere (Enter, a blank) do not stop it; only the button's click or Esc does.
TEST(WaitForOthersTest, KeysTypedOnForTheNextBoxDoNotStopTheWait)
{
    FrmWaitForOthers window;
    ASSERT_TRUE(window.waiting(1200));
    ASSERT_TRUE(Readiness::exposed(&window));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Tab, Qt::Key_A}) {
        QWidget* const target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key);
        EXPECT_TRUE(window.waiting(1300)) << "stopped by key " << key;
    }
    window.over();
}

// The windows of a wait open in the middle of the clerk's typing (a save that waits for another PC, a
// search that takes long): a key typed before the window showed, meant for the window that saves or
// searches (Esc right after F2 to close it, Enter or a blank for the next box), stops nothing, nor does the
// same key typed on right after the window showed: Esc is these windows' answer, not a sign that the clerk
// looks. Pressed after a pause, it stops the wait.
TEST(WaitForOthersTest, TheWaitWindowsTakeOnlyKeysPressedOnceTheClerkLooks)
{
    const struct {
        const char* name;
        bool save;  // the save's window, else the window of a long search
        Qt::Key key;
        QString text;
    } cases[] = {{"a save, Esc", true, Qt::Key_Escape, QString()},
                 {"a search, Esc", false, Qt::Key_Escape, QString()},
                 {"a search, Enter on its button", false, Qt::Key_Return, QStringLiteral("\r")},
                 {"a search, a blank on its button", false, Qt::Key_Space, QStringLiteral(" ")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InputClock::Held held;
        const quint32 typedAhead = StampedKeys::now();
        StampedKeys::waitMs(5);
        FrmWaitForOthers saving;
        WaitControl searching;
        std::unique_ptr<WaitWindow> searchWindow;
        QWidget* window = &saving;
        if (c.save) {
            ASSERT_TRUE(saving.waiting(1200));
        } else {
            searchWindow = std::make_unique<WaitWindow>(QStringLiteral("우편번호를 찾고 있습니다."), searching);
            searchWindow->show();
            window = searchWindow.get();
        }
        const auto stopped = [&] { return c.save ? !saving.waiting(1300) : searching.cancelled(); };
        Activate(*window);
        StampedKeys::press(c.key, c.text, typedAhead);
        EXPECT_FALSE(stopped()) << "a key typed before the window showed stopped the wait";
        StampedKeys::waitMs(5);
        StampedKeys::press(c.key, c.text, StampedKeys::now());
        EXPECT_FALSE(stopped()) << "a key typed on right after the window showed stopped the wait";
        StampedKeys::pause();
        StampedKeys::press(c.key, c.text, StampedKeys::now());
        EXPECT_TRUE(stopped()) << "a key pressed after a pause did not stop the wait";
        saving.over();
    }
}

// Another window's timer and keys while the wait shows: the timer goes off once the wait is over, the
// keys never reach it.
TEST(WaitForOthersTest, OtherWindowsTakeNoInputAndTheirTimersWaitWhileItShows)
{
    QLineEdit other;
    other.show();
    int fired = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    FrmWaitForOthers window;
    ASSERT_TRUE(window.waiting(1500));
    timer.start(0);
    // Turns of the event loop, in which the timer would go off.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        window.waiting(1500 + i);
    }
    QTest::keyClicks(&other, QStringLiteral("abc"));
    EXPECT_EQ(0, fired) << "a timer went off while the save waited";
    EXPECT_EQ(QString(), other.text());
    window.over();
    EXPECT_TRUE(Readiness::until([&fired] { return fired > 0; })) << "the timer never went off";
    EXPECT_EQ(1, fired);
    QTest::keyClicks(&other, QStringLiteral("abc"));
    EXPECT_EQ(QStringLiteral("abc"), other.text());
}

}  // namespace
