#pragma once
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "support/UserInput.h"
#include "ui/DialogService.h"
#include "ui/InputClock.h"
#include "ui/TypedAheadGuard.h"

/// Keys as the window system and a Korean input method hand them to the program, stamped with the time
/// they were pressed: what the cases of keys typed ahead of a window type.
namespace StampedKeys {

/// The window system's stamp of this moment, on the clock the program's windows read
/// (InputClock::program(), taught the window system's clock when it knows none).
inline quint32 now()
{
    InputClock& clock = InputClock::program();
    const qint64 local = InputClock::localNow();
    if (const std::optional<quint32> stamp = clock.stampAt(local))
        return *stamp;
    clock.note(quint32(local), local);
    return quint32(local);
}

/// Waits, turning the event loop, until the program's clock has moved on ms milliseconds (a clock the
/// test holds is moved on at once).
inline void waitMs(int ms)
{
    if (InputClock::Held::active()) {
        InputClock::Held::advance(ms);
        QCoreApplication::processEvents();
        return;
    }
    const qint64 until = InputClock::localNow() + ms;
    EXPECT_TRUE(QTest::qWaitFor([until] { return InputClock::localNow() >= until; }, 1000 + ms));
}

/// Waits as a clerk who stops to look at the window that showed: until the program's clock has moved on
/// as long after the last key press as a look away from the keys breaks the rhythm of the typing
/// (InputClock::lookAfterLastKey()), and at least as long as a window takes to be read
/// (TypedAheadGuard::kReadingMs).
inline void pause()
{
    waitMs(int(std::max(InputClock::program().lookAfterLastKey(), TypedAheadGuard::kReadingMs)));
}

/// A key pressed at stamp and released at once, as the window system hands it to the active window. A key
/// that the input method takes (a jamo) comes with no text: its text is what the input method composes.
inline void press(Qt::Key key, const QString& text, quint32 stamp)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* active = QApplication::activeWindow();
        if (!active)
            return;  // a key that closed its window
        QWindow* window = active->windowHandle();
        ASSERT_NE(nullptr, window);
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(stamp);
        // Delivered as from the window system (sendEvent would mark it as the program's own).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(window, &event);
    }
}

/// A key handed on by a Korean input method: after it has composed what came before, it sends the key
/// straight to whatever has the focus then, without a stamp.
inline void forward(Qt::Key key, const QString& text)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* focus = QApplication::focusWidget();
        if (type == QEvent::KeyRelease && !focus)
            return;  // a key that closed its window
        ASSERT_NE(nullptr, focus);
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(focus, &event);
    }
}

/// Text the input method composed, committed into the box it composed for (by default whatever has the
/// focus).
inline void commit(const QString& text, QWidget* box = nullptr)
{
    QWidget* target = box ? box : QApplication::focusWidget();
    ASSERT_NE(nullptr, target);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

/// The dialog has gone.
inline bool closed(QDialog& dialog)
{
    return !dialog.isVisible();
}

/// Runs open(), which the program brings up a chooser from through ExecDialog (a lookup, a button): the
/// key, pressed as the chooser was being opened (typed ahead), does not act on it (acted tells, by default
/// whether it closed). Pressed again right behind, once the chooser is the active window, it acts only on
/// a window the clerk asked for, or when it is Esc (the clerk who presses it looks at the window: takenAtOnce);
/// one the program opened as the clerk typed waits for a pause. Pressed after a pause, it acts on either.
/// The program's clock is held, and moved on by the pause.
inline void expectOnlyKeysPressedAfterItShowedAct(const std::function<void()>& open, Qt::Key key, const QString& text,
                                                  const std::function<bool(QDialog&)>& acted = closed, bool takenAtOnce = false)
{
    const InputClock::Held held;
    bool shown = false;
    bool aheadActed = true;
    bool behindActed = false;
    bool afterActed = false;
    const quint32 typedAhead = now();
    waitMs(5);
    DialogService::pushDriver([&](QDialog& dialog) {
        shown = true;
        Activate(dialog);
        waitMs(5);
        press(key, text, typedAhead);
        QCoreApplication::processEvents();
        aheadActed = acted(dialog);
        if (aheadActed)
            return;
        waitMs(20);
        press(key, text, now());
        QCoreApplication::processEvents();
        behindActed = acted(dialog);
        if (behindActed)
            return;
        pause();
        press(key, text, now());
        QCoreApplication::processEvents();
        afterActed = acted(dialog);
    });
    open();
    EXPECT_TRUE(shown) << "no window was opened";
    EXPECT_FALSE(aheadActed) << "a key typed before the window showed acted on it";
    if (takenAtOnce) {
        EXPECT_TRUE(behindActed) << "a key pressed after the window showed did not act on it at once";
    } else {
        EXPECT_FALSE(behindActed) << "a key typed on right after the window showed acted on it";
        EXPECT_TRUE(afterActed) << "a key pressed after a pause did not act on the window";
    }
}

}  // namespace StampedKeys
