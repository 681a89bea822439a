#include "bills/windows/FrmRepair_Admin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "bills/windows/FrmRepair_Sub.h"
#include "controls/DUTerm.h"
#include "controls/DUText.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

const QString kName = QStringLiteral("FrmRepair_Admin");
const QString kIgnorePeriodKey = QStringLiteral("기간무시");
/// The entries of the state list, in the order of RepairRepo::State.
const QStringList kStates{QStringLiteral("모두보기"), QStringLiteral("수리중"), QStringLiteral("완료")};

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

constexpr int kBarHeight = 480;
constexpr int kTotalBarTop = 990;
constexpr int kGridBarTop = 1470;
constexpr int kOpenWidth = 15300;
constexpr int kOpenHeight = 9195;
constexpr double kWidth = 14.33;

using Grid = RowGridSource<RepairListRow>;

QString number(qint64 value)
{
    return QString::number(value);
}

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

QLabel* caption(QWidget* bar, const char* name, const QString& text, int left, int width)
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(label, left, 75, width, 330);
    return label;
}

}  // namespace

FrmRepair_Admin::FrmRepair_Admin(QWidget* parent) : ListWindow(repairList(this), parent)
{
    buildFilterControls();
}

void FrmRepair_Admin::buildFilterControls()
{
    caption(pnlTop(0), "lblDate", QStringLiteral("등록기간 :"), 60, 900);
    m_mbDate = new DUTerm(pnlTop(0));
    m_mbDate->setObjectName(QStringLiteral("mbDate"));
    WindowParts::Place(m_mbDate, 1020, 45, 3975, 405);
    m_chkTerm = new QCheckBox(QStringLiteral("기간무시"), pnlTop(0));
    m_chkTerm->setObjectName(QStringLiteral("chkTerm"));
    WindowParts::Place(m_chkTerm, 5070, 90, 1200, 300);
    connect(m_chkTerm, &QCheckBox::clicked, this, [](bool ticked) {
        SaveSetting(g_sAppTitle, kName, kIgnorePeriodKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    });

    caption(pnlTop(1), "lblSelect", QStringLiteral("이력구분 :"), 60, 900);
    m_cmbSelect = new QComboBox(pnlTop(1));
    m_cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    m_cmbSelect->addItems(kStates);
    WindowParts::Place(m_cmbSelect, 1020, 60, 1845, 360);
    caption(pnlTop(1), "lblInput", QStringLiteral("물품명 :"), 3000, 810);
    m_txtInput = new DUText(pnlTop(1));
    m_txtInput->setObjectName(QStringLiteral("txtInput"));
    m_txtInput->setIMEMode(10);
    WindowParts::Place(m_txtInput, 3870, 60, 2325, 345);

    auto* totalBar = WindowParts::Bar(this, QStringLiteral("pnlTop1"));
    WindowParts::Place(totalBar, 0, kTotalBarTop, 15180, kBarHeight);
    QLabel* sumLabel = caption(totalBar, "lblPriceSum", QStringLiteral("총합계금액 :"), 60, 1200);
    QFont bold = sumLabel->font();
    bold.setBold(true);
    sumLabel->setFont(bold);
    m_txtPriceSum = new DUText(totalBar);
    m_txtPriceSum->setObjectName(QStringLiteral("txtPriceSum"));
    m_txtPriceSum->setAcceptType(1);
    m_txtPriceSum->setShowSeparate(true);
    m_txtPriceSum->setEnabled(false);
    m_txtPriceSum->setBackColor(16777152);
    QFont large(QStringLiteral("굴림"));
    large.setPointSizeF(14.25);
    large.setBold(true);
    m_txtPriceSum->setFont(large);
    m_txtPriceSum->setText(QStringLiteral("0"));
    WindowParts::Place(m_txtPriceSum, 1320, 45, 2535, 390);

    WindowParts::Place(pnlTop(2), 0, kGridBarTop, kOpenWidth, kOpenHeight - kGridBarTop);
    WindowParts::Place(&spList(), 45, 45, kOpenWidth - 105, kOpenHeight - kGridBarTop - 105);

    setTabOrder(m_mbDate, m_chkTerm);
    setTabOrder(m_chkTerm, m_cmbSelect);
    setTabOrder(m_cmbSelect, m_txtInput);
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
    m_chkTerm->setChecked(GetSetting(g_sAppTitle, kName, kIgnorePeriodKey, QStringLiteral("0")).toInt() != 0);
}

RepairRepo::ListFilter FrmRepair_Admin::filter() const
{
    RepairRepo::ListFilter f;
    f.officeCode = g_nOfficeCode;
    f.ignorePeriod = m_chkTerm->isChecked();
    f.dateFrom = m_mbDate->Text1();
    f.dateTo = m_mbDate->Text2();
    f.state = RepairRepo::State(qMax(0, m_cmbSelect->currentIndex()));
    f.goodsText = m_txtInput->Text();
    return f;
}

void FrmRepair_Admin::RefreshList()
{
    ListWindow::RefreshList();
    ShowPriceSum();
}

void FrmRepair_Admin::RecDelete()
{
    ListWindow::RecDelete();
    ShowPriceSum();
}

void FrmRepair_Admin::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    ListWindow::SyncUpdate(eUpdateMode, nCode);
    ShowPriceSum();
}

void FrmRepair_Admin::ShowPriceSum()
{
    // The stored prices, not the shown texts with their separators.
    double total = 0;
    const SpreadModel& sheet = spList().sheet();
    for (int row = 1; row <= sheet.maxRows(); ++row)
        total += SpreadModel::parseNumber(sheet.value(ColPrice, row)).value_or(0.0);
    m_txtPriceSum->setText(QString::number(qRound64(total)));
}
