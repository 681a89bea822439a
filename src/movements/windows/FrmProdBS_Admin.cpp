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

ListWindowSpec tradeList(FrmProdBS_Admin* window, QComboBox** kinds, DUText** goods)
{
    ListWindowSpec spec;
    spec.name = kName;
    spec.caption = QStringLiteral("매입, 매출 관리");
    spec.grid = MovementGrids::PurchaseSales([window, kinds] { return window->kindsOf((*kinds)->currentText()); },
                                             [goods] { return (*goods)->Text(); });
    spec.builtInKeys = {1};
    spec.remove = &MovementRepo::remove;
    spec.editWindow = MovementDialogs::purchaseSaleEntry();
    spec.reportNothingFound = false;
    return spec;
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

    const bool entryDialog = bool(spec().editWindow);
    for (const char* name : {"btnRecAdd", "btnRecEdit"})
        findChild<chameleonButton*>(QString::fromLatin1(name))->setEnabled(entryDialog);
}

void FrmProdBS_Admin::designSheet()
{
    MovementListWindow::designSheet();
    MovementGrids::DesignQuantityColumns(spList(), 12);
}
