/*
 * Lists the bills that match the period and the four name boxes, and opens the bill window for a
 * new or a chosen one. Both ways in go through openBill, which also takes the row of a bill that
 * was removed again out of the grid. The column numbers tie the parts together: the order in
 * billList decides what writeHeaders, the header spans and the hidden columns refer to. Deleting
 * asks first and leaves the work to BillRules.
 */
#include "bills/windows/FrmBill_Admin.h"

#include <QCheckBox>
#include <algorithm>
#include <iterator>
#include <QLabel>
#include <QPushButton>

#include "bills/rules/BillRules.h"
#include "bills/windows/FrmBill_Sub.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/ListFilters.h"
#include "shell/WindowParts.h"
#include "ui/DialogService.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"

namespace {

const QString kName = QStringLiteral("FrmBill_Admin");
const QString kIgnorePeriod = QStringLiteral("기간무시");
constexpr int kFilterBarTop = 990;
constexpr int kGridBarTop = 1485;

using Grid = RowGridSource<BillListRow>;

// The three helpers turn a pointer to member into a function that gives a cell's text: this one
// for codes in the bill, the next for its texts, the last for names held beside the bill in the
// list row.
std::function<QString(const BillListRow&)> code(qint64 BillRow::*member)
{
    return [member](const BillListRow& r) { return QString::number(r.bill.*member); };
}

std::function<QString(const BillListRow&)> text(QString BillRow::*member)
{
    return [member](const BillListRow& r) { return r.bill.*member; };
}

std::function<QString(const BillListRow&)> name(QString BillListRow::*member)
{
    return [member](const BillListRow& r) { return r.*member; };
}

ListWindowDef billList(FrmBill_Admin* window)
{
    ListWindowDef def;
    def.name = kName;
    def.caption = QStringLiteral("전표 관리");
    // The filter is read through the captured window when a query runs, so the boxes need not
    // exist yet when the base class receives this definition.
    def.grid = std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("전표 Master code"), 12.83, code(&BillRow::billm_code)},
                                  {QStringLiteral("구    분"), 12.83, text(&BillRow::billm_check)},
                                  {QStringLiteral("전표 No"), 12.83, text(&BillRow::billm_serial)},
                                  {QStringLiteral("현장 code"), 12.83, code(&BillRow::billm_out_site_code)},
                                  {QStringLiteral("현 장 명"), 12.83, name(&BillListRow::out_site_name)},
                                  {QStringLiteral("거래처 code"), 12.83, code(&BillRow::billm_out_client_code)},
                                  {QStringLiteral("거 래 처"), 12.83, name(&BillListRow::out_client_name)},
                                  {QStringLiteral("발 송 일"), 12.83, text(&BillRow::billm_out_date)},
                                  {QStringLiteral("현장 code"), 12.83, code(&BillRow::billm_in_site_code)},
                                  {QStringLiteral("현 장 명"), 12.83, name(&BillListRow::in_site_name)},
                                  {QStringLiteral("거래처 code"), 12.83, code(&BillRow::billm_in_client_code)},
                                  {QStringLiteral("거 래 처"), 12.83, name(&BillListRow::in_client_name)},
                                  {QStringLiteral("접 수 일"), 12.83, text(&BillRow::billm_in_date)},
                                  {QStringLiteral("발 송 일"), 12.83, text(&BillRow::billm_out_date2)}},
        [window](const Grid::Each& each) { BillRepo::list(window->Filter(), each); }, &BillRepo::listRow);
    def.builtInKeys = {1};
    // The list deletes through its own RecDelete; this only enables 삭제.
    def.remove = [](qint64 key) { return BillRepo::removeWithItems(key); };
    return def;
}

}  // namespace

FrmBill_Admin::FrmBill_Admin(QWidget* parent) : ListWindow(billList(this), parent)
{
    buildFilters();
    // The list framework's 추가 opens an edit dialog of its own kind; the bill window is a window of its
    // own, so 추가 (and F2, bound to the button) opens it here.
    auto* add = findChild<QPushButton*>(QStringLiteral("btnRecAdd"));
    // Drops every receiver of the button's click, so it has to come before the connect below,
    // which it would otherwise undo.
    disconnect(add, &QPushButton::clicked, nullptr, nullptr);
    connect(add, &QPushButton::clicked, this, &FrmBill_Admin::AddBill);
    add->setEnabled(true);
    findChild<QPushButton*>(QStringLiteral("btnRecEdit"))->setEnabled(true);
}

// Runs the bill window on the stack, so its answers are read before it goes. It is shown only when
// Ready() holds after SetFormMode, but Removed() is asked in both cases.
void FrmBill_Admin::openBill(qint32 mode, qint64 key)
{
    FrmBill_Sub bill(this);
    bill.SetFormMode(mode, this, key);
    if (bill.Ready())
        ExecDialog(bill);
    // A new bill closed as it was made is gone again: so is its row.
    if (bill.Removed()) {
        // Goes from the last row up, so deleting a row does not shift the ones still to be looked
        // at.
        for (int row = spList().MaxRows(); row >= 1; --row) {
            if (GetSelCode(spList(), row) == bill.BillKey())
                DeleteSheetRow(spList(), row, false, true);
        }
    }
    spList().SetFocus();
}

void FrmBill_Admin::AddBill()
{
    openBill(UpdateModeNew, 0);
}

// The active row's key (-2) is read from the grid; 0 means there is no bill to open.
void FrmBill_Admin::EditRecord()
{
    const qint64 key = GetSelCode(spList(), -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 수정할 자료를 선택하세요."));
        spList().SetFocus();
        return;
    }
    openBill(UpdateModeEdit, key);
}

// Makes room for the second filter bar. The grid's bar moves to 1485 twips and loses 1485 - 990 =
// 495 in height, so a bar that began at 990 keeps its lower edge.
void FrmBill_Admin::buildFilters()
{
    SSPanel* top = pnlTop(0);
    ListFilters::LineCaption(top, QStringLiteral("기간 :"), 60, 900);
    const ListFilters::Period period = addPeriod(top, kName, {1020, 75, 3900, 330}, 5040, QStringLiteral("mbTerm"));
    mbTerm = period.mbDate;
    chkTerm = period.chkTerm;
    // The kept state is read as a number's leading digits.
    chkTerm->setChecked(DUTextFormat::LeadingValue(GetSetting(g_sAppTitle, kName, kIgnorePeriod, QStringLiteral("0"))) != 0);

    const ListFilters::Places places = ListFilters::AddPlaces(this, kFilterBarTop, 480);
    pnlTop1 = places.pnlTop1;
    // Copies the pointers of the four boxes. Filter() depends on their order: sending site,
    // sending client, receiving site, receiving client.
    std::copy(std::begin(places.txtSelect), std::end(places.txtSelect), txtSelect);
    const QRect grid = pnlTop(2)->geometry();
    pnlTop(2)->setGeometry(grid.x(), Twips::toPixelsY(kGridBarTop), grid.width(),
                           grid.height() - Twips::toPixelsY(kGridBarTop - kFilterBarTop));
    WindowParts::SetTabOrder(mbTerm, chkTerm, txtSelect[0], txtSelect[1], txtSelect[2], txtSelect[3], &spList());
}

BillRepo::ListFilter FrmBill_Admin::Filter() const
{
    BillRepo::ListFilter filter;
    filter.officeCode = g_nOfficeCode;
    filter.dateFrom = mbTerm->Text1();
    filter.dateTo = mbTerm->Text2();
    filter.ignorePeriod = chkTerm->isChecked();
    filter.outSiteName = txtSelect[0]->Text();
    filter.outClientName = txtSelect[1]->Text();
    filter.inSiteName = txtSelect[2]->Text();
    filter.inClientName = txtSelect[3]->Text();
    return filter;
}

// Fills two header rows. Columns 1 to 3 carry their own heading in both, and the others a group
// heading above their own: column 5 gets "반출현장" over "현 장 명", column 10 "반입현장" over the same text.
void FrmBill_Admin::writeHeaders()
{
    SpreadGrid& grid = spList();
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        const QString own = def().grid->header(c);
        grid.SetText(c, Spread::kHeader, c <= 3 ? own : c <= 8 ? QStringLiteral("반출현장") : QStringLiteral("반입현장"));
        grid.SetText(c, Spread::kHeader + 1, own);
    }
}

void FrmBill_Admin::RefreshList()
{
    ListWindow::RefreshList();
    // Written again after each fill, so that header texts set by the base class do not stay in
    // place of the group headings.
    writeHeaders();
}

void FrmBill_Admin::designSheet()
{
    ListWindow::designSheet();
    SpreadGrid& grid = spList();
    // The second header row has to exist before writeHeaders writes into it. The spans below
    // follow the same groups: columns 1 to 3 two rows high, 4 to 8 and 9 to 14 one row high.
    grid.setColHeaderRows(2);
    writeHeaders();
    for (int c = 1; c <= 3; ++c)
        grid.AddCellSpan(c, Spread::kHeader, 1, 2);
    grid.AddCellSpan(4, Spread::kHeader, 5, 1);
    grid.AddCellSpan(9, Spread::kHeader, 6, 1);
    // The key, "구분" and the four site and client codes stay in the grid unseen; the key in column
    // 1 is still what the edit and delete steps work with.
    for (int col : {1, 6, 4, 11, 9, 2})
        SetColHidden(grid, col, true);
}

// Refuses in order: no bill selected, then the built-in bill with key 1, then a question not
// answered with yes. Only after these does anything change in the database.
void FrmBill_Admin::RecDelete()
{
    SpreadGrid& grid = spList();
    const qint64 key = GetSelCode(grid, -2);
    if (key == 0) {
        MsgInfo(QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
        grid.SetFocus();
        return;
    }
    if (key == 1) {
        MsgInfo(QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."));
        return;
    }
    if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) != vbYes) {
        grid.SetFocus();
        return;
    }
    // The grid row goes only when the delete reports success, so a bill that could not be deleted
    // stays listed.
    if (BillRules::DeleteBill(key))
        DeleteSheetRow(grid, -2, true, true);
    grid.SetFocus();
}
