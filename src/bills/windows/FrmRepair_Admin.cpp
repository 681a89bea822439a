/*
 * Describes the repair list to its ListWindow base: the columns and how each is read from a row,
 * the query, the delete and the edit dialog. The grid source calls filter() whenever its query
 * runs, so the conditions are those the boxes hold at that moment. Loading, deleting and taking
 * over a saved repair each run the base's step first and then add up the price column again, which
 * keeps the total equal to the rows in the grid. The starting period is set in designSheet, after
 * the constructor has built the filter boxes.
 */
#include "bills/windows/FrmRepair_Admin.h"

#include <QCheckBox>
#include <QComboBox>

#include "bills/windows/FrmRepair_Sub.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/WholeNumber.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

const QString kName = QStringLiteral("FrmRepair_Admin");
/// The entries of the state list, in the order of RepairRepo::State.
const QStringList kStates{QStringLiteral("모두보기"), QStringLiteral("수리중"), QStringLiteral("완료")};

// Grid columns count from 1 and must follow the order of the list in repairGrid. ColPrice is 10
// because the price is the tenth entry there; a column inserted in one place only would make the
// total and the hidden columns hit the wrong data.
enum Col {
    ColKey = 1,
    ColCheck,
    ColGoodsKey,
    ColGoodsCode,
    ColGoodsName,
    ColFirmKey,
    ColFirmName,
    ColStart,
    ColEnd,
    ColPrice,
    ColPerson
};

constexpr double kWidth = 14.33;

using Grid = RowGridSource<RepairListRow>;

QString number(qint64 value)
{
    return QString::number(value);
}

// Keeps the bare window pointer inside the query function, so the source must not run a query
// after the window is gone. Codes and prices are turned into plain text here; a price of 12500
// becomes "12500", with neither decimals nor separators.
std::shared_ptr<const GridSource> repairGrid(const FrmRepair_Admin* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{
            {QStringLiteral("수리 code"), kWidth, [](const RepairListRow& r) { return number(r.repair.repair_code); }},
            {QStringLiteral("완료여부"), kWidth, [](const RepairListRow& r) { return r.repair.repair_check; }},
            {QStringLiteral("실물 code"), kWidth, [](const RepairListRow& r) { return number(r.repair.preal_code); }},
            {QStringLiteral("물품CORD"), kWidth, Grid::field(&RepairListRow::prod_prodcode)},
            {QStringLiteral("물 품 명"), kWidth, Grid::field(&RepairListRow::prod_name)},
            {QStringLiteral("거래처 code"), kWidth, [](const RepairListRow& r) { return number(r.repair.client_code); }},
            {QStringLiteral("업 체 명"), kWidth, Grid::field(&RepairListRow::client_name)},
            {QStringLiteral("수리일자"), kWidth, [](const RepairListRow& r) { return r.repair.repair_start_date; }},
            {QStringLiteral("완료일자"), kWidth, [](const RepairListRow& r) { return r.repair.repair_end_date; }},
            {QStringLiteral("수리금액"), kWidth,
             [](const RepairListRow& r) { return QString::number(r.repair.repair_price, 'f', 0); }},
            {QStringLiteral("담당직원"), kWidth, [](const RepairListRow& r) { return r.repair.repair_empname; }}},
        [window](const Grid::Each& each) { RepairRepo::list(window->filter(), each); }, &RepairRepo::listRow);
}

ListWindowDef repairList(const FrmRepair_Admin* window)
{
    return {kName,
            QStringLiteral("물품 이력 관리"),
            repairGrid(window),
            {},
            {1},
            &RepairRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmRepair_Sub(parent); }};
}

}  // namespace

// The base receives this window's pointer before the window is fully constructed. That works
// because the pointer is only stored for later: filter() reads boxes that are null until
// buildFilterControls has run, so no query may start earlier.
FrmRepair_Admin::FrmRepair_Admin(QWidget* parent) : ListWindow(repairList(this), parent)
{
    buildFilterControls();
}

void FrmRepair_Admin::buildFilterControls()
{
    ListFilters::Caption(pnlTop(0), QStringLiteral("lblDate"), QStringLiteral("등록기간 :"), 60, 900);
    const ListFilters::Period period = addPeriod(pnlTop(0), kName, {1020, 45, 3975, 405}, 5070);
    m_mbDate = period.mbDate;
    m_chkTerm = period.chkTerm;

    ListFilters::Caption(pnlTop(1), QStringLiteral("lblSelect"), QStringLiteral("이력구분 :"), 60, 900);
    m_cmbSelect = ListFilters::ListBox(pnlTop(1), QStringLiteral("cmbSelect"), {1020, 60, 1845, 360});
    // The position of an entry is its meaning: filter() casts the selected index straight to the
    // state, so reordering the texts alone would filter by the wrong one.
    m_cmbSelect->addItems(kStates);
    ListFilters::Caption(pnlTop(1), QStringLiteral("lblInput"), QStringLiteral("물품명 :"), 3000, 810);
    m_txtInput = ListFilters::TextBox(pnlTop(1), QStringLiteral("txtInput"), {3870, 60, 2325, 345});

    m_txtPriceSum = addTotalBar(1200, 2535, 15180).txtPriceSum;

    WindowParts::SetTabOrder(m_mbDate, m_chkTerm, m_cmbSelect, m_txtInput);
}

void FrmRepair_Admin::designSheet()
{
    ListWindow::designSheet();
    SetColHidden(spList(), ColGoodsKey, true);
    SetColHidden(spList(), ColFirmKey, true);
    SetNumberCell(spList(), ColPrice, 0);
    // The window's own loading steps come with the grid's design, before its layout file applies: the
    // period runs from the first of the year to today.
    const QDate today = Clock::today();
    m_mbDate->setText1(QDate(today.year(), 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
    m_mbDate->setText2(today.toString(QStringLiteral("yyyy-MM-dd")));
    ListFilters::LoadIgnorePeriod(*m_chkTerm, kName);
}

RepairRepo::ListFilter FrmRepair_Admin::filter() const
{
    RepairRepo::ListFilter f;
    // Taken from the program's global state, not from a box: the user cannot widen the list to
    // another business place here.
    f.officeCode = g_nOfficeCode;
    // The dates are passed along even when the period is ignored; this flag tells the query which
    // case applies.
    f.ignorePeriod = m_chkTerm->isChecked();
    f.dateFrom = m_mbDate->Text1();
    f.dateTo = m_mbDate->Text2();
    // A combo box without a selection reports -1, which is raised to 0, the entry for all repairs.
    // Index 1 gives those under way and index 2 the finished ones.
    f.state = RepairRepo::State(qMax(0, m_cmbSelect->currentIndex()));
    f.goodsText = m_txtInput->Text();
    return f;
}

void FrmRepair_Admin::RefreshList()
{
    ListWindow::RefreshList();
    // Has to follow the base's loading, since the sum is taken from the grid and not from the
    // query.
    ShowPriceSum();
}

void FrmRepair_Admin::RecDelete()
{
    ListWindow::RecDelete();
    // Runs whether or not a row was removed; with unchanged rows it arrives at the same total.
    ShowPriceSum();
}

void FrmRepair_Admin::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    ListWindow::SyncUpdate(eUpdateMode, nCode);
    // A full recount instead of adding the new price: an edited repair overwrites its row, and its
    // former price is no longer known here.
    ShowPriceSum();
}

void FrmRepair_Admin::ShowPriceSum()
{
    // The stored prices, not the shown texts with their separators.
    double total = 0;
    const SpreadModel& sheet = spList().sheet();
    // Rows count from 1 up to and including maxRows. A cell that holds no number adds 0, so 12000,
    // an empty cell and 3500 give 15500.
    for (int row = 1; row <= sheet.maxRows(); ++row)
        total += SpreadModel::parseNumber(sheet.value(ColPrice, row)).value_or(0.0);
    m_txtPriceSum->setText(WholeNumber::roundedText(total));
}
