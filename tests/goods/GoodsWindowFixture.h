#pragma once
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "grid/SpreadGrid.h"
#include "shell/WindowCalls.h"
#include "support/DbFixture.h"

/// A window that calls the goods windows: it records every call back it receives.
class GoodsCaller : public QWidget, public SyncUpdateTarget, public InputDataTarget {
public:
    explicit GoodsCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override
    {
        calls << QStringLiteral("SyncUpdate(%1,%2)").arg(eUpdateMode).arg(nCode);
    }
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override
    {
        calls << QStringLiteral("InputData(%1,%2,%3,%4)").arg(frmTemp ? frmTemp->objectName() : QString()).arg(nCode).arg(sName, sStand);
    }
    QStringList calls;
};

/// A fresh database, the user 7 of business place 3 logged in, the settings of this run's own title and
/// the clock on 2022-07-15 at noon.
class GoodsWindowTest : public DbFixture {
protected:
    static constexpr qint64 kOffice = 3;

    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("물품창시험");
        g_nOfficeCode = kOffice;
        g_nUserCode = 7;
        g_sUserName = QStringLiteral("관리자");
        for (const QString& section : {QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_COLUMSET")})
            DeleteSetting(g_sAppTitle, section);
        Clock::setNow(QDateTime(QDate(2022, 7, 15), QTime(12, 0)));
    }
    void TearDown() override
    {
        m_area.reset();
        Clock::reset();
        AppState::reset();
        DbFixture::TearDown();
    }

    /// Shows a window (or dialog) and makes it the active one.
    static void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    }

    /// An MDI child shown and active in a main area, as the main window opens its list windows.
    template <class Window>
    Window& openChild()
    {
        if (!m_area) {
            m_area = std::make_unique<QMdiArea>();
            m_area->resize(1500, 950);
            m_area->show();
            QApplication::setActiveWindow(m_area.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_area.get(), 2000));
        }
        auto* window = new Window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = m_area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        m_area->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        return *window;
    }

    /// The texts of a grid column, rows 1 to MaxRows.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }

    /// Grabs a window to a PNG under the test output folder (EQUIP_GRAB_DIR, when set), for looking at.
    static void grab(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("EQUIP_GRAB_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private:
    std::unique_ptr<QMdiArea> m_area;
};
