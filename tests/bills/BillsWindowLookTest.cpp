// The cash book, its picker and the repair windows as a user sees them: no control sticks out of its
// bar or window and every caption fits its control. With EQUIP_GRAB_DIR set, each window is also
// written there as a PNG.
#include <QRegularExpression>

#include "AccountWindowFixture.h"
#include "bills/windows/FrmAccount_Search.h"
#include "bills/windows/FrmRepair_Admin.h"
#include "bills/windows/FrmRepair_Sub.h"
#include "support/WindowLook.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/RepairBuilder.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::grab;

// Each case stores its rows first, opens the windows on them, lets the pending events run, then
// checks the controls before taking the picture.
class BillsWindowLook : public AccountWindowTest {
protected:
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        // Set before a case builds its first window.
        g_bUseFormStyle = true;  // as the program starts
    }
    // The pattern is matched against object names at any depth and has no end anchor, so "^pnlTop"
    // also takes pnlTop_1. With no match, only the window itself is checked.
    static void expectBarsWhole(QWidget& window, const char* pattern)
    {
        // A control can lie within the window and still stick out of its bar, so both are checked.
        expectNothingCutOff(window);
        for (SSPanel* bar : window.findChildren<SSPanel*>(QRegularExpression(QString::fromLatin1(pattern))))
            expectNothingCutOff(*bar);
    }
    MdiHost host;
};

TEST_F(BillsWindowLook, CashBook)
{
    AccountBuilder(QStringLiteral("유류비")).date(QStringLiteral("2024-03-02")).price(1234567).remark(QStringLiteral("3월 주유")).insert();
    AccountBuilder(QStringLiteral("임대료")).category(QStringLiteral("매 출 액")).date(QStringLiteral("2024-03-10")).price(9000000).insert();
    FrmAccount_Edit& book = openBook();
    // The stored entries are dated March 2024, so the period box is toggled and F5 lists again
    // before a row is addressed by number.
    book.findChild<QCheckBox*>(QStringLiteral("chkTerm"))->click();
    press(book, Qt::Key_F5);
    // Row 3 is the entry row, following the two stored entries; columns 3 and 5 are the category
    // and the price.
    typeCell(book, 3, 3, QStringLiteral("경비"));
    typeCell(book, 5, 3, QStringLiteral("45000"));
    // The parent is the frame around the book, so it is resized and pictured in its place; the
    // events must run before positions are measured.
    book.parentWidget()->resize(1100, 560);
    QCoreApplication::processEvents();
    expectBarsWhole(book, "^pnlTop");
    grab(*book.parentWidget(), QStringLiteral("FrmAccount_Edit"));

    FrmAccount_Search picker;
    picker.SetFormMode(&book, QStringLiteral("항목"), QString());
    picker.Refresh_Sheet();
    picker.show();
    QCoreApplication::processEvents();
    expectBarsWhole(picker, "^pnl");
    grab(picker, QStringLiteral("FrmAccount_Search"));
}

TEST_F(BillsWindowLook, RepairWindows)
{
    const qint64 pump = ProductBuilder().name(QStringLiteral("수중펌프 3마력")).goodsCode(QStringLiteral("P-001")).office(3).insert();
    const qint64 shop = ClientBuilder().name(QStringLiteral("대한정비")).office(3).insert();
    RepairBuilder(pump, shop).dates(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-05")).price(125000).check(QStringLiteral("완료")).person(QStringLiteral("김기사")).insert();
    // Only a price is set here, unlike the finished repair above; the dialog below opens this one
    // by its key.
    const qint64 open = RepairBuilder(pump, shop).price(30000).insert();
    auto* list = new FrmRepair_Admin;
    host.add(list);
    QCoreApplication::processEvents();
    list->parentWidget()->resize(1100, 560);
    QCoreApplication::processEvents();
    expectBarsWhole(*list, "^pnlTop");
    grab(*list->parentWidget(), QStringLiteral("FrmRepair_Admin"));

    // A local, so it is destroyed before the fixture's host, to which the list it was given as
    // caller was added.
    FrmRepair_Sub dialog;
    dialog.SetFormMode(UpdateModeEdit, list, open);
    dialog.show();
    QCoreApplication::processEvents();
    expectBarsWhole(dialog, "^pnlTop_");
    grab(dialog, QStringLiteral("FrmRepair_Sub"));
}

}  // namespace
