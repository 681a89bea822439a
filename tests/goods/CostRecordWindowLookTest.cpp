// The cost record windows as a user sees them: no control sticks out of its bar or window and every
// caption fits its control. With EQUIP_GRAB_DIR set, each window is also written there as a PNG.
#include <QRegularExpression>

#include "CostRecordWindowFixture.h"
#include "support/WindowLook.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "ui/FormStyle.h"
#include "ui/SSPanel.h"

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::grab;

// Drives the real cost record windows over seeded records, each test opening them, letting pending
// events lay them out and then measuring. The fixture turns the form style on after the base
// setup, before a window exists. Each window is measured as a whole, then its bars one by one, and
// its picture is taken last, once the layout has settled.
class CostRecordWindowLook : public CostRecordWindowTest {
protected:
    void SetUp() override
    {
        CostRecordWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
    }
};

TEST_F(CostRecordWindowLook, ListWindow)
{
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭 15톤")).insert();
    CostRecordBuilder(truck).date(QStringLiteral("2024-03-15")).kind(QStringLiteral("유류비")).price(1234567).insert();
    CostRecordBuilder(truck)
        .date(QStringLiteral("2024-03-15"))
        .repay(QStringLiteral("적용"))
        .price(98000)
        .remarks(QStringLiteral("타이어"))
        .insert();
    FrmProdInfo_Admin& list = openList();
    press(list, Qt::Key_F5);
    // The list is an MDI child, so its size is set through the subwindow that frames it; the
    // events processed next carry the new size down before anything is measured.
    list.parentWidget()->resize(1100, 560);
    QCoreApplication::processEvents();
    expectNothingCutOff(list);
    for (SSPanel* bar : list.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlTop"))))
        expectNothingCutOff(*bar);
    grab(*list.parentWidget(), QStringLiteral("FrmProdInfo_Admin"));
}

TEST_F(CostRecordWindowLook, EditWindow)
{
    const qint64 truck = ProductBuilder().name(QStringLiteral("덤프트럭")).insert();
    const qint64 key = CostRecordBuilder(truck).price(125000).remarks(QStringLiteral("엔진 오일 교환")).insert();
    FrmProdInfo_Admin& list = openList();
    // Declared after the list is open and destroyed at the end of the test, so the dialog is gone
    // before the fixture's teardown closes the list it was given as caller.
    FrmProdInfo_Sub edit;
    edit.SetFormMode(UpdateModeEdit, &list, key);
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(edit);
    for (SSPanel* bar : edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlBar_"))))
        expectNothingCutOff(*bar);
    // The name lies outside the pnlBar_ pattern of the loop above, so this panel needs its own
    // check.
    expectNothingCutOff(*edit.findChild<QWidget*>(QStringLiteral("pnlRepay")));
    grab(edit, QStringLiteral("FrmProdInfo_Sub"));

    FrmProdInfo_Sub fresh;
    // Key 0 stands for no record, as a new one has no key yet.
    fresh.SetFormMode(UpdateModeNew, &list, 0);
    fresh.show();
    QCoreApplication::processEvents();
    for (SSPanel* bar : fresh.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlBar_"))))
        expectNothingCutOff(*bar);
    grab(fresh, QStringLiteral("FrmProdInfo_Sub_new"));
}

}  // namespace
