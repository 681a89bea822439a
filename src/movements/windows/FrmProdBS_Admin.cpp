/*
 * Sets up the purchase and sale list by describing it to the shared list window and adding two
 * filter fields on top. The description goes to the base constructor before those fields exist, so
 * its filter callbacks hold the addresses of the field pointers and read the fields when a query
 * runs. The constructor then makes the fields, and later queries see their current values.
 */
#include "movements/windows/FrmProdBS_Admin.h"

#include <QComboBox>
#include <QLabel>

#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/MovementDialogs.h"
#include "movements/windows/MovementGrids.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

const QString kName = QStringLiteral("FrmProdBS_Admin");

// Takes the addresses of the caller's pointers, which are still unset at this point; the two
// lambdas follow them when called, so they must not run before the constructor has made both
// fields.
ListWindowDef tradeList(FrmProdBS_Admin* window, QComboBox** kinds, DUText** goods)
{
    ListWindowDef def;
    def.name = kName;
    def.caption = QStringLiteral("매입, 매출 관리");
    def.grid = MovementGrids::PurchaseSales([window, kinds] { return window->kindsOf((*kinds)->currentText()); },
                                            [goods] { return (*goods)->Text(); });
    def.builtInKeys = {1};
    def.remove = &MovementRepo::remove;
    def.editWindow = MovementDialogs::purchaseSaleEntry();
    def.reportNothingFound = false;
    return def;
}

MovementDelete::ListKinds tradeKinds()
{
    return {
        {MovementKind::kPurchase, MovementKind::kSale}, QStringLiteral("매입, 매출이 아닌 자료는 삭제할 수 없습니다."), kName};
}

}  // namespace

FrmProdBS_Admin::FrmProdBS_Admin(QWidget* parent)
    : MovementListWindow(tradeList(this, &cmbSelect, &txtInput), tradeKinds(),
                         QStringLiteral("매입나 매출가 아닌 자료는 수정할 수 없습니다."), parent)
{
    filterCaption(pnlTop(0), QStringLiteral("구분 : "), 60, 900);
    cmbSelect = makeKindCombo(pnlTop(0));
    WindowParts::Place(cmbSelect, 1020, 75, 1500, 330);
    filterCaption(pnlTop(1), QStringLiteral("물품명 : "), 60, 900);
    txtInput = new DUText(pnlTop(1));
    txtInput->setObjectName(QStringLiteral("txtInput"));
    WindowParts::Place(txtInput, 1020, 75, 3000, 330);
    setTabOrder(cmbSelect, txtInput);
    setTabOrder(txtInput, &spList());

    // The edit window was fixed when the definition was made, so a dialog registered afterwards
    // does not enable the buttons of a window already open.
    const bool entryDialog = bool(def().editWindow);
    for (const char* name : {"btnRecAdd", "btnRecEdit"})
        findChild<chameleonButton*>(QString::fromLatin1(name))->setEnabled(entryDialog);
}

void FrmProdBS_Admin::designSheet()
{
    // The base design comes first, and the quantity columns are then set on that grid.
    MovementListWindow::designSheet();
    MovementGrids::DesignQuantityColumns(spList(), 12);
}
