#pragma once
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

/// While it looks, looks every few milliseconds for the wait window (frmWait, ui/WaitWindow.h) and clicks
/// its cancel button the first time the window shows. Its looks are timer events: they come only while
/// the window's thread serves its events, so a test can tell that a wait served them.
class WaitWindowCanceller {
public:
    WaitWindowCanceller()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    WaitWindowCanceller(const WaitWindowCanceller&) = delete;
    WaitWindowCanceller& operator=(const WaitWindowCanceller&) = delete;

    void stop() { m_timer.stop(); }
    /// How many times it looked.
    int looks() const { return m_looks; }
    /// Whether it clicked the cancel button.
    bool cancelled() const { return m_cancelled; }
    /// Whether a wait window shows now.
    static bool waitWindowShows()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("frmWait") && window->isVisible())
                return true;
        }
        return false;
    }

private:
    void look()
    {
        ++m_looks;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != QLatin1String("frmWait") || !window->isVisible() || m_cancelled)
                continue;
            m_cancelled = true;
            auto* cancel = window->findChild<QPushButton*>(QStringLiteral("btnCancel"));
            ASSERT_NE(nullptr, cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    }

    QTimer m_timer;
    int m_looks = 0;
    bool m_cancelled = false;
};
