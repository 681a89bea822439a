/*
 * Builds the cost record list on ListWindow from a definition (grid source, delete function,
 * dialog factory) and adds the filter boxes above the grid. The grid source calls filter() when a
 * query runs, so the boxes are read at that moment and not when they change. A query, a delete and
 * a saved record all end in ShowPriceSum, which adds up the grid and not the database. A goods
 * lookup answers through InputData, which leaves the key in the Tag that filter() reads.
 */
#include "goods/windows/FrmProdInfo_Admin.h"

#include <QCheckBox>
#include <QComboBox>

#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DUTextFormat.h"
#include "db/modMDB_Func.h"
#include "goods/rules/CostRecordStore.h"
#include "goods/windows/FrmProdInfo_Sub.h"
#include "goods/windows/GoodsLookup.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

const QString kName = QStringLiteral("FrmProdInfo_Admin");
const QString kAllKinds = QStringLiteral("모두보기");

/// Columns of the grid, counted from 1.
enum Col { ColKey = 1, ColGoodsKey, ColName, ColStand, ColCarNumber, ColKind, ColDate, ColPrice, ColRepay, ColRemarks };

using Grid = RowGridSource<ProductInfoListRow>;

QString priceText(const ProductInfoListRow& r)
{
    return CostRecordStore::AmountText(r.info.pinfo_price);
}

// The window pointer is only stored here. This runs while the base class is being constructed,
// before the filter boxes exist, so filter() must not be called until buildFilterControls has made
// them. The columns stand in the order of Col, whose numbers the design and the total use.
std::shared_ptr<const GridSource> costGrid(const FrmProdInfo_Admin* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{
            {QStringLiteral("이력 code"), 8, [](const ProductInfoListRow& r) { return QString::number(r.info.pinfo_code); }},
            {QStringLiteral("물품 code"), 8, [](const ProductInfoListRow& r) { return QString::number(r.info.prod_code); }},
            {QStringLiteral("물 품 명"), 22, Grid::field(&ProductInfoListRow::prod_name)},
            {QStringLiteral("규    격"), 14, Grid::field(&ProductInfoListRow::prod_stand)},
            {QStringLiteral("차량번호"), 12, Grid::field(&ProductInfoListRow::prod_car_number)},
            {QStringLiteral("이력구분"), 16, [](const ProductInfoListRow& r) { return r.info.pinfo_check; }},
            {QStringLiteral("등록일자"), 11, [](const ProductInfoListRow& r) { return r.info.pinfo_date; }},
            {QStringLiteral("지불비용"), 13, &priceText},
            {QStringLiteral("감가상각"), 9, [](const ProductInfoListRow& r) { return r.info.pinfo_repay_check; }},
            {QStringLiteral("비    고"), 30, [](const ProductInfoListRow& r) { return r.info.pinfo_bigo; }}},
        [window](const Grid::Each& each) { ProductInfoRepo::list(window->filter(), each); }, &ProductInfoRepo::listRow);
}

ListWindowDef costList(const FrmProdInfo_Admin* window)
{
    return {kName,
            QStringLiteral("물품 관리 II"),
            costGrid(window),
            {},
            {1},
            &ProductInfoRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmProdInfo_Sub(parent); },
            // The list stays empty until the first query.
            false};
}

}  // namespace

FrmProdInfo_Admin::FrmProdInfo_Admin(QWidget* parent) : ListWindow(costList(this), parent)
{
    buildFilterControls();
}

void FrmProdInfo_Admin::buildFilterControls()
{
    ListFilters::Caption(pnlTop(0), QStringLiteral("lblDate"), QStringLiteral("등록기간 :"), 60, 1020);
    const ListFilters::Period period = addPeriod(pnlTop(0), kName, {1140, 45, 3960, 390}, 5220);
    m_mbDate = period.mbDate;
    m_chkTerm = period.chkTerm;

    ListFilters::Caption(pnlTop(1), QStringLiteral("lblSelect"), QStringLiteral("이력구분 :"), 60, 1020);
    m_cmbSelect = ListFilters::ListBox(pnlTop(1), QStringLiteral("cmbSelect"), {1140, 60, 3960, 360});
    ListFilters::Caption(pnlTop(1), QStringLiteral("lblInput"), QStringLiteral("물품명 :"), 5160, 900);
    m_txtInput = ListFilters::TextBox(pnlTop(1), QStringLiteral("txtInput"), {6120, 60, 3000, 360});
    MakeLookupBox(*m_txtInput);
    // Key code 13 is Enter. The lookup gets the window itself, because the goods picked come back
    // through InputData and not as a return value.
    connect(m_txtInput, &DUText::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 13)
            GoodsLookup::Run(*this, m_txtInput->Text());
    });

    m_txtPriceSum = addTotalBar(1380, 3300).txtPriceSum;

    // Tab order of the filters: period, 기간무시, kind, goods.
    WindowParts::SetTabOrder(m_mbDate, m_chkTerm, m_cmbSelect, m_txtInput);
}

// Works on the filter boxes as well as the grid, so it may run only after buildFilterControls has
// set their pointers.
void FrmProdInfo_Admin::designSheet()
{
    ListWindow::designSheet();
    SetColHidden(spList(), ColGoodsKey, true);
    SetNumberCell(spList(), ColPrice, 0);
    // The window's own loading steps come with the grid's design, before its layout file applies.
    FillCheckCombo();
    InitFilter();
    ListFilters::LoadIgnorePeriod(*m_chkTerm, kName);
}

void FrmProdInfo_Admin::FillCheckCombo()
{
    m_cmbSelect->clear();
    m_cmbSelect->addItem(kAllKinds);
    try {
        m_cmbSelect->addItems(ProductInfoRepo::costKinds());
    } catch (const AppError& error) {
        // A failed read is reported and loading goes on; the list then holds just "모두보기", which
        // was added before the query.
        ShowDBQueryFailure(error);
    }
    SelectComboText(kAllKinds);
}

void FrmProdInfo_Admin::SelectComboText(const QString& text)
{
    if (text.isEmpty())
        return;
    // An empty or unknown text leaves the current choice as it is.
    const int index = m_cmbSelect->findText(text, Qt::MatchExactly);
    if (index >= 0)
        m_cmbSelect->setCurrentIndex(index);
}

void FrmProdInfo_Admin::InitFilter()
{
    m_mbDate->ToDay();
    m_txtInput->setText(QString());
}

// A kind index of 0, or -1 when nothing is chosen, leaves costKind as a new ListFilter has it.
ProductInfoRepo::ListFilter FrmProdInfo_Admin::filter() const
{
    ProductInfoRepo::ListFilter f;
    f.ignorePeriod = m_chkTerm->isChecked();
    f.dateFrom = m_mbDate->Text1();
    f.dateTo = m_mbDate->Text2();
    // The first entry of the kind list is "모두보기"; any other entry, the empty kind too, is a kind.
    if (m_cmbSelect->currentIndex() > 0)
        f.costKind = m_cmbSelect->currentText();
    f.goodsText = m_txtInput->Text();
    // The Tag is text, so its leading number becomes the key: after a pick of goods 57 the filter
    // carries 57 here and the name in goodsText.
    f.goodsCode = qint64(DUTextFormat::LeadingValue(m_txtInput->Tag()));
    return f;
}

void FrmProdInfo_Admin::listRefreshed()
{
    ShowPriceSum();
}

void FrmProdInfo_Admin::RecDelete()
{
    ListWindow::RecDelete();
    // Also runs when the base deleted nothing; the total is computed anew each time, so an extra
    // call does no harm.
    ShowPriceSum();
}

void FrmProdInfo_Admin::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    // The base has to put the saved row into the grid first, because the total is read from there.
    ListWindow::SyncUpdate(eUpdateMode, nCode);
    ShowPriceSum();
}

void FrmProdInfo_Admin::ShowPriceSum()
{
    // The stored amounts, not the shown texts with their separators.
    double total = 0;
    const SpreadModel& sheet = spList().sheet();
    // Data rows count from 1. A cell without a number adds 0, so amounts of 1200, none and 300
    // give 1500.
    for (int row = 1; row <= sheet.maxRows(); ++row)
        total += SpreadModel::parseNumber(sheet.value(ColPrice, row)).value_or(0.0);
    m_txtPriceSum->setText(CostRecordStore::AmountText(total));
}

void FrmProdInfo_Admin::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    static const CallerNames answering{QStringLiteral("FrmProduct_Search"), QStringLiteral("FrmProduct_Sub")};
    if (!answering.contains(frmTemp))
        return;
    // The name goes in before the key: a change of the text drops the key in the Tag, so the other
    // order would lose the goods just picked.
    TakeIntoLookupBox(*m_txtInput, nCode, sName);
}
