#include "bills/windows/FrmBill_Sub_Sub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "bills/windows/BillLookups.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/Depreciation.h"
#include "movements/rules/StockEntryRules.h"
#include "shell/FormBars.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/KeyCodes.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

constexpr int kWidth = 8550;
constexpr int kHeight = 8385;
const QString kBillWindow = QStringLiteral("FrmBill_Sub");
const QString kBases[3] = {QStringLiteral("일당"), QStringLiteral("월당"), QStringLiteral("미적용")};

EditDialogDef billItem()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmBill_Sub_Sub");
    def.designCaption = QStringLiteral("전표 관리");
    def.newCaption = QStringLiteral("전표 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("전표 관리 - 『수정』");
    def.listWindow = kBillWindow;
    def.syncUpdateCallers = CallerNames{kBillWindow};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

/// A number as the boxes and labels show it: whole numbers without a decimal point.
QString numberText(double value)
{
    if (value == double(qint64(value)))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QWidget* quantityCell(QWidget* parent, DUText* box, QLabel* label)
{
    auto* cell = new QWidget(parent);
    box->setParent(cell);
    label->setParent(cell);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(box, 0, 0, 1500, FormBars::kFieldHeight);
    WindowParts::Place(label, 1530, 0, 1000, FormBars::kFieldHeight);
    return cell;
}

QString siteName(qint64 code)
{
    const std::optional<SiteRow> site = SiteRepo::byKey(code);
    return site ? site->site_name : QString();
}

QString clientName(qint64 code)
{
    const std::optional<ClientRow> client = ClientRepo::byKey(code);
    return client ? client->client_name : QString();
}

}  // namespace

FrmBill_Sub_Sub::FrmBill_Sub_Sub(QWidget* parent) : EditDialog(billItem(), parent)
{
    buildFields();
    connectFields();
    Form_Load();
}

void FrmBill_Sub_Sub::buildFields()
{
    makeTextBoxes(BoxCount);
    for (int i : {OutCount, OutQuality, InCount, InQuality, PriceDay, PriceMonth}) {
        txtData[size_t(i)]->setAcceptType(1);
        txtData[size_t(i)]->setShowSeparate(true);
    }
    for (int i : {OutSite, OutClient, InSite, InClient, Stand})
        txtData[size_t(i)]->setEnabled(false);

    cmbSelect = new QComboBox(this);
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    cmbSelect->addItem(MovementKind::kVoucher);
    cmbSelect->setCurrentIndex(-1);
    cmbSelect->setEnabled(false);
    const auto stockLabel = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("-"), this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    lblOutCount = stockLabel("lblOutCount");
    lblOutQuality = stockLabel("lblOutQuality");
    lblInCount = stockLabel("lblInCount");
    lblInQuality = stockLabel("lblInQuality");

    auto* options = new QWidget(this);
    for (int i = 0; i < 3; ++i) {
        optPrice[i] = new QRadioButton(kBases[i], options);
        optPrice[i]->setObjectName(QStringLiteral("optPrice_%1").arg(i));
        WindowParts::Place(optPrice[i], i * 1200, 0, 1150, FormBars::kFieldHeight);
    }
    const auto dateBox = [this](const char* name) {
        auto* date = new DUDateAdv(this);
        date->setObjectName(QString::fromLatin1(name));
        mbDate.push_back(date);
        return date;
    };
    mbAccessDate = dateBox("mbAccessDate");
    mbInDate = dateBox("mbInDate");
    mbEndDate = dateBox("mbEndDate");
    txtBigo = new QPlainTextEdit(this);
    txtBigo->setObjectName(QStringLiteral("txtBigo"));
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    FormBars bars(this, WindowParts::DialogInnerWidth(kWidth));
    bars.beginBar(QStringLiteral("pnlBar_0"));
    bars.line(QStringLiteral("*구    분"), cmbSelect, 2000);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_1"));
    bars.line(QStringLiteral("*반출현장"), txtData[OutSite], QStringLiteral("*반출업체"), txtData[OutClient]);
    bars.line(QStringLiteral("*반입현장"), txtData[InSite], QStringLiteral("*반입업체"), txtData[InClient]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_2"));
    bars.line(QStringLiteral("*물 품 명"), txtData[Goods]);
    bars.line(QStringLiteral(" 형식 및 규격"), txtData[Stand]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_3"));
    bars.line(QStringLiteral(" 반출수량"), quantityCell(this, txtData[OutCount], lblOutCount), QStringLiteral(" 반출등급"),
              quantityCell(this, txtData[OutQuality], lblOutQuality));
    bars.line(QStringLiteral(" 반입수량"), quantityCell(this, txtData[InCount], lblInCount), QStringLiteral(" 반입등급"),
              quantityCell(this, txtData[InQuality], lblInQuality));
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_4"));
    bars.line(QStringLiteral(" 일    당"), txtData[PriceDay], QStringLiteral(" 월    당"), txtData[PriceMonth]);
    bars.line(QStringLiteral(" 사용료적용"), options, 3600);
    bars.line(QStringLiteral(" 적용일자"), mbAccessDate, 1650);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_5"));
    bars.line(QStringLiteral(" 투입일자"), mbInDate, QStringLiteral(" 만료일자"), mbEndDate, 1650);
    bars.endBar();
    const int buttonBar = 555;
    const int noteBar = WindowParts::DialogInnerHeight(kHeight) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlBar_6"));
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlBar_7"), buttonBar), bars.barWidth());

    // Tab order: top to bottom, left to right, then the buttons (disabled fields are skipped).
    WindowParts::SetTabOrder(txtData[Goods], txtData[OutCount], txtData[OutQuality], txtData[InCount], txtData[InQuality],
                             txtData[PriceDay], txtData[PriceMonth], optPrice[0], optPrice[1], optPrice[2], mbAccessDate,
                             mbInDate, mbEndDate, txtBigo, m_chkCun, m_btnSave, m_btnClose);
}

void FrmBill_Sub_Sub::connectFields()
{
    for (int i : {OutSite, OutClient, InSite, InClient, Goods})
        MakeLookupBox(*txtData[size_t(i)]);
    connect(txtData[Goods], &DUText::Change, this, &FrmBill_Sub_Sub::goodsChanged);
    connect(txtData[Goods], &DUText::KeyDown, this, [this](int& keyCode, int) { goodsKey(keyCode); });
    connect(txtData[PriceDay], &DUText::LostFocus, this, [this] { feeLeft(PriceDay); });
    connect(txtData[PriceMonth], &DUText::LostFocus, this, [this] { feeLeft(PriceMonth); });
}

void FrmBill_Sub_Sub::SetMaxLengths()
{
    txtData[Goods]->setMaxLength(40);
}

// ---- Rules of the fields --------------------------------------------------------------------------

void FrmBill_Sub_Sub::goodsChanged()
{
    txtData[Stand]->setText(QString());
    LoadPriceDefaults();
}

void FrmBill_Sub_Sub::goodsKey(int& keyCode)
{
    if (keyCode != vbKeyReturn)
        return;
    if (const BillLookups::Lookups& lookups = BillLookups::lookups(); lookups.goods)
        lookups.goods(*this, txtData[Goods]->Text(), {codeOf(InSite), codeOf(InClient), codeOf(OutSite), codeOf(OutClient)});
}

void FrmBill_Sub_Sub::feeLeft(int index)
{
    if (!isVisible())
        return;
    if (index == PriceDay)
        txtData[PriceMonth]->setText(ConvertDayMonthPrice(FeeField::Daily, txtData[PriceDay]->Text()));
    else
        txtData[PriceDay]->setText(ConvertDayMonthPrice(FeeField::Monthly, txtData[PriceMonth]->Text()));
}

void FrmBill_Sub_Sub::LoadPriceDefaults()
{
    const qint64 goods = codeOf(Goods);
    const bool chosen = goods >= 2;
    const bool inOpen = BillItemRules::InCountsOpen(goods, StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))));
    for (int i : {OutCount, OutQuality, PriceDay, PriceMonth})
        txtData[size_t(i)]->setEnabled(chosen);
    txtData[InCount]->setEnabled(inOpen);
    txtData[InQuality]->setEnabled(inOpen);
    for (QRadioButton* option : optPrice)
        option->setEnabled(chosen);
    if (!chosen) {
        for (int i : {OutCount, OutQuality, InCount, InQuality, PriceDay, PriceMonth})
            txtData[size_t(i)]->setText(QStringLiteral("0"));
        for (QRadioButton* option : optPrice) {
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        }
        return;
    }
    // The goods' fee terms replace the fees only while the dialog is shown: loading a stored item keeps
    // its own.
    if (!isVisible())
        return;
    const StockEntry::FeeDefaults fees = StockEntry::LoadPriceDefaults(goods);
    txtData[PriceDay]->setText(numberText(fees.priceDay));
    txtData[PriceMonth]->setText(numberText(fees.priceMonth));
    for (QRadioButton* option : optPrice) {
        if (!fees.basis.isEmpty() && option->text() == fees.basis)
            option->setChecked(true);
    }
}

void FrmBill_Sub_Sub::ShowStockLabels()
{
    const qint64 goods = codeOf(Goods);
    const auto show = [](QLabel* count, QLabel* grade, const std::optional<StockEntry::SideStock>& stock) {
        count->setText(stock ? numberText(stock->count) : QString());
        grade->setText(stock ? numberText(stock->grade) : QString());
    };
    show(lblOutCount, lblOutQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))), goods));
    show(lblInCount, lblInQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))), goods));
}

void FrmBill_Sub_Sub::setLocation(int index, qint64 code, const QString& name)
{
    TakeIntoLookupBox(*txtData[size_t(index)], code, name);
}

qint64 FrmBill_Sub_Sub::codeOf(int index) const
{
    return qint64(DUTextFormat::LeadingValue(txtData[size_t(index)]->Tag()));
}

double FrmBill_Sub_Sub::numberOf(int index) const
{
    return DUTextFormat::LeadingValue(txtData[size_t(index)]->Text());
}

QWidget* FrmBill_Sub_Sub::focusOf(BillItemRules::Focus focus) const
{
    switch (focus) {
    case BillItemRules::Focus::OutClient: return txtData[OutClient];
    case BillItemRules::Focus::Goods: return txtData[Goods];
    case BillItemRules::Focus::OutCount: return txtData[OutCount];
    case BillItemRules::Focus::InCount: return txtData[InCount];
    case BillItemRules::Focus::Unchanged: break;
    }
    return nullptr;
}

// ---- The bill window's operations -----------------------------------------------------------------

void FrmBill_Sub_Sub::SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode)
{
    EditDialog::SetFormMode(Mode, Frm, nPMoveCode);
}

void FrmBill_Sub_Sub::SetData(QWidget*, const QString&, qint64 nMasterCode, qint64 nOut_Client, qint64 nOut_Site,
                              qint64 nin_Client, qint64 nIn_Site, const QString& sInDate)
{
    m_billKey = nMasterCode;
    mbInDate->setText(sInDate);
    mbAccessDate->setText(sInDate);
    try {
        setLocation(OutSite, nOut_Site, siteName(nOut_Site));
        setLocation(OutClient, nOut_Client, clientName(nOut_Client));
        setLocation(InSite, nIn_Site, siteName(nIn_Site));
        setLocation(InClient, nin_Client, clientName(nin_Client));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    if (isVisible())
        txtData[Goods]->setFocus(Qt::OtherFocusReason);
    cmbSelect->setCurrentIndex(0);
    // The receiving location decides the arriving counts of goods already chosen.
    LoadPriceDefaults();
}

void FrmBill_Sub_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand)
{
    const QString from = frmTemp ? frmTemp->objectName().toUpper() : QString();
    if (from == QLatin1String("FRMPRODUCT_SEARCH") || from == QLatin1String("FRMPRODUCT_SUB")) {
        TakeIntoLookupBox(*txtData[Goods], nCode, sName);
        txtData[Stand]->setText(sStand);
    }
    ShowStockLabels();
    LoadPriceDefaults();
}

// ---- Loading, clearing and saving -----------------------------------------------------------------

void FrmBill_Sub_Sub::ClearFields()
{
    for (DUText* box : txtData) {
        if (box->isEnabled())
            box->setText(box->AcceptType() == 1 ? QStringLiteral("0") : QString());
    }
    for (QRadioButton* option : optPrice) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
    txtBigo->clear();
    LoadPriceDefaults();
}

void FrmBill_Sub_Sub::DispRec(qint64 key)
{
    const std::optional<MovementRow> row = MovementRepo::byKey(key);
    const std::optional<ProductRow> goods = row ? ProductRepo::byKey(row->prod_code) : std::nullopt;
    // A stored item whose goods row is gone is not found: the dialog keeps the bill's locations and date.
    if (!row || !goods)
        return;
    setRecordKey(row->pmove_code);
    m_stored = row;
    cmbSelect->setCurrentIndex(cmbSelect->findText(row->pmove_check));
    setLocation(OutSite, row->pmove_out_site, row->pmove_out_site > 1 ? siteName(row->pmove_out_site) : QString());
    setLocation(OutClient, row->pmove_out_client, row->pmove_out_client > 1 ? clientName(row->pmove_out_client) : QString());
    setLocation(InSite, row->pmove_in_site, row->pmove_in_site > 1 ? siteName(row->pmove_in_site) : QString());
    setLocation(InClient, row->pmove_in_client, row->pmove_in_client > 1 ? clientName(row->pmove_in_client) : QString());
    TakeIntoLookupBox(*txtData[Goods], row->prod_code, goods->prod_name);
    txtData[Stand]->setText(goods->prod_stand);
    LoadPriceDefaults();
    txtData[OutCount]->setText(numberText(row->pmove_out_count));
    txtData[OutQuality]->setText(numberText(row->pmove_out_quality));
    txtData[InCount]->setText(numberText(row->pmove_in_count));
    txtData[InQuality]->setText(numberText(row->pmove_in_quality));
    txtData[PriceDay]->setText(numberText(row->pmove_price_day));
    txtData[PriceMonth]->setText(numberText(row->pmove_price_month));
    for (QRadioButton* option : optPrice) {
        if (option->text() == row->pmove_price_md)
            option->setChecked(true);
    }
    mbAccessDate->setText(row->pmove_date_access);
    mbInDate->setText(row->pmove_date_in);
    mbEndDate->setText(row->pmove_date_end);
    txtBigo->setPlainText(row->pmove_bigo);
    ShowStockLabels();
    LoadPriceDefaults();
    if (isVisible())
        txtBigo->setFocus(Qt::OtherFocusReason);
}

MovementRow FrmBill_Sub_Sub::EntryRow() const
{
    MovementRow row = Mode() == UpdateModeEdit && m_stored ? *m_stored : MovementRow();
    if (Mode() == UpdateModeEdit)
        row.pmove_code = RecordKey();
    row.pmove_check = MovementKind::kVoucher;
    row.billm_code = m_billKey > 0 ? m_billKey : row.billm_code;
    row.setSource(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))));
    row.setDestination(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))));
    row.prod_code = codeOf(Goods);
    row.pmove_out_count = numberOf(OutCount);
    row.pmove_out_quality = numberOf(OutQuality);
    row.pmove_in_count = numberOf(InCount);
    row.pmove_in_quality = numberOf(InQuality);
    row.pmove_price_day = numberOf(PriceDay);
    row.pmove_price_month = numberOf(PriceMonth);
    row.pmove_price_md.clear();
    for (QRadioButton* option : optPrice) {
        if (option->isChecked())
            row.pmove_price_md = option->text();
    }
    row.pmove_date_access = mbAccessDate->Text();
    row.pmove_date_in = mbInDate->Text();
    row.pmove_date_end = mbEndDate->Text();
    row.pmove_bigo = txtBigo->toPlainText();
    return row;
}

bool FrmBill_Sub_Sub::CheckFields()
{
    const std::optional<BillItemRules::CheckFailure> failure = BillItemRules::CheckFields(EntryRow());
    if (!failure)
        return true;
    if (QWidget* focus = focusOf(failure->focus))
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

SaveOutcome FrmBill_Sub_Sub::SaveRecord()
{
    MovementRow row = EntryRow();
    if (!BillItemRules::SaveItem(row, UpdateMode(Mode())))
        return SaveOutcome::Cancelled;  // the save has shown why, and nothing was written
    setRecordKey(row.pmove_code);
    if (Mode() == UpdateModeEdit)
        m_stored = row;
    return SaveOutcome::Saved;
}

QString FrmBill_Sub_Sub::NameText() const
{
    return txtData[Goods]->Text();
}

QWidget* FrmBill_Sub_Sub::FirstField() const
{
    return txtData[Goods];
}
