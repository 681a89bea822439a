#pragma once
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "grid/SpreadGrid.h"
#include "masters/windows/FrmUser_Admin.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/builders/UserBuilder.h"

/// A fresh database with the logged-in user ADMIN (code 2) of business place 1, for the user windows.
class UserWindowTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nOfficeCode = 1;
        admin = UserBuilder().loginId(QStringLiteral("ADMIN")).name(QStringLiteral("관리자")).insert();
        g_nUserCode = qint32(admin);
        g_sUserName = QStringLiteral("관리자");
    }
    void TearDown() override
    {
        m_mdi.reset();
        g_nUserCode = 0;
        g_nOfficeCode = 0;
        DbFixture::TearDown();
    }

    /// A user of a business place, written as another user entered it (no audit stamp of ADMIN).
    qint64 user(const QString& id, const QString& name, qint64 office = 1)
    {
        const qint32 loggedIn = g_nUserCode;
        g_nUserCode = 1;
        const qint64 code = UserBuilder().loginId(id).name(name).office(office).insert();
        g_nUserCode = loggedIn;
        return code;
    }

    /// The user list opened as the main window opens it: an MDI child shown and active.
    FrmUser_Admin& openList() { return m_mdi.open<FrmUser_Admin>(); }
    QMdiArea& area() { return m_mdi.area(); }

    /// The texts of a grid column, rows 1 to MaxRows.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }

    qint64 admin = 0;

private:
    MdiHost m_mdi;
};
