#pragma once
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "bills/windows/FrmRepair_Admin.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "support/DbFixture.h"
#include "support/MdiHost.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"

/// A fresh database with two goods and two repair firms of business place 3, the logged-in user 7 of
/// that place, the clock on 2024-03-15 10:00, for the repair windows.
class RepairWindowTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_sAppTitle = QStringLiteral("장비자재관리");
        g_sUserName = QStringLiteral("관리자");
        g_nUserCode = 7;
        g_nOfficeCode = 3;
        Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        pump = ProductBuilder().name(QStringLiteral("수중펌프")).goodsCode(QStringLiteral("P-001")).office(3).insert();
        drill = ProductBuilder().name(QStringLiteral("함마드릴 100%_형")).goodsCode(QStringLiteral("D-002")).office(3).insert();
        shop = ClientBuilder().name(QStringLiteral("대한정비")).office(3).insert();
        works = ClientBuilder().name(QStringLiteral("서울기계")).office(3).insert();
    }
    void TearDown() override
    {
        m_host.reset();
        DialogService::clearDrivers();
        Clock::reset();
        AppState::reset();
        DbFixture::TearDown();
    }

    FrmRepair_Admin& openList() { return m_host.open<FrmRepair_Admin>(); }
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.sheet().text(col, r);
        return texts;
    }
    static qint32 repairs() { return DBGetCount(QStringLiteral("repair"), QStringLiteral("repair_code > 1")); }
    static void press(QWidget& window, Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() && window.isAncestorOf(QApplication::focusWidget())
                              ? QApplication::focusWidget()
                              : &window;
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }

    qint64 pump = 0;
    qint64 drill = 0;
    qint64 shop = 0;
    qint64 works = 0;

private:
    MdiHost m_host;
};
