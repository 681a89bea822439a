/*
 * Builds the fixed-size dialog of one cost record and moves its values between the boxes and
 * CostRecordStore. The constructor makes the boxes, connects them and then loads the form; DispRec
 * fills them from a stored record. At a save, CheckFields and SaveRecord each build a fresh
 * request() from the boxes, so the checked and the written values are gathered in the same way.
 * Lookups answer by callback, goods through InputData and cost kinds through InputData2.
 */
#include "goods/windows/FrmProdInfo_Sub.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "bills/repo/AccountRepo.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"
#include "goods/windows/GoodsLookup.h"
#include "shell/FormBars.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

// The values are the indexes of txtData, from GoodsName 0 to Price 4; FieldCount must stay last,
// since its value, 5, is the number of boxes made.
enum Field { GoodsName, Stand, CarNumber, CostKind, Price, FieldCount };

constexpr int kWidth = 8295;
constexpr int kHeight = 5130;

/// The kind of value the cost-kind box asks the cash book's picker for: item names.
const QString kItemKind = QStringLiteral("항목");

EditDialogDef costEdit()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmProdInfo_Sub");
    def.designCaption = QStringLiteral("물품 관리 II");
    def.newCaption = QStringLiteral("물품 관리 II - 『신규등록』");
    def.editCaption = QStringLiteral("물품 관리 II - 『수정』");
    def.listWindow = QStringLiteral("FrmProdInfo_Admin");
    def.syncUpdateCallers = CallerNames{QStringLiteral("FrmProdInfo_Admin")};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

}  // namespace

FrmProdInfo_Sub::FrmProdInfo_Sub(QWidget* parent) : EditDialog(costEdit(), parent)
{
    // The order is fixed: connectFields uses the boxes that buildFields makes, and Form_Load comes
    // last so that boxes and handlers are ready. It cannot move to the base constructor, where the
    // overrides of this class are not yet in force.
    buildFields();
    connectFields();
    Form_Load();
}

void FrmProdInfo_Sub::buildFields()
{
    makeTextBoxes(FieldCount);
    txtData[GoodsName]->setIMEMode(10);
    txtData[CostKind]->setIMEMode(10);
    // These two show what the goods row holds and take no typing; InputData and DispRec fill them,
    // and goodsNameChanged empties them.
    for (int i : {Stand, CarNumber}) {
        txtData[size_t(i)]->setEnabled(false);
        txtData[size_t(i)]->setLocked(true);
    }
    txtData[Price]->setAcceptType(1);
    txtData[Price]->setShowSeparate(true);
    auto* date = new DUDateAdv(this);
    date->setObjectName(QStringLiteral("mbDate_0"));
    date->setIndex(0);
    mbDate.push_back(date);

    auto* repay = new QWidget(this);
    repay->setObjectName(QStringLiteral("pnlRepay"));
    auto* repayLayout = new QHBoxLayout(repay);
    repayLayout->setContentsMargins(0, 0, 0, 0);
    m_repayGroup = new QButtonGroup(this);
    // The index ties caption, object name and group id together: 0 is applied, 1 is not applied.
    // The captions are the very constants that setRepay compares and repayChoice returns, so
    // changing a caption changes the stored value.
    const QString captions[2] = {CostRecordStore::kRepayApplied, CostRecordStore::kRepayNotApplied};
    for (int i = 0; i < 2; ++i) {
        m_optRepay[i] = new QRadioButton(captions[i], repay);
        m_optRepay[i]->setObjectName(QStringLiteral("optRepay_%1").arg(i));
        m_repayGroup->addButton(m_optRepay[i], i);
        repayLayout->addWidget(m_optRepay[i]);
    }
    repayLayout->addStretch();

    txtBigo = new QPlainTextEdit(this);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    // Tab leaves the remarks instead of writing a tab character, so the tab order set below can go
    // on to the buttons.
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    FormBars bars(this, WindowParts::DialogInnerWidth(kWidth));
    bars.beginBar(QStringLiteral("pnlBar_0"));
    bars.line(QStringLiteral("*물품선택"), txtData[GoodsName]);
    bars.line(QStringLiteral(" 규    격"), txtData[Stand], QStringLiteral(" 차량번호"), txtData[CarNumber]);
    bars.line(QStringLiteral(" 이력구분"), txtData[CostKind]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_1"));
    bars.line(QStringLiteral(" 등록일자"), mbDate[0], QStringLiteral(" 지불비용"), txtData[Price]);
    bars.line(QStringLiteral(" 감가상각"), repay);
    bars.endBar();
    const int buttonBar = 555;
    // The remarks take the height the other bars leave, so this must be computed after the two
    // bars above are ended. With an inner height of, say, 4700, a top of 2000, and gap and margin
    // of 60 each, 4700 - 2000 - 60 - 555 - 60 leaves 2025.
    const int noteBar = WindowParts::DialogInnerHeight(kHeight) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlBar_2"));
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlBar_3"), buttonBar), bars.barWidth());

    // The standard and the vehicle number are left out, because disabled boxes cannot take the
    // focus.
    WindowParts::SetTabOrder(txtData[GoodsName], txtData[CostKind], mbDate[0], txtData[Price], m_optRepay[0], m_optRepay[1],
                             txtBigo, m_chkCun, m_btnSave, m_btnClose);
}

void FrmProdInfo_Sub::connectFields()
{
    // Stands before the Change connection below: Qt runs slots in the order they were connected,
    // so the lookup box resets its Tag before goodsNameChanged is called.
    MakeLookupBox(*txtData[GoodsName]);
    connect(txtData[GoodsName], &DUText::Change, this, &FrmProdInfo_Sub::goodsNameChanged);
    connect(txtData[GoodsName], &DUText::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 13)
            GoodsLookup::Run(*this, txtData[GoodsName]->Text());
    });
    connect(txtData[CostKind], &DUText::KeyDown, this, [this](int& keyCode, int&) {
        if (keyCode == 13)
            costKindLookup();
    });
}

void FrmProdInfo_Sub::goodsNameChanged()
{
    // The goods of the standard and the vehicle number are no longer the named ones: a save without a
    // new lookup is refused (the lookup box has set its Tag back to "1").
    txtData[Stand]->setText(QString());
    txtData[CarNumber]->setText(QString());
}

void FrmProdInfo_Sub::SetMaxLengths()
{
    txtData[GoodsName]->setMaxLength(40);
    txtData[CostKind]->setMaxLength(30);
}

void FrmProdInfo_Sub::costKindLookup()
{
    // The picker is destroyed when this function returns, so its answer has to arrive through
    // InputData2 during ChoiceValue or showModal.
    std::unique_ptr<AccountItemPicker> picker = MakeAccountItemPicker(this);
    // Without a registered picker Enter does nothing, and the cost kind can still be typed.
    if (!picker)
        return;
    picker->SetFormMode(this, kItemKind, txtData[CostKind]->Text());
    picker->Refresh_Sheet();
    const int rows = picker->rowCount();
    // The message has to come from here, as the hidden picker stays silent about an empty result.
    if (rows == 0)
        MsgPlain(QStringLiteral("검색된 ") + kItemKind + QStringLiteral("이 존재하지 않습니다."));
    else if (rows == 1)
        picker->ChoiceValue(1);
    else
        picker->showModal();
}

void FrmProdInfo_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString&)
{
    static const CallerNames answering{QStringLiteral("FrmProduct_Search"), QStringLiteral("FrmProduct_Sub")};
    if (!answering.contains(frmTemp))
        return;
    // Must come before the standard and the vehicle number are filled: the new name raises Change,
    // and goodsNameChanged would empty them again.
    TakeIntoLookupBox(*txtData[GoodsName], nCode, sName);
    try {
        // Both texts come from the stored row, since the callback brings no vehicle number. A key
        // without a row gives two empty boxes.
        const std::optional<ProductRow> goods = ProductRepo::byKey(nCode);
        txtData[Stand]->setText(goods ? goods->prod_stand : QString());
        txtData[CarNumber]->setText(goods ? goods->prod_car_number : QString());
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
}

void FrmProdInfo_Sub::InputData2(QWidget* frmTemp, const QString& sName)
{
    static const CallerNames answering{QStringLiteral("FrmAccount_Search")};
    if (!answering.contains(frmTemp))
        return;
    // A cost kind has no key, so a picked name and a typed one are alike to the save, which checks
    // the text against the cash book.
    txtData[CostKind]->setText(sName);
}

void FrmProdInfo_Sub::DispRec(qint64 key)
{
    const std::optional<ProductInfoListRow> row = ProductInfoRepo::listRow(key);
    // When no such record is found, the boxes and the record key stay untouched.
    if (!row)
        return;
    setRecordKey(row->info.pinfo_code);
    // As in InputData, the name goes first, because its Change handler empties the next two boxes.
    TakeIntoLookupBox(*txtData[GoodsName], row->info.prod_code, row->prod_name);
    txtData[Stand]->setText(row->prod_stand);
    txtData[CarNumber]->setText(row->prod_car_number);
    txtData[CostKind]->setText(row->info.pinfo_check);
    txtData[Price]->setText(CostRecordStore::AmountText(row->info.pinfo_price));
    mbDate[0]->setText(row->info.pinfo_date);
    setRepay(row->info.pinfo_repay_check);
    txtBigo->setPlainText(row->info.pinfo_bigo);
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is off while
// both are set and back on for the user's clicks. An empty text leaves both buttons off.
void FrmProdInfo_Sub::setRepay(const QString& repayCheck)
{
    // A record written before the switch existed holds neither choice.
    m_repayGroup->setExclusive(false);
    m_optRepay[0]->setChecked(repayCheck == CostRecordStore::kRepayApplied);
    m_optRepay[1]->setChecked(repayCheck == CostRecordStore::kRepayNotApplied);
    m_repayGroup->setExclusive(true);
}

QString FrmProdInfo_Sub::repayChoice() const
{
    if (m_optRepay[0]->isChecked())
        return CostRecordStore::kRepayApplied;
    if (m_optRepay[1]->isChecked())
        return CostRecordStore::kRepayNotApplied;
    // Empty stands for "not chosen yet", which the check before a save has to tell apart from the
    // two real choices.
    return QString();
}

CostRecordStore::SaveRequest FrmProdInfo_Sub::request() const
{
    CostRecordStore::SaveRequest r;
    r.mode = UpdateMode(Mode());
    r.key = RecordKey();
    // The Tag goes over as raw text, so that the check can see whether goods were looked up: "57"
    // names goods 57, while "1" is what an edited name leaves behind.
    r.goodsTag = txtData[GoodsName]->Tag();
    r.repayCheck = repayChoice();
    r.costKind = txtData[CostKind]->Text();
    r.date = mbDate[0]->Text();
    r.price = DUTextFormat::LeadingValue(txtData[Price]->Text());
    r.remarks = txtBigo->toPlainText();
    return r;
}

bool FrmProdInfo_Sub::CheckFields()
{
    // An empty answer means that all checks passed. The cash-book count is handed over as a
    // function, so the check calls it for the cost kind itself.
    return CostRecordStore::CheckSave(request(), &AccountRepo::itemNameCount).isEmpty();
}

SaveOutcome FrmProdInfo_Sub::SaveRecord()
{
    const qint64 key = CostRecordStore::WriteRecord(request());
    // A key below 1 means that no record was written; the dialog then keeps the key it had.
    if (key < 1)
        return SaveOutcome::Failed;
    // A new record gets its key only by the write. Once it is stored under, say, 812, RecordKey()
    // gives 812 and the dialog stands for that row.
    setRecordKey(key);
    return SaveOutcome::Saved;
}

QString FrmProdInfo_Sub::NameText() const
{
    return txtData[GoodsName]->Text();
}

QWidget* FrmProdInfo_Sub::FirstField() const
{
    return txtData[GoodsName];
}
