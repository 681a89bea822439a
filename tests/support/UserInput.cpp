#include "support/Readiness.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/TypeText.h"

void Press(QWidget& window, Qt::Key key)
{
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
    QCoreApplication::processEvents();
}

void TypeInto(QWidget* widget, const QString& text)
{
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QWidget* focus = widget->window()->focusWidget();
    ASSERT_TRUE(focus && (focus == widget || widget->isAncestorOf(focus))) << "the box did not take the focus";
    TypeText(focus, text);
}

void Activate(QWidget& window)
{
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // On a real X screen the window manager makes it active in its own time, long on a loaded machine; the
    // wait ends as soon as it is.
    EXPECT_TRUE(Readiness::active(&window));
}
