#pragma once
#include <QApplication>
#include <QTest>

#include "core/AppState.h"
#include "core/Clock.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/RecordingPreview.h"
#include "support/TypeText.h"
#include "ui/cFpPreview.h"

/// A fresh database with the user 관리자 (code 5) of business place 1 logged in, a recording print
/// preview, and an MDI area for the report windows. New sites get keys from 101 on, far from the client
/// keys, so that a client code taken for a site code shows.
class ReportsFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sUserName = QStringLiteral("관리자");
        g_nUserCode = 5;
        g_nOfficeCode = 1;
        g_objFpPreview = std::make_unique<RecordingPreview>();
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = 'site'"));
    }
    void TearDown() override
    {
        m_mdi.reset();
        g_objFpPreview.reset();
        Clock::reset();
        g_nUserCode = 0;
        g_nOfficeCode = 0;
        DbFixture::TearDown();
    }

    /// Opens a report window as the main window does: an MDI child, shown and active, its grid focused.
    template <class Window>
    Window& open(Window* window)
    {
        m_mdi.add(window);
        window->spList().setFocus();
        QCoreApplication::processEvents();
        return *window;
    }
    QStringList previewCalls() const { return static_cast<RecordingPreview*>(g_objFpPreview.get())->calls; }

    /// Presses a key on the widget that has the focus in the window, as a user does.
    static void press(QWidget& window, Qt::Key key)
    {
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, key);
    }
    /// Gives a widget the focus and types into it as a user does.
    static void typeInto(QWidget* widget, const QString& text)
    {
        widget->setFocus();
        QCoreApplication::processEvents();
        TypeText(QApplication::focusWidget(), text);
    }

private:
    MdiHost m_mdi;
};
