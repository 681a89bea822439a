#pragma once
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "bills/windows/FrmRepair_Admin.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "support/OfficeWindowFixture.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/DialogService.h"

/// A fresh database with two goods and two repair firms of business place 3, the logged-in user 7 of
/// that place, the clock on 2024-03-15 10:00 (OfficeWindowTest), for the repair windows.
class RepairWindowTest : public OfficeWindowTest {
protected:
    void SetUp() override
    {
        OfficeWindowTest::SetUp();
        pump = ProductBuilder().name(QStringLiteral("수중펌프")).goodsCode(QStringLiteral("P-001")).office(3).insert();
        drill = ProductBuilder().name(QStringLiteral("함마드릴 100%_형")).goodsCode(QStringLiteral("D-002")).office(3).insert();
        shop = ClientBuilder().name(QStringLiteral("대한정비")).office(3).insert();
        works = ClientBuilder().name(QStringLiteral("서울기계")).office(3).insert();
    }

    FrmRepair_Admin& openList() { return openWindow<FrmRepair_Admin>(); }
    static qint32 repairs() { return DBGetCount(QStringLiteral("repair"), QStringLiteral("repair_code > 1")); }

    qint64 pump = 0;
    qint64 drill = 0;
    qint64 shop = 0;
    qint64 works = 0;
};
