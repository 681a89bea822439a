#pragma once
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "ui/DialogService.h"

/// A fresh database, the logged-in user 7 ("관리자") of business place 3, the clock on 2024-03-15 10:00,
/// and a main window's MDI area to open the windows under test in.
class OfficeWindowTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sUserName = QStringLiteral("관리자");
        g_nUserCode = 7;
        g_nOfficeCode = 3;
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        m_host.reset();
        DialogService::clearDrivers();
        Clock::reset();
        AppState::reset();
        DbFixture::TearDown();
    }

    /// A list window opened as the main window opens it: an MDI child shown and active, its grid focused.
    template <class Window>
    Window& openWindow()
    {
        return m_host.open<Window>();
    }

    /// The texts of a grid column, rows 1 to MaxRows.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }

    /// Presses a key where the focus is in the window (the window itself when nothing has it).
    static void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() && window.isAncestorOf(QApplication::focusWidget())
                              ? QApplication::focusWidget()
                              : &window;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

private:
    MdiHost m_host;
};
