/*
 * Lets the user enter or change one purchase or sale movement. Picked sites, firms and goods are
 * kept as codes in the tags of their boxes, with the names as text; EntryRow gathers codes,
 * numbers and dates into one row, which is both checked and saved. The fields act on each other: a
 * kind empties the places and quantities, a changed site can drop its firm, and a goods choice
 * brings default prices. Loading a record therefore follows a fixed order, kind first, then places
 * and goods, then defaults, and the stored numbers last.
 */
#include "movements/windows/FrmProdBS_Sub.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/DUTextFormat.h"
#include "goods/repo/ProductRepo.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/Depreciation.h"
#include "movements/windows/MovementDialogs.h"
#include "shell/FormBars.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/KeyCodes.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

using StockEntry::EntryBox;

constexpr int kWidth = 8520;
constexpr int kHeight = 8925;
// Used both in the dialog's definition and in calledByList, which compares it with the object name
// of the caller.
const QString kListWindow = QStringLiteral("FrmProdBS_Admin");
const QString kDesignCaption = QStringLiteral("매입, 매출 관리");
// These texts are data as well as labels: EntryRow stores the text of the checked button in
// pmove_price_md, and DispRec finds the button by comparing that text. A changed wording would no
// longer match rows already saved.
const QString kBases[3] = {QStringLiteral("일당"), QStringLiteral("월당"), QStringLiteral("미적용")};

EditDialogDef stockEntry()
{
    EditDialogDef def;
    def.name = QStringLiteral("FrmProdBS_Sub");
    def.designCaption = kDesignCaption;
    def.newCaption = QStringLiteral("매입, 매출 관리 - 『신규등록』");
    def.editCaption = QStringLiteral("매입, 매출 관리 - 『수정』");
    def.listWindow = kListWindow;
    def.syncUpdateCallers = CallerNames{kListWindow};
    def.width = kWidth;
    def.height = kHeight;
    return def;
}

/// A number as the boxes and labels show it: whole numbers without a decimal point.
QString numberText(double value)
{
    // The cast drops the fraction, so 12.0 equals its cast and gives "12", while 12.5 differs from
    // 12 and goes on to the line below.
    if (value == double(qint64(value)))
        return QString::number(qint64(value));
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3.
    return QString::number(value, 'g', 15);
}

/// The kind list: it tells when its drop-down has closed, after which the focus may leave it.
class KindCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // May be empty, in which case closing the list calls nothing. The dialog's destructor relies
    // on this when it clears the callback.
    std::function<void()> popupClosed;

    void hidePopup() override
    {
        // The list is closed before the callback runs, so the callback can hand the focus to
        // another field.
        QComboBox::hidePopup();
        if (popupClosed)
            popupClosed();
    }
};

/// A quantity box with its stock label to the right, as one field of a line.
QWidget* quantityCell(QWidget* parent, DUText* box, QLabel* label)
{
    // Both widgets become children of the cell, so the form bar can place them as one field and
    // their positions count from the cell's corner. The box covers 0 to 1500 and the label 1530 to
    // 2530, which leaves a gap of 30.
    auto* cell = new QWidget(parent);
    box->setParent(cell);
    label->setParent(cell);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WindowParts::Place(box, 0, 0, 1500, FormBars::kFieldHeight);
    WindowParts::Place(label, 1530, 0, 1000, FormBars::kFieldHeight);
    return cell;
}

}  // namespace

// The order matters: the connections need the widgets, and the kind list is filled with its
// signals blocked because its handler is already connected. Form_Load comes last, when the fields
// are complete.
FrmProdBS_Sub::FrmProdBS_Sub(QWidget* parent) : EditDialog(stockEntry(), parent)
{
    buildFields();
    connectFields();
    FillKindCombo();
    Form_Load();
}

FrmProdBS_Sub::~FrmProdBS_Sub()
{
    // The children go in the base classes' destructors, after this part of the dialog: a drop-down of
    // the kind list closing then, or a box losing the focus, would call into a dialog that is gone.
    static_cast<KindCombo*>(cmbSelect)->popupClosed = nullptr;
    // The search goes through all levels, so boxes inside the quantity cells and bars are found
    // too. Naming this dialog as the receiver also cuts the lambda connections, which were made
    // with it as their context.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// Makes the widgets, lays them out in bars from top to bottom and sets the tab order. Nothing is
// connected yet, so setting up the fields here runs none of the field rules.
void FrmProdBS_Sub::buildFields()
{
    makeTextBoxes(BoxCount);
    // Type 1 marks the numeric boxes. ClearFields asks for the same type to decide between "0" and
    // an empty text.
    for (int i : {OutCount, OutQuality, InCount, InQuality, PriceDay, PriceMonth, PriceIn, PriceOut})
        txtData[size_t(i)]->setAcceptType(1);
    for (int i : {PriceDay, PriceMonth, PriceIn, PriceOut})
        txtData[size_t(i)]->setShowSeparate(true);
    // Nothing enables this box again: its text comes from the chosen goods, through InputData or
    // DispRec.
    txtData[Stand]->setEnabled(false);

    auto* kinds = new KindCombo(this);
    // Closing the list is the moment when a focus move held back by kindChosen is made up for.
    kinds->popupClosed = [this] { focusKindBox(); };
    cmbSelect = kinds;
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    const auto stockLabel = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("-"), this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    lblOutCount = stockLabel("lblOutCount");
    lblOutQuality = stockLabel("lblOutQuality");
    lblInCount = stockLabel("lblInCount");
    lblInQuality = stockLabel("lblInQuality");

    // Radio buttons exclude one another among siblings, so a parent of their own keeps these three
    // a closed group. They stand 1200 apart: the third starts at 2400 and ends at 3550, within the
    // 3600 given to the line below.
    auto* options = new QWidget(this);
    for (int i = 0; i < 3; ++i) {
        optPrice[i] = new QRadioButton(kBases[i], options);
        optPrice[i]->setObjectName(QStringLiteral("optPrice_%1").arg(i));
        WindowParts::Place(optPrice[i], i * 1200, 0, 1150, FormBars::kFieldHeight);
    }
    // Also adds the box to mbDate, the list ClearFields goes through; a date box made without this
    // helper would keep its old text there.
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
    // Tab moves on to the next field instead of writing a tab character into the note, which keeps
    // the tab order below unbroken.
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
    bars.line(QStringLiteral("*물 품 명"), txtData[Goods], QStringLiteral(" 형식 및 규격"), txtData[Stand]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_3"));
    bars.line(QStringLiteral(" 반출수량"), quantityCell(this, txtData[OutCount], lblOutCount), QStringLiteral(" 반출등급"),
              quantityCell(this, txtData[OutQuality], lblOutQuality));
    bars.line(QStringLiteral(" 반입수량"), quantityCell(this, txtData[InCount], lblInCount), QStringLiteral(" 반입등급"),
              quantityCell(this, txtData[InQuality], lblInQuality));
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_4"));
    bars.line(QStringLiteral(" 매 입 가"), txtData[PriceIn], QStringLiteral(" 매 출 가"), txtData[PriceOut]);
    bars.line(QStringLiteral(" 일    당"), txtData[PriceDay], QStringLiteral(" 월    당"), txtData[PriceMonth]);
    bars.line(QStringLiteral(" 사용료적용"), options, 3600);
    bars.line(QStringLiteral(" 적용일자"), mbAccessDate, 1650);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_5"));
    bars.line(QStringLiteral(" 투입일자"), mbInDate, QStringLiteral(" 만료일자"), mbEndDate, 1650);
    bars.endBar();
    const int buttonBar = 555;
    // The note gets the height that is left: the inner height less the bars so far, one gap, the
    // button bar and the bottom margin. It must be worked out after the bars above are ended,
    // because bars.top() moves down with them; a line added above makes the note shorter.
    const int noteBar = WindowParts::DialogInnerHeight(kHeight) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlBar_6"));
    // The line top is taken off twice, as the space above and below the note inside its bar.
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlBar_7"), buttonBar), bars.barWidth());

    // Tab order: top to bottom, left to right, then the buttons.
    WindowParts::SetTabOrder(cmbSelect, txtData[OutSite], txtData[OutClient], txtData[InSite], txtData[InClient], txtData[Goods],
                             txtData[OutCount], txtData[OutQuality], txtData[InCount], txtData[InQuality], txtData[PriceIn],
                             txtData[PriceOut], txtData[PriceDay],
                             txtData[PriceMonth], optPrice[0], optPrice[1], optPrice[2], mbAccessDate, mbInDate, mbEndDate,
                             txtBigo, m_chkCun, m_btnSave, m_btnClose);
}

void FrmProdBS_Sub::connectFields()
{
    for (int i : {OutSite, OutClient, InSite, InClient, Goods})
        MakeLookupBox(*txtData[size_t(i)]);
    // The index is captured by value, so each box reports its own number to boxChanged. The five
    // lookup boxes report their keys as well.
    for (int i = 0; i < BoxCount; ++i) {
        DUText* box = txtData[size_t(i)];
        connect(box, &DUText::Change, this, [this, i] { boxChanged(i); });
        if (i == OutSite || i == OutClient || i == InSite || i == InClient || i == Goods)
            connect(box, &DUText::KeyDown, this, [this, i](int& keyCode, int&) { lookupKey(i, keyCode); });
    }
    // The conversion hangs on leaving a fee box, not on its text changing, so writing the other
    // fee does not start a conversion back.
    connect(txtData[PriceDay], &DUText::LostFocus, this, [this] { feeLeft(PriceDay); });
    connect(txtData[PriceMonth], &DUText::LostFocus, this, [this] { feeLeft(PriceMonth); });
    connect(cmbSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means that no kind is chosen, and the fields then stay as they are.
        if (index >= 0)
            kindChosen();
    });
}

void FrmProdBS_Sub::SetMaxLengths()
{
    for (int i : {OutSite, OutClient, InSite, InClient, Goods})
        txtData[size_t(i)]->setMaxLength(40);
}

void FrmProdBS_Sub::FillKindCombo()
{
    // Adding items to an empty combo box selects the first one. Unblocked, that would run
    // kindChosen and lay out the fields for a kind nobody picked.
    const QSignalBlocker quiet(cmbSelect);
    cmbSelect->clear();
    cmbSelect->addItems({MovementKind::kPurchase, MovementKind::kSale});
    // The user has to choose: until then EntryRow hands an empty kind to the check.
    cmbSelect->setCurrentIndex(-1);
}

void FrmProdBS_Sub::SelectComboText(const QString& text)
{
    // An empty or unknown text gives -1 and leaves the current choice alone.
    const int index = text.isEmpty() ? -1 : cmbSelect->findText(text, Qt::MatchExactly);
    if (index < 0)
        return;
    // Setting the index a combo box already has sends no signal, so the rule is called directly.
    // Otherwise loading a second record of the same kind would skip emptying and laying out the
    // fields.
    if (index == cmbSelect->currentIndex())
        kindChosen();
    else
        cmbSelect->setCurrentIndex(index);
}

// ---- Rules of the fields --------------------------------------------------------------------------

void FrmProdBS_Sub::kindChosen()
{
    // The boxes are emptied before they are enabled below, because a change of a site can reach
    // boxChanged, which may disable the firm of that side. In the other order the layout of the
    // kind could be undone.
    for (int i : {OutSite, OutClient, InSite, InClient})
        emptyBox(i);
    for (int i : {OutCount, OutQuality, InCount, InQuality})
        txtData[size_t(i)]->setText(QString());
    const StockEntry::KindLayout layout = PurchaseSale::KindRule(cmbSelect->currentText());
    txtData[OutSite]->setEnabled(layout.outSite);
    txtData[OutClient]->setEnabled(layout.outClient);
    txtData[InSite]->setEnabled(layout.inSite);
    txtData[InClient]->setEnabled(layout.inClient);
    txtData[OutCount]->setEnabled(layout.outCounts);
    txtData[OutQuality]->setEnabled(layout.outCounts);
    txtData[InCount]->setEnabled(layout.inCounts);
    txtData[InQuality]->setEnabled(layout.inCounts);
    // Kept even while the dialog is hidden: showEvent uses it to place the focus when the dialog
    // appears.
    m_kindFocus = layout.focus;
    // A kind chosen in the drop-down moves the focus once the drop-down has closed.
    m_kindFocusDue = isVisible();
    // A kind chosen with the keyboard, without the drop-down, has no closing to wait for, so the
    // focus moves at once.
    if (m_kindFocusDue && !cmbSelect->view()->isVisible())
        focusKindBox();
}

void FrmProdBS_Sub::focusKindBox()
{
    // Without this test, closing the drop-down without a new choice would also pull the focus away
    // from the kind list.
    if (!m_kindFocusDue)
        return;
    // Cleared before the focus moves, so one choice moves it once.
    m_kindFocusDue = false;
    if (QWidget* focus = widgetOf(m_kindFocus); focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

// Translates the box into the terms of the change rule and carries out what the rule answers.
// Boxes other than the two sites and the goods are passed as None.
void FrmProdBS_Sub::boxChanged(int index)
{
    const StockEntry::ChangeEffect effect = StockEntry::ChangeRule(index == OutSite  ? EntryBox::OutSite
                                                                   : index == InSite ? EntryBox::InSite
                                                                   : index == Goods  ? EntryBox::Goods
                                                                                     : EntryBox::None);
    // A firm belongs to the site picked on its side, so it is dropped and locked until InputData
    // brings a new site.
    if (effect.clearsClient != EntryBox::None) {
        const int client = effect.clearsClient == EntryBox::OutClient ? OutClient : InClient;
        emptyBox(client);
        txtData[size_t(client)]->setEnabled(false);
    }
    if (effect.goodsGone) {
        txtData[Stand]->setText(QString());
        LoadPriceDefaults();
    }
    // While the dialog is still hidden, filling the boxes would ask for the stock of both sides at
    // each change. DispRec and InputData refresh the labels themselves once their boxes are
    // filled.
    if (isVisible())
        ShowStockLabels();
}

void FrmProdBS_Sub::lookupKey(int index, int& keyCode)
{
    // Other keys pass through untouched, so typing in the box goes on as usual.
    if (keyCode != vbKeyReturn)
        return;
    const MovementDialogs::EntryLookups& lookups = MovementDialogs::entryLookups();
    const QString text = txtData[size_t(index)]->Text();
    if (index == OutSite || index == InSite) {
        // The search window answers later through InputData, which learns the name of that window
        // but not whether the source or the destination asked. This index tells it which box to
        // fill.
        m_lookupOrigin = index;
        if (lookups.site)
            lookups.site(*this, text);
    } else if (index == OutClient || index == InClient) {
        m_lookupOrigin = index;
        // The firm search gets the site code of its own side, read from the tag of that site's
        // box.
        if (lookups.client)
            lookups.client(*this, text, codeOf(index == OutClient ? OutSite : InSite));
    } else if (index == Goods && lookups.goods) {
        // The destination goes before the source here, unlike the order of the boxes on the form.
        // No origin is noted, because the goods have a single box.
        lookups.goods(*this, text, {codeOf(InSite), codeOf(InClient), codeOf(OutSite), codeOf(OutClient)});
    }
}

void FrmProdBS_Sub::feeLeft(int index)
{
    // The other fee follows the one left, each time it is left, once the dialog is on the screen.
    if (!isVisible())
        return;
    // The fee just left is the source and the other is overwritten, even if it was typed by hand.
    if (index == PriceDay)
        txtData[PriceMonth]->setText(ConvertDayMonthPrice(FeeField::Daily, txtData[PriceDay]->Text()));
    else
        txtData[PriceDay]->setText(ConvertDayMonthPrice(FeeField::Monthly, txtData[PriceMonth]->Text()));
}

// Fills fees, fee basis and prices from the chosen goods, replacing what the boxes hold. Code that
// has stored values to show must call this first and write them afterwards, as DispRec does.
void FrmProdBS_Sub::LoadPriceDefaults()
{
    const StockEntry::FeeDefaults fees = StockEntry::LoadPriceDefaults(codeOf(Goods));
    txtData[PriceDay]->setEnabled(fees.enabled);
    txtData[PriceMonth]->setEnabled(fees.enabled);
    txtData[PriceDay]->setText(numberText(fees.priceDay));
    txtData[PriceMonth]->setText(numberText(fees.priceMonth));
    for (QRadioButton* option : optPrice) {
        option->setEnabled(fees.enabled);
        if (fees.clearBasis) {
            // An exclusive group does not let its checked button be unchecked, so the exclusivity
            // is lifted for that moment and then restored.
            option->setAutoExclusive(false);
            option->setChecked(false);
            option->setAutoExclusive(true);
        } else if (option->text() == fees.basis) {
            option->setChecked(true);
        }
    }
    // With no defaults for the goods, the purchase and sale prices keep their present text.
    if (const std::optional<PurchaseSale::PriceDefaults> prices = PurchaseSale::LoadPriceDefaults(codeOf(Goods))) {
        txtData[PriceIn]->setText(numberText(prices->priceIn));
        txtData[PriceOut]->setText(numberText(prices->priceOut));
    }
}

void FrmProdBS_Sub::ShowStockLabels()
{
    const qint64 goods = codeOf(Goods);
    // A side without a stock answer shows empty labels, which keeps it apart from a real stock of
    // 0.
    const auto show = [](QLabel* count, QLabel* grade, const std::optional<StockEntry::SideStock>& stock) {
        count->setText(stock ? numberText(stock->count) : QString());
        grade->setText(stock ? numberText(stock->grade) : QString());
    };
    show(lblOutCount, lblOutQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))), goods));
    show(lblInCount, lblInQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))), goods));
}

// Code 1 stands for "none chosen": DispRec looks up names only for codes above 1. A box must be
// emptied through here, since clearing the text alone does not set the tag that codeOf reads.
void FrmProdBS_Sub::emptyBox(int index)
{
    txtData[size_t(index)]->setText(QString());
    txtData[size_t(index)]->setTag(QStringLiteral("1"));
}

void FrmProdBS_Sub::takeIntoBox(int index, qint64 code, const QString& name)
{
    TakeIntoLookupBox(*txtData[size_t(index)], code, name);
}

// Reads the code from the tag; the name shown in the box plays no part in what is saved.
qint64 FrmProdBS_Sub::codeOf(int index) const
{
    return qint64(DUTextFormat::LeadingValue(txtData[size_t(index)]->Tag()));
}

double FrmProdBS_Sub::numberOf(int index) const
{
    return DUTextFormat::LeadingValue(txtData[size_t(index)]->Text());
}

// Links the field names used by the rules to the widgets of this dialog. It gives null for None,
// so callers test the result before using it.
QWidget* FrmProdBS_Sub::widgetOf(EntryBox box) const
{
    switch (box) {
    case EntryBox::Kind: return cmbSelect;
    case EntryBox::OutSite: return txtData[OutSite];
    case EntryBox::OutClient: return txtData[OutClient];
    case EntryBox::InSite: return txtData[InSite];
    case EntryBox::InClient: return txtData[InClient];
    case EntryBox::Goods: return txtData[Goods];
    case EntryBox::OutCount: return txtData[OutCount];
    case EntryBox::OutQuality: return txtData[OutQuality];
    case EntryBox::InCount: return txtData[InCount];
    case EntryBox::InQuality: return txtData[InQuality];
    case EntryBox::None: break;
    }
    return nullptr;
}

// ---- The callers' operations ----------------------------------------------------------------------

bool FrmProdBS_Sub::calledByList() const
{
    // A dialog opened without a caller counts as not called by the list.
    return Caller() && Caller()->objectName().compare(kListWindow, Qt::CaseInsensitive) == 0;
}

void FrmProdBS_Sub::applyCaption(const QString& listCaption)
{
    // The special caption for a new or edited record appears only when the list opened the dialog;
    // other callers see the plain one.
    setWindowTitle(calledByList() ? listCaption : kDesignCaption);
}

void FrmProdBS_Sub::SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode)
{
    EditDialog::SetFormMode(Mode, Frm, nPMoveCode);
}

void FrmProdBS_Sub::TakeName(const QString&)
{
    applyCaption(def().newCaption);
}

void FrmProdBS_Sub::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand)
{
    // The name is put in upper case, so the names compared below must be written in upper case
    // too.
    const QString from = frmTemp ? frmTemp->objectName().toUpper() : QString();
    if (from == QLatin1String("FRMPRODUCT_SEARCH") || from == QLatin1String("FRMPRODUCT_SUB")) {
        takeIntoBox(Goods, nCode, sName);
        // Written after the goods, because a change of the goods box can empty the standard.
        txtData[Stand]->setText(sStand);
    } else if (from == QLatin1String("FRMSITE_SEARCH") && m_lookupOrigin >= 0) {
        takeIntoBox(m_lookupOrigin, nCode, sName);
        // The firm box of the same side opens now that its site is known. This comes after the
        // site is filled in, since the change of the site may have locked it.
        if (m_lookupOrigin == OutSite || m_lookupOrigin == InSite)
            txtData[size_t(m_lookupOrigin == OutSite ? OutClient : InClient)]->setEnabled(true);
    } else if (from == QLatin1String("FRMCLIENT_SEARCH") && m_lookupOrigin >= 0) {
        takeIntoBox(m_lookupOrigin, nCode, sName);
    }
    ShowStockLabels();
    LoadPriceDefaults();
}

// ---- Loading, clearing and saving -----------------------------------------------------------------

void FrmProdBS_Sub::ClearFields()
{
    // Disabled boxes keep their text here. The standard is one of them and is emptied by
    // boxChanged when the goods go.
    for (DUText* box : txtData) {
        if (box->isEnabled())
            box->setText(box->AcceptType() == 1 ? QStringLiteral("0") : QString());
    }
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
    txtBigo->clear();
    // Comes last, so that the fees and their basis follow the goods code instead of the zeros just
    // written.
    LoadPriceDefaults();
}

void FrmProdBS_Sub::DispRec(qint64 key)
{
    applyCaption(def().editCaption);
    const std::optional<MovementRow> row = MovementRepo::byKey(key);
    // A movement or goods record that cannot be found ends the loading before any field is
    // touched; only the caption has been set.
    if (!row)
        return;
    const std::optional<ProductRow> goods = ProductRepo::byKey(row->prod_code);
    if (!goods)
        return;
    setRecordKey(row->pmove_code);
    // The row is kept whole, because EntryRow starts from it when the record is saved again.
    m_stored = row;
    // The kind must come before the places and quantities, since choosing it empties them.
    SelectComboText(row->pmove_check);

    // Codes up to 1 mean no site, so they give an empty name without a query. The firm names below
    // follow the same rule.
    const auto siteName = [](qint64 code) {
        const std::optional<SiteRow> site = code > 1 ? SiteRepo::byKey(code) : std::nullopt;
        return site ? site->site_name : QString();
    };
    const auto clientName = [](qint64 code) {
        const std::optional<ClientRow> client = code > 1 ? ClientRepo::byKey(code) : std::nullopt;
        return client ? client->client_name : QString();
    };
    // On both sides the site goes in before its firm, because a change of the site can empty the
    // firm.
    takeIntoBox(OutSite, row->pmove_out_site, siteName(row->pmove_out_site));
    takeIntoBox(OutClient, row->pmove_out_client, clientName(row->pmove_out_client));
    takeIntoBox(InSite, row->pmove_in_site, siteName(row->pmove_in_site));
    takeIntoBox(InClient, row->pmove_in_client, clientName(row->pmove_in_client));
    takeIntoBox(Goods, row->prod_code, goods->prod_name);
    txtData[Stand]->setText(goods->prod_stand);
    // Sets which fee fields are open for these goods. The default amounts it writes are replaced
    // by the stored ones below, so it must not move further down.
    LoadPriceDefaults();

    txtData[OutCount]->setText(numberText(row->pmove_out_count));
    txtData[OutQuality]->setText(numberText(row->pmove_out_quality));
    txtData[InCount]->setText(numberText(row->pmove_in_count));
    txtData[InQuality]->setText(numberText(row->pmove_in_quality));
    txtData[PriceIn]->setText(numberText(row->pmove_price_in));
    txtData[PriceOut]->setText(numberText(row->pmove_price_out));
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
    // Called directly, as boxChanged leaves the labels alone while the dialog is hidden.
    ShowStockLabels();
}

MovementRow FrmProdBS_Sub::EntryRow() const
{
    // An edit starts from the stored row, so columns without a field here, such as billm_code,
    // keep their values. A new record starts from an empty row.
    MovementRow row = Mode() == UpdateModeEdit && m_stored ? *m_stored : MovementRow();
    if (Mode() == UpdateModeEdit)
        row.pmove_code = RecordKey();
    row.pmove_check = cmbSelect->currentIndex() >= 0 ? cmbSelect->currentText() : QString();
    row.setSource(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))));
    row.setDestination(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))));
    row.prod_code = codeOf(Goods);
    row.pmove_out_count = numberOf(OutCount);
    row.pmove_out_quality = numberOf(OutQuality);
    row.pmove_in_count = numberOf(InCount);
    row.pmove_in_quality = numberOf(InQuality);
    row.pmove_price_in = numberOf(PriceIn);
    row.pmove_price_out = numberOf(PriceOut);
    row.pmove_price_day = numberOf(PriceDay);
    row.pmove_price_month = numberOf(PriceMonth);
    // An edited row still carries its old basis. Clearing it first makes the result empty when no
    // button is checked.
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

bool FrmProdBS_Sub::CheckFields()
{
    // Checks the row exactly as SaveRecord would build it, so the check and the save judge the
    // same values.
    const std::optional<StockEntry::CheckFailure> failure = PurchaseSale::CheckFields(EntryRow());
    if (!failure)
        return true;
    QWidget* focus = widgetOf(failure->focus);
    // A firm box opens only once its site is picked: the focus then goes to that site.
    if (focus == txtData[OutClient] && !focus->isEnabled())
        focus = txtData[OutSite];
    else if (focus == txtData[InClient] && !focus->isEnabled())
        focus = txtData[InSite];
    // If the site is locked as well, the focus stays where it is.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

SaveOutcome FrmProdBS_Sub::SaveRecord()
{
    MovementRow row = EntryRow();
    if (PurchaseSale::SaveRecord(row, UpdateMode(Mode())) != StockEntry::SaveOutcome::Saved)
        return SaveOutcome::Cancelled;  // the save has shown why, and nothing was written
    // The row comes back with its key, which the dialog takes over as the key of its record.
    setRecordKey(row.pmove_code);
    // Keeps the base row in step with the database, so that a further save in the same dialog
    // starts from what was just written.
    if (Mode() == UpdateModeEdit)
        m_stored = row;
    return SaveOutcome::Saved;
}

QString FrmProdBS_Sub::NameText() const
{
    return txtData[Goods]->Text();
}

QWidget* FrmProdBS_Sub::FirstField() const
{
    QWidget* focus = widgetOf(PurchaseSale::KindRule(cmbSelect->currentText()).focus);
    // Falls back to the kind list when the rule names no field.
    return focus ? focus : static_cast<QWidget*>(cmbSelect);
}

void FrmProdBS_Sub::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    // A kind set while the dialog was hidden could not move the focus then, so it is moved here.
    if (QWidget* focus = widgetOf(m_kindFocus); focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}
