#pragma once
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "support/Readiness.h"

/// The MDI area of the main window as far as list windows need it: made, shown and active on first use;
/// a window opened in it is an MDI child shown, active and with its grid focused, as the main window
/// opens a list.
class MdiHost {
public:
    /// Makes a list window and opens it, its grid focused.
    template <class Window>
    Window& open()
    {
        auto* window = new Window;
        add(window);
        window->spList().setFocus();
        QCoreApplication::processEvents();
        return *window;
    }
    /// Opens a window made elsewhere as an active MDI child; the area takes it.
    void add(QWidget* window)
    {
        if (!m_area) {
            m_area = std::make_unique<QMdiArea>();
            m_area->resize(1500, 950);
            m_area->show();
            m_area->activateWindow();
            QApplication::setActiveWindow(m_area.get());
            EXPECT_TRUE(Readiness::active(m_area.get()));
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = m_area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        m_area->setActiveSubWindow(sub);
    }
    QMdiArea& area() { return *m_area; }
    void reset() { m_area.reset(); }

private:
    std::unique_ptr<QMdiArea> m_area;
};
