// The goods windows as a user sees them: no control sticks out of its panel or window, every caption
// fits its control and every date box shows a full date whole. With EQUIP_GRAB_DIR set, each window is
// also written there as a PNG.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>

#include "GoodsWindowFixture.h"
#include "support/TextShownWhole.h"
#include "support/WindowLook.h"
#include "goods/windows/FrmProduct_Admin.h"
#include "goods/windows/FrmProduct_ColumSet.h"
#include "goods/windows/FrmProduct_Search.h"
#include "goods/windows/FrmProduct_Sub.h"
#include "support/builders/ProductBuilder.h"
#include "ui/SSPanel.h"

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::placedControls;

/// Every panel of a window, and the window itself, with nothing cut off.
void expectNothingCutOffAnywhere(QWidget& window)
{
    expectNothingCutOff(window);
    for (SSPanel* panel : window.findChildren<SSPanel*>()) {
        // The search for panels also reaches those nested in other panels. isVisibleTo asks
        // whether a panel would show along with the window, so one hidden on purpose is skipped,
        // as is a panel with no placed controls to measure.
        if (panel->isVisibleTo(&window) && !placedControls(*panel).isEmpty())
            expectNothingCutOff(*panel);
    }
}

// Puts two goods of the user's business place in the database before each test, so the windows
// open on a table with rows. They differ on purpose: only the first carries a print mark, and the
// second's price of 3000000000 is above the signed 32-bit limit of 2147483647.
class GoodsWindowLook : public GoodsWindowTest {
protected:
    void SetUp() override
    {
        GoodsWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
        ProductBuilder()
            .name(QStringLiteral("비계 파이프"))
            .stand(QStringLiteral("48.6×2.4"))
            .className(QStringLiteral("자 재"))
            .goodsCode(QStringLiteral("0000000001"))
            .bought(QStringLiteral("2021-03-02"), 1250000)
            .office(kOffice)
            .printMark(QStringLiteral("표시"))
            .insert();
        ProductBuilder()
            .name(QStringLiteral("굴삭기 0.6㎥"))
            .stand(QStringLiteral("DX140W"))
            .className(QStringLiteral("중장비"))
            .goodsCode(QStringLiteral("0000000002"))
            .bought(QStringLiteral("2019-11-20"), 3000000000)
            .office(kOffice)
            .insert();
    }
};

TEST_F(GoodsWindowLook, ListWindow)
{
    FrmProduct_Admin& list = openChild<FrmProduct_Admin>();
    // The parent is the MDI frame around the list, so the list itself gets the 1100 by 600 less
    // the frame's border and title.
    list.parentWidget()->resize(1100, 600);
    // Delivers the pending resize and layout events first; otherwise the check could measure
    // positions from before the resize.
    QCoreApplication::processEvents();
    expectNothingCutOffAnywhere(list);
    grab(*list.parentWidget(), QStringLiteral("FrmProduct_Admin"));
}

TEST_F(GoodsWindowLook, EditDialog)
{
    FrmProduct_Sub edit;
    // Stands in as the calling list window, under that window's object name.
    GoodsCaller list(QStringLiteral("FrmProduct_Admin"));
    edit.SetFormMode(UpdateModeNew, &list, 0, QString());
    edit.show();
    QCoreApplication::processEvents();
    expectNothingCutOffAnywhere(edit);
    const QList<SSPanel*> labels = edit.findChildren<SSPanel*>(QRegularExpression(QStringLiteral("^pnlLabel_")));
    // The exact count also catches a pattern that matches nothing. Adding, removing or renaming a
    // pnlLabel_ panel means changing the 33.
    EXPECT_EQ(33, labels.size());
    grab(edit, QStringLiteral("FrmProduct_Sub"));
    TextShownWhole::expectDatesShownWhole(edit, QStringLiteral("FrmProduct_Sub"));
}

TEST_F(GoodsWindowLook, Picker)
{
    FrmProduct_Search search;
    // No caller is given, since the test picks no goods and needs no call back.
    search.SetFormMode(nullptr, QString());
    search.Refresh_Sheet();
    search.show();
    QCoreApplication::processEvents();
    expectNothingCutOffAnywhere(search);
    grab(search, QStringLiteral("FrmProduct_Search"));
}

TEST_F(GoodsWindowLook, ColumnChoice)
{
    // The main area holds the list until TearDown, so it outlives the dialog, a local that points
    // to it.
    FrmProduct_Admin& list = openChild<FrmProduct_Admin>();
    FrmProduct_ColumSet dialog(&list);
    dialog.SetFormMode(&list);
    dialog.show();
    QCoreApplication::processEvents();
    expectNothingCutOffAnywhere(dialog);
    grab(dialog, QStringLiteral("FrmProduct_ColumSet"));
}

}  // namespace
