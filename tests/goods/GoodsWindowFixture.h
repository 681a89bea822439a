#pragma once
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "grid/SpreadGrid.h"
#include "shell/WindowCalls.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/Readiness.h"
#include "support/WindowLook.h"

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
        calls << QStringLiteral("InputData(%1,%2,%3,%4)")
                     .arg(frmTemp ? frmTemp->objectName() : QString())
                     .arg(nCode)
                     .arg(sName, sStand);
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
        for (const QString& section :
             {QStringLiteral("Config"), QStringLiteral("FRMPRODUCT_ADMIN"), QStringLiteral("FRMPRODUCT_COLUMSET")})
            DeleteSetting(g_sAppTitle, section);
        Clock::setNow(QDateTime(QDate(2022, 7, 15), QTime(12, 0)));
    }
    void TearDown() override
    {
        m_host.reset();
        Clock::reset();
        AppState::reset();
        DbFixture::TearDown();
    }

    /// Shows a window (or dialog) and makes it the active one.
    static void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(Readiness::active(&w));
    }

    /// An MDI child shown and active in a main area, its grid focused, as the main window opens its list
    /// windows.
    template <class Window>
    Window& openChild()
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

    /// Grabs a window to a PNG under the test output folder (EQUIP_GRAB_DIR, when set), for looking at.
    static void grab(QWidget& w, const QString& name) { WindowLook::grab(w, name); }

private:
    MdiHost m_host;
};
