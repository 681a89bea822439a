/*
 * Puts the filter controls of a movement list onto a shared list window and turns their state into
 * the query's filter. The constructor first hands the base class a definition of grid, deletion
 * and edit dialog, then builds the controls. The grid holds a callback to Filter(), which reads
 * the controls afresh on each call, so no copy of the filter has to be kept in step. The batch fee
 * change stands apart from this path and runs through a handler registered in MovementDialogs.
 */
#include "movements/windows/FrmProdMove_Admin.h"

#include <QCheckBox>
#include <algorithm>
#include <iterator>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>

#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/windows/FrmProdMove_Sub.h"
#include "movements/windows/MovementDialogs.h"
#include "movements/windows/MovementGrids.h"
#include "shell/ListFilters.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

// Serves as object name of the list and as section of its settings, so a change here also loses
// the kept state of the period box.
const QString kName = QStringLiteral("FrmProdMove_Admin");
const QString kIgnorePeriod = QStringLiteral("기간무시");
/// Top of the bar of the location filters and of the grid's bar below it (twips).
constexpr int kFilterBarTop = 990;
// The filter bar ends at 990 + 480 = 1470, which leaves 15 twips free above the grid's bar.
constexpr int kGridBarTop = 1485;
constexpr int kBarHeight = 480;

// Called while the base class is still being constructed, so the window pointer may only be stored
// here. The callback dereferences the filter controls, which are null until buildFilters has run.
ListWindowDef stockList(FrmProdMove_Admin* window)
{
    ListWindowDef def;
    def.name = kName;
    def.caption = QStringLiteral("입고, 출고 관리");
    def.grid = MovementGrids::StockMoves([window] { return window->Filter(); });
    def.builtInKeys = {1};
    def.remove = &MovementRepo::remove;
    def.editWindow = [](QWidget* parent) -> EditDialog* { return new FrmProdMove_Sub(parent); };
    def.refreshOnLoad = false;
    def.reportNothingFound = false;
    return def;
}

// Limits deletion to stock-ins and stock-outs; the text is the refusal for a row of another kind.
MovementDelete::ListKinds stockKinds()
{
    return {{MovementKind::kIn, MovementKind::kOut}, QStringLiteral("입고, 출고가 아닌 자료는 삭제할 수 없습니다."), kName};
}

}  // namespace

FrmProdMove_Admin::FrmProdMove_Admin(QWidget* parent)
    : MovementListWindow(stockList(this), stockKinds(), QStringLiteral("입고나 출고가 아닌 자료는 수정할 수 없습니다."), parent)
{
    buildFilters();
}

void FrmProdMove_Admin::buildFilters()
{
    SSPanel* top = pnlTop(0);
    filterCaption(top, QStringLiteral("투입일자 :"), 60, 900);
    const ListFilters::Period period = addPeriod(top, kName, {1020, 75, 3900, 330}, 5040, QStringLiteral("mbTerm"));
    mbTerm = period.mbDate;
    chkTerm = period.chkTerm;
    // The kept state is read as a number's leading digits.
    chkTerm->setChecked(DUTextFormat::LeadingValue(GetSetting(g_sAppTitle, kName, kIgnorePeriod, QStringLiteral("0"))) != 0);
    btnInfoChange = WindowParts::Button(top, QStringLiteral("btnInfoChange"), QStringLiteral("정보변경"));
    // The left position is provisional: resizeEvent moves the button to the right edge.
    btnInfoChange->move(0, Twips::toPixelsY(45));
    // Decided once, at construction: a handler registered later does not enable the button of a
    // window that is already open.
    btnInfoChange->setEnabled(bool(MovementDialogs::feeTermChange()));
    connect(btnInfoChange, &QPushButton::clicked, this, &FrmProdMove_Admin::InfoChange);

    SSPanel* second = pnlTop(1);
    filterCaption(second, QStringLiteral("구분 :"), 60, 900);
    cmbSelect = makeKindCombo(second);
    WindowParts::Place(cmbSelect, 1020, 75, 1500, 330);
    filterCaption(second, QStringLiteral("물품명 :"), 2640, 900);
    txtInput = new DUText(second);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    WindowParts::Place(txtInput, 3600, 75, 3000, 330);

    const ListFilters::Places places = ListFilters::AddPlaces(this, kFilterBarTop, kBarHeight);
    pnlTop1 = places.pnlTop1;
    // The order of these four boxes is fixed by Filter(), which reads them by index as source
    // site, source firm, destination site and destination firm.
    std::copy(std::begin(places.txtSelect), std::end(places.txtSelect), txtSelect);
    const QRect grid = pnlTop(2)->geometry();
    // The grid's bar moves down to make room for the location filters and loses 1485 - 990 = 495
    // twips of height, so a bar that began at 990 keeps its bottom edge.
    pnlTop(2)->setGeometry(grid.x(), Twips::toPixelsY(kGridBarTop), grid.width(),
                           grid.height() - Twips::toPixelsY(kGridBarTop - 990));

    // Tab order: the filters from the top left, then the grid.
    WindowParts::SetTabOrder(mbTerm, chkTerm, cmbSelect, txtInput, txtSelect[0], txtSelect[1], txtSelect[2], txtSelect[3],
                             &spList());
}

MovementListRepo::StockMoveFilter FrmProdMove_Admin::Filter() const
{
    MovementListRepo::StockMoveFilter filter;
    filter.kinds = kindsOf(cmbSelect->currentText());
    filter.dateFrom = mbTerm->Text1();
    filter.dateTo = mbTerm->Text2();
    filter.ignorePeriod = chkTerm->isChecked();
    filter.goodsName = txtInput->Text();
    filter.outSiteName = txtSelect[0]->Text();
    filter.outClientName = txtSelect[1]->Text();
    filter.inSiteName = txtSelect[2]->Text();
    filter.inClientName = txtSelect[3]->Text();
    return filter;
}

void FrmProdMove_Admin::designSheet()
{
    MovementListWindow::designSheet();
    MovementGrids::DesignQuantityColumns(spList(), 14);
}

void FrmProdMove_Admin::resizeEvent(QResizeEvent* event)
{
    MovementListWindow::resizeEvent(event);
    // The button is still null if a resize arrives before buildFilters has made it. It is
    // realigned only when FrmResizeLimit returns true.
    if (btnInfoChange && FrmResizeLimit(this, -1, -1))
        CtrlAlignRight(btnInfoChange, Twips::fromPixelsX(width()), 4);
}

void FrmProdMove_Admin::InfoChange()
{
    const MovementDialogs::FeeTermChange& change = MovementDialogs::feeTermChange();
    // An empty handler ends the call before the warning, since this method is public and can be
    // reached without the button.
    if (!change)
        return;
    const QString warning =
        QStringLiteral("물품의 정보 변경 시\r\n자동으로 해당 물품이 일괄적으로\r\n입고, 출고가 이루어 집니다.\r\n"
                       "그래도 계속 수행하시겠습니까?");
    // Only an explicit No stops here; Yes is the default answer.
    if (messageService().showMessage({warning, g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbYes}) == vbNo)
        return;
    change(this);
}
