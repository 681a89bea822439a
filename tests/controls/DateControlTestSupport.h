#pragma once
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "core/Clock.h"
#include "support/Readiness.h"

/// A shown, active host window with a line edit before and after the control under test, and the
/// clock fixed at Wednesday 2024-03-06.
class HostWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        Clock::setNow(QDateTime(QDate(2024, 3, 6), QTime(9, 30)));
        m_window = std::make_unique<QWidget>();
        m_layout = new QVBoxLayout(m_window.get());
        m_before = new QLineEdit(m_window.get());
        m_before->setObjectName(QStringLiteral("txtBefore"));
        m_layout->addWidget(m_before);
    }

    void TearDown() override
    {
        m_window.reset();
        Clock::reset();
    }

    /// Adds the control and the line edit after it, then shows and activates the window.
    void showWith(QWidget* control)
    {
        m_layout->addWidget(control);
        m_after = new QLineEdit(m_window.get());
        m_after->setObjectName(QStringLiteral("txtAfter"));
        m_layout->addWidget(m_after);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(Readiness::active(m_window.get()));
    }

    /// Gives the focus to a widget as a Tab would and waits until it has it.
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Readiness::until([widget] { return widget->hasFocus(); }));
    }

    /// Lets queued keystrokes (AutoTab moves) arrive.
    static void settle() { QCoreApplication::processEvents(); }

    static QString today() { return QStringLiteral("2024-03-06"); }

    std::unique_ptr<QWidget> m_window;
    QVBoxLayout* m_layout = nullptr;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};
