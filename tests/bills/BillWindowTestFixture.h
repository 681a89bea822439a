#pragma once
// The bill window's fixture: the window opened as its list opens it, the stored bill the cases start from,
// and the boxes of the window and of its item dialog by their index.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "BillWindowFixture.h"
#include "bills/windows/FrmBill_Sub.h"
#include "bills/windows/FrmBill_Sub_Sub.h"
#include "controls/DUText.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "support/UserInput.h"
#include "support/builders/BillBuilder.h"

using Box = FrmBill_Sub::Box;
using ItemBox = FrmBill_Sub_Sub::Box;

template <class T>
inline T* child(QWidget& window, const QString& name)
{
    T* found = window.findChild<T*>(name);
    EXPECT_NE(nullptr, found) << name.toStdString();
    return found;
}

inline DUText* box(QWidget& window, int index)
{
    return child<DUText>(window, QStringLiteral("txtData_%1").arg(index));
}

inline bool focused(QWidget& window, QWidget* w)
{
    QWidget* f = window.focusWidget();
    return f && (w == f || w->isAncestorOf(f));
}

class BillWindowTest : public BillTest {
protected:
    void TearDown() override
    {
        bill.reset();
        list.reset();
        BillTest::TearDown();
    }
    /// The bill window loaded, set up by the list stand-in and shown.
    FrmBill_Sub& open(qint32 mode, qint64 key)
    {
        list = std::make_unique<FakeCaller>(QStringLiteral("FrmBill_Admin"));
        bill = std::make_unique<FrmBill_Sub>();
        bill->SetFormMode(mode, list.get(), key);
        bill->show();
        Activate(*bill);
        return *bill;
    }
    /// Types into a location box and presses Enter: the lookup runs and the focus moves on.
    void lookUp(int index, const QString& text)
    {
        TypeInto(box(*bill, index), text);
        Press(*bill, Qt::Key_Return);
    }
    QString stored(const char* column, qint64 key)
    {
        return DBGetValue(QStringLiteral("SELECT %1 FROM bill_master WHERE billm_code = ?").arg(QLatin1String(column)), {key})
            .toString();
    }
    /// A stored bill from (seoul, daehan) to (busan, minguk) received on 2024-03-04, with two items.
    qint64 billWithItems()
    {
        const qint64 key = BillBuilder().serial(QStringLiteral("2024030401")).from(seoul, daehan).to(busan, minguk).insert();
        exec(QStringLiteral("UPDATE bill_master SET billm_in_date = '2024-03-04', billm_check = '(구매팀)' WHERE billm_code = ?"),
             {key});
        item(key, rebar, 5);
        item(key, digger, 1);
        return key;
    }

    /// The items of a bill stored after the movement lastBefore, as "<goods name> <leaving count>", the
    /// goods named by their place in goods.
    static QStringList itemsAfter(qint64 billKey, qint64 lastBefore, const QStringList& names, const QList<qint64>& goods)
    {
        QStringList saved;
        DBQueryRows(QStringLiteral("SELECT prod_code, pmove_out_count FROM product_move WHERE billm_code = ? AND pmove_code > ?"
                                   " ORDER BY pmove_code"),
                    {billKey, lastBefore}, [&](const QueryRow& row) {
                        saved << QStringLiteral("%1 %2")
                                     .arg(names.value(goods.indexOf(row.fieldInteger(0)), QStringLiteral("?")))
                                     .arg(row.fieldReal(1));
                    });
        return saved;
    }

    std::unique_ptr<FakeCaller> list;
    std::unique_ptr<FrmBill_Sub> bill;
};
