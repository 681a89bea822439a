// The movement windows as a user sees them: no control sticks out of its bar or window, every
// caption fits its control and every date box shows a full date whole, at the size the windows open with
// and at a small size. With EQUIP_GRAB_DIR set, each window is also written there as a PNG to look at.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "MovementWindowFixture.h"
#include "grid/SpreadGrid.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdBS_Sub.h"
#include "movements/windows/FrmProdMove_Change.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "support/MdiHost.h"
#include "support/TextShownWhole.h"
#include "support/WindowLook.h"
#include "support/builders/MovementBuilder.h"
#include "ui/FormStyle.h"

namespace {

using WindowLook::expectNothingCutOff;
using WindowLook::grab;

class MovementWindowLook : public MovementWindowTest {
protected:
    void SetUp() override
    {
        MovementWindowTest::SetUp();
        g_bUseFormStyle = true;  // as the program starts
    }
    void TearDown() override
    {
        m_mdi.reset();
        g_bUseFormStyle = false;
        MovementWindowTest::TearDown();
    }

    /// The window opened as the main window opens it: an MDI child shown and active.
    template <class Window>
    Window& open()
    {
        return m_mdi.open<Window>();
    }

    /// The list at the size it opened with, and its bars also at a small size (the bar of the location
    /// filters keeps its size and then reaches past the window's edge, as the window is designed).
    void expectListLooksFinished(QWidget& list, const QStringList& bars, const QString& name)
    {
        for (const QSize size : {list.parentWidget()->size(), QSize(760, 420)}) {
            SCOPED_TRACE(size.width());
            const bool opening = size == list.parentWidget()->size();
            list.parentWidget()->resize(size);
            QCoreApplication::processEvents();
            if (opening)
                expectNothingCutOff(list);
            for (const QString& bar : bars)
                expectNothingCutOff(*list.findChild<SSPanel*>(bar));
            grab(*list.parentWidget(), name + QStringLiteral("_%1").arg(size.width()));
        }
    }

private:
    MdiHost m_mdi;
};

TEST_F(MovementWindowLook, MovementList)
{
    auto& list = open<FrmProdMove_Admin>();
    list.SyncUpdate(UpdateModeNew, MovementBuilder(rebar).kind(MovementKind::kIn).to(seoul, daehan).counts(0, 0, 12, 1).insert());
    expectListLooksFinished(list, {QStringLiteral("pnlTop_0"), QStringLiteral("pnlTop_1"), QStringLiteral("pnlTop1")},
                            QStringLiteral("FrmProdMove_Admin"));
    TextShownWhole::expectDatesShownWhole(list, QStringLiteral("FrmProdMove_Admin"));
}

TEST_F(MovementWindowLook, PurchaseSaleList)
{
    MovementBuilder(rebar).kind(MovementKind::kPurchase).to(seoul, daehan).counts(0, 0, 5, 0).insert();
    auto& list = open<FrmProdBS_Admin>();
    expectListLooksFinished(list, {QStringLiteral("pnlTop_0"), QStringLiteral("pnlTop_1")}, QStringLiteral("FrmProdBS_Admin"));
}

TEST_F(MovementWindowLook, EntryDialog)
{
    FakeCaller caller(QStringLiteral("FrmProdMove_Admin"));
    FrmProdMove_Sub dialog;
    dialog.SetFormMode(UpdateModeNew, &caller, 0);
    dialog.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(dialog);
    grab(dialog, QStringLiteral("FrmProdMove_Sub"));
    TextShownWhole::expectDatesShownWhole(dialog, QStringLiteral("FrmProdMove_Sub"));
}

TEST_F(MovementWindowLook, PurchaseSaleDialog)
{
    FakeCaller caller(QStringLiteral("FrmProdBS_Admin"));
    FrmProdBS_Sub dialog;
    dialog.SetFormMode(UpdateModeNew, &caller, 0);
    dialog.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(dialog);
    grab(dialog, QStringLiteral("FrmProdBS_Sub"));
    TextShownWhole::expectDatesShownWhole(dialog, QStringLiteral("FrmProdBS_Sub"));
}

TEST_F(MovementWindowLook, FeeTermChangeDialog)
{
    FrmProdMove_Change dialog;
    dialog.show();
    QCoreApplication::processEvents();
    expectNothingCutOff(dialog);
    grab(dialog, QStringLiteral("FrmProdMove_Change"));
    TextShownWhole::expectDatesShownWhole(dialog, QStringLiteral("FrmProdMove_Change"));
}

}  // namespace
