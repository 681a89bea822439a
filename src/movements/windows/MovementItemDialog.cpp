/*
 * Builds the fields shared by the movement dialogs and carries values between them and a
 * MovementRow. The constructor creates, places, chains and connects the widgets in that order,
 * since each step uses what earlier ones made. A lookup box holds its name as text and its code in
 * the tag, and the code is what gets saved. showStoredRow fills the boxes from a row, EntryRow
 * reads them back and SaveRecord passes the result to the derived dialog's saveRow. Setting a
 * box's text can trigger the change rules, so the order of assignments matters throughout.
 */
#include "movements/windows/MovementItemDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/DUTextFormat.h"
#include "core/WholeNumber.h"
#include "goods/rows/ProductRow.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "movements/rules/Depreciation.h"
#include "movements/rules/StockEntryRules.h"
#include "shell/FormBars.h"
#include "shell/RecordLookup.h"
#include "shell/WindowParts.h"
#include "ui/KeyCodes.h"
#include "ui/SSPanel.h"
#include "ui/chameleonButton.h"

namespace {

// These captions are also the stored values: EntryRow writes the checked option's text into the
// row and selectBasis compares with it. Changing a text here would stop existing rows from
// matching.
const QString kBases[3] = {QStringLiteral("일당"), QStringLiteral("월당"), QStringLiteral("미적용")};
constexpr int kLookupBoxes[] = {MovementItemDialog::OutSite, MovementItemDialog::OutClient, MovementItemDialog::InSite,
                                MovementItemDialog::InClient, MovementItemDialog::Goods};

/// The kind list: it tells when its drop-down has closed, after which the focus may leave it.
class KindCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> popupClosed;

    void hidePopup() override
    {
        // The list is closed first, so that the callback can move the focus without the open
        // drop-down in its way.
        QComboBox::hidePopup();
        if (popupClosed)
            popupClosed();
    }
};

/// A quantity box with its stock label to the right, as one field of a line.
QWidget* quantityCell(QWidget* parent, DUText* box, QLabel* label)
{
    auto* cell = new QWidget(parent);
    box->setParent(cell);
    label->setParent(cell);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box spans 0 to 1500 and the label starts at 1530, which leaves a gap of 30 between them.
    WindowParts::Place(box, 0, 0, 1500, FormBars::kFieldHeight);
    WindowParts::Place(label, 1530, 0, 1000, FormBars::kFieldHeight);
    return cell;
}

QString siteName(qint64 code)
{
    // Codes up to 1 are not looked up and give an empty name; emptyBox uses code 1 for a box with
    // nothing chosen.
    const std::optional<SiteRow> site = code > 1 ? SiteRepo::byKey(code) : std::nullopt;
    return site ? site->site_name : QString();
}

QString clientName(qint64 code)
{
    // Follows the same rule as siteName: no query for codes up to 1, and an empty name when the
    // row does not exist.
    const std::optional<ClientRow> client = code > 1 ? ClientRepo::byKey(code) : std::nullopt;
    return client ? client->client_name : QString();
}

}  // namespace

// The base class is initialised before m_item, so def.dialog is read while def is still whole; the
// move comes after it.
MovementItemDialog::MovementItemDialog(MovementItemDef def, QWidget* parent)
    : EditDialog(def.dialog, parent), m_item(std::move(def))
{
    buildFields();
    layOutFields();
    chainTabOrder();
    connectFields();
    fillKinds();
}

MovementItemDialog::~MovementItemDialog()
{
    // The children go in the base classes' destructors, after this part of the dialog: a drop-down of
    // the kind list closing then, or a box losing the focus, would call into a dialog that is gone.
    static_cast<KindCombo*>(cmbSelect)->popupClosed = nullptr;
    // The search is recursive and so reaches the quantity boxes inside their cells. Only
    // connections that end in this dialog are cut.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void MovementItemDialog::buildFields()
{
    // Comes first, because everything below indexes txtData.
    makeTextBoxes(m_item.boxCount);
    std::vector<int> numbers = {OutCount, OutQuality, InCount, InQuality, PriceDay, PriceMonth};
    std::vector<int> separated = {PriceDay, PriceMonth};
    // A negative priceInBox means that the dialog has no purchase and sale price boxes;
    // priceOutBox is used only together with it.
    if (m_item.priceInBox >= 0) {
        numbers.insert(numbers.end(), {m_item.priceInBox, m_item.priceOutBox});
        separated.insert(separated.end(), {m_item.priceInBox, m_item.priceOutBox});
    }
    if (m_item.separatedCounts)
        separated.insert(separated.end(), {OutCount, OutQuality, InCount, InQuality});
    // ClearFields later relies on this type to tell which boxes get "0" and which get an empty
    // text.
    for (int i : numbers)
        txtData[size_t(i)]->setAcceptType(1);
    for (int i : separated)
        txtData[size_t(i)]->setShowSeparate(true);
    standBox()->setEnabled(false);

    auto* kinds = new KindCombo(this);
    kinds->popupClosed = [this] { kindListClosed(); };
    cmbSelect = kinds;
    cmbSelect->setObjectName(QStringLiteral("cmbSelect"));
    // Here the caller supplies the kind and the places, so the user may see them but not change
    // them.
    if (m_item.placesGiven) {
        cmbSelect->setEnabled(false);
        for (int i : {OutSite, OutClient, InSite, InClient})
            txtData[size_t(i)]->setEnabled(false);
    }
    const auto stockLabel = [this](const char* name) {
        auto* label = new QLabel(QStringLiteral("-"), this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    lblOutCount = stockLabel("lblOutCount");
    lblOutQuality = stockLabel("lblOutQuality");
    lblInCount = stockLabel("lblInCount");
    lblInQuality = stockLabel("lblInQuality");

    // Radio buttons exclude each other within one parent, so the three options get a parent of
    // their own.
    m_basisOptions = new QWidget(this);
    for (int i = 0; i < 3; ++i) {
        optPrice[i] = new QRadioButton(kBases[i], m_basisOptions);
        optPrice[i]->setObjectName(QStringLiteral("optPrice_%1").arg(i));
        // Steps of 1200 put the options at 0, 1200 and 2400; the last one ends at 3550, inside the
        // 3600 that layOutFields gives the group.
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
    // Lets Tab leave the remarks, which would otherwise take it as a character and end the
    // keyboard path to the buttons.
    txtBigo->setTabChangesFocus(true);
    txtBigo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MovementItemDialog::layOutFields()
{
    const EditDialogDef& window = def();
    FormBars bars(this, WindowParts::DialogInnerWidth(window.width));
    bars.beginBar(QStringLiteral("pnlBar_0"));
    bars.line(QStringLiteral("*구    분"), cmbSelect, 2000);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_1"));
    bars.line(QStringLiteral("*반출현장"), txtData[OutSite], QStringLiteral("*반출업체"), txtData[OutClient]);
    bars.line(QStringLiteral("*반입현장"), txtData[InSite], QStringLiteral("*반입업체"), txtData[InClient]);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_2"));
    if (m_item.standBesideGoods) {
        bars.line(QStringLiteral("*물 품 명"), txtData[Goods], QStringLiteral(" 형식 및 규격"), standBox());
    } else {
        bars.line(QStringLiteral("*물 품 명"), txtData[Goods]);
        bars.line(QStringLiteral(" 형식 및 규격"), standBox());
    }
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_3"));
    bars.line(QStringLiteral(" 반출수량"), quantityCell(this, txtData[OutCount], lblOutCount), QStringLiteral(" 반출등급"),
              quantityCell(this, txtData[OutQuality], lblOutQuality));
    bars.line(QStringLiteral(" 반입수량"), quantityCell(this, txtData[InCount], lblInCount), QStringLiteral(" 반입등급"),
              quantityCell(this, txtData[InQuality], lblInQuality));
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_4"));
    if (m_item.priceInBox >= 0) {
        bars.line(QStringLiteral(" 매 입 가"), txtData[size_t(m_item.priceInBox)], QStringLiteral(" 매 출 가"),
                  txtData[size_t(m_item.priceOutBox)]);
    }
    bars.line(QStringLiteral(" 일    당"), txtData[PriceDay], QStringLiteral(" 월    당"), txtData[PriceMonth]);
    bars.line(QStringLiteral(" 사용료적용"), m_basisOptions, 3600);
    bars.line(QStringLiteral(" 적용일자"), mbAccessDate, 1650);
    bars.endBar();
    bars.beginBar(QStringLiteral("pnlBar_5"));
    bars.line(QStringLiteral(" 투입일자"), mbInDate, QStringLiteral(" 만료일자"), mbEndDate, 1650);
    bars.endBar();
    const int buttonBar = 555;
    // The remarks take the height left over between the bars above and the button bar. A line
    // added above shrinks them, so the window height in the definition may have to grow with it.
    const int noteBar =
        WindowParts::DialogInnerHeight(window.height) - bars.top() - FormBars::kBarGap - buttonBar - FormBars::kMargin;
    bars.beginBar(QStringLiteral("pnlBar_6"));
    // Takes the line offset off twice, once for the top and once for the bottom of the bar.
    bars.area(QStringLiteral(" 비    고"), txtBigo, noteBar - 2 * FormBars::kLineTop);
    bars.endBar();
    placeButtonBar(bars.fixedBar(QStringLiteral("pnlBar_7"), buttonBar), bars.barWidth());
}

void MovementItemDialog::chainTabOrder()
{
    // Top to bottom, left to right, then the buttons. Where the caller gives the places, the kind list
    // and the location boxes stay disabled, and the chain starts at the goods.
    std::vector<QWidget*> chain;
    if (!m_item.placesGiven)
        chain = {cmbSelect, txtData[OutSite], txtData[OutClient], txtData[InSite], txtData[InClient]};
    chain.insert(chain.end(), {txtData[Goods], txtData[OutCount], txtData[OutQuality], txtData[InCount], txtData[InQuality]});
    if (m_item.priceInBox >= 0)
        chain.insert(chain.end(), {txtData[size_t(m_item.priceInBox)], txtData[size_t(m_item.priceOutBox)]});
    chain.insert(chain.end(), {txtData[PriceDay], txtData[PriceMonth], optPrice[0], optPrice[1], optPrice[2], mbAccessDate,
                               mbInDate, mbEndDate, txtBigo, m_chkCun, m_btnSave, m_btnClose});
    // Links neighbours in pairs from the front, so the position in the vector alone decides the
    // order.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void MovementItemDialog::connectFields()
{
    for (int i : kLookupBoxes) {
        MakeLookupBox(*txtData[size_t(i)]);
        // The index is captured by value because the loop variable is gone by the time a key is
        // pressed. Keys other than Enter pass without effect here.
        connect(txtData[size_t(i)], &DUText::KeyDown, this, [this, i](int& keyCode, int&) {
            if (keyCode == vbKeyReturn)
                lookUp(i);
        });
    }
    // Connected for all boxes; which changes matter is decided in boxChanged. Text set by code
    // takes the same path as typing, which is why the filling methods depend on order.
    for (int i = 0; i < m_item.boxCount; ++i)
        connect(txtData[size_t(i)], &DUText::Change, this, [this, i] { boxChanged(i); });
    connect(txtData[PriceDay], &DUText::LostFocus, this, [this] { feeLeft(PriceDay); });
    connect(txtData[PriceMonth], &DUText::LostFocus, this, [this] { feeLeft(PriceMonth); });
}

void MovementItemDialog::fillKinds()
{
    // Adding items to an empty list selects the first one and emits a signal. The blocker keeps
    // that quiet, and index -1 then leaves the dialog with no kind chosen.
    const QSignalBlocker quiet(cmbSelect);
    cmbSelect->clear();
    cmbSelect->addItems(m_item.kinds);
    cmbSelect->setCurrentIndex(-1);
}

void MovementItemDialog::SetMaxLengths()
{
    // The limit covers the five lookup boxes; quantities, fees and the standard get none here.
    for (int i : kLookupBoxes)
        txtData[size_t(i)]->setMaxLength(40);
}

// ---- Rules of the fields --------------------------------------------------------------------------

void MovementItemDialog::feeLeft(int index)
{
    // The other fee follows the one left, each time it is left, once the dialog is on the screen.
    if (!isVisible())
        return;
    // Setting the other box's text does not move the focus, so it raises no LostFocus there and
    // the two conversions cannot set each other off.
    if (index == PriceDay)
        txtData[PriceMonth]->setText(ConvertDayMonthPrice(FeeField::Daily, txtData[PriceDay]->Text()));
    else
        txtData[PriceDay]->setText(ConvertDayMonthPrice(FeeField::Monthly, txtData[PriceMonth]->Text()));
}

void MovementItemDialog::ShowStockLabels()
{
    const qint64 goods = codeOf(Goods);
    const auto show = [](QLabel* count, QLabel* grade, const std::optional<StockEntry::SideStock>& stock) {
        // No stock value gives an empty label, which keeps "not determined" apart from a stock of
        // 0.
        count->setText(stock ? numberText(stock->count) : QString());
        grade->setText(stock ? numberText(stock->grade) : QString());
    };
    show(lblOutCount, lblOutQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))), goods));
    show(lblInCount, lblInQuality,
         StockEntry::StockOfSide(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))), goods));
}

void MovementItemDialog::selectBasis(const QString& basis)
{
    for (QRadioButton* option : optPrice) {
        // Compares with the caption: "월당" checks the second option. A text that matches no option
        // leaves the present choice as it is.
        if (option->text() == basis)
            option->setChecked(true);
    }
}

void MovementItemDialog::clearBasis()
{
    for (QRadioButton* option : optPrice) {
        // Qt refuses to uncheck the checked button of an exclusive group, so the exclusion is
        // lifted for the moment of clearing and restored afterwards.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

void MovementItemDialog::emptyBox(int index)
{
    txtData[size_t(index)]->setText(QString());
    // Tag 1 stands for nothing chosen: codeOf then returns 1, and siteName and clientName make no
    // query for it.
    txtData[size_t(index)]->setTag(QStringLiteral("1"));
}

void MovementItemDialog::takeIntoBox(int index, qint64 code, const QString& name)
{
    TakeIntoLookupBox(*txtData[size_t(index)], code, name);
}

qint64 MovementItemDialog::codeOf(int index) const
{
    // The code comes from the tag and not from the visible text, so a typed name that has not been
    // looked up does not count as a choice.
    return qint64(DUTextFormat::LeadingValue(txtData[size_t(index)]->Tag()));
}

double MovementItemDialog::numberOf(int index) const
{
    return DUTextFormat::LeadingValue(txtData[size_t(index)]->Text());
}

QString MovementItemDialog::numberText(double value)
{
    return WholeNumber::plainText(value);
}

std::vector<MovementItemDialog::NumberField> MovementItemDialog::numberFields() const
{
    // One table pairs each number box with its column, and both showStoredRow and EntryRow walk
    // it. A number field added here is loaded and saved alike.
    std::vector<NumberField> fields = {{OutCount, &MovementRow::pmove_out_count},
                                       {OutQuality, &MovementRow::pmove_out_quality},
                                       {InCount, &MovementRow::pmove_in_count},
                                       {InQuality, &MovementRow::pmove_in_quality}};
    // Without these boxes the two price columns are left out, so an edited row keeps the stored
    // prices that EntryRow copied.
    if (m_item.priceInBox >= 0) {
        fields.push_back({m_item.priceInBox, &MovementRow::pmove_price_in});
        fields.push_back({m_item.priceOutBox, &MovementRow::pmove_price_out});
    }
    fields.push_back({PriceDay, &MovementRow::pmove_price_day});
    fields.push_back({PriceMonth, &MovementRow::pmove_price_month});
    return fields;
}

// ---- The callers' operations ----------------------------------------------------------------------

void MovementItemDialog::SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode)
{
    EditDialog::SetFormMode(Mode, Frm, nPMoveCode);
}

void MovementItemDialog::InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand)
{
    // The answer is sorted by the sender's object name in upper case. A null sender matches no
    // branch, and just the labels and fee defaults are refreshed.
    const QString from = frmTemp ? frmTemp->objectName().toUpper() : QString();
    if (from == QLatin1String("FRMPRODUCT_SEARCH") || from == QLatin1String("FRMPRODUCT_SUB")) {
        // The name goes in before the standard, because a changed goods text empties the standard
        // box.
        takeIntoBox(Goods, nCode, sName);
        standBox()->setText(sStand);
    } else if (from == QLatin1String("FRMSITE_SEARCH") && m_lookupOrigin >= 0) {
        takeIntoBox(m_lookupOrigin, nCode, sName);
        // Opens the firm box after the site has been taken, since the change of the site text has
        // just closed it.
        if (m_lookupOrigin == OutSite || m_lookupOrigin == InSite)
            txtData[size_t(m_lookupOrigin == OutSite ? OutClient : InClient)]->setEnabled(true);
    } else if (from == QLatin1String("FRMCLIENT_SEARCH") && m_lookupOrigin >= 0) {
        takeIntoBox(m_lookupOrigin, nCode, sName);
    }
    ShowStockLabels();
    // Runs after every answer, also for a site or a firm, so fees typed before a lookup are
    // replaced by the goods' defaults.
    LoadPriceDefaults();
}

// ---- Loading, clearing and saving -----------------------------------------------------------------

void MovementItemDialog::ClearFields()
{
    for (DUText* box : txtData) {
        // Disabled boxes keep their content; this spares the places a caller has given.
        if (box->isEnabled())
            box->setText(box->AcceptType() == 1 ? QStringLiteral("0") : QString());
    }
    for (DUDateAdv* date : mbDate)
        date->setText(QString());
    txtBigo->clear();
    // Comes last, so the defaults replace the "0" just written into the fee boxes.
    LoadPriceDefaults();
}

void MovementItemDialog::showStoredRow(const MovementRow& row, const ProductRow& goods)
{
    // Each site is set before its firm, as a change of the site empties the firm box of that side.
    takeIntoBox(OutSite, row.pmove_out_site, siteName(row.pmove_out_site));
    takeIntoBox(OutClient, row.pmove_out_client, clientName(row.pmove_out_client));
    takeIntoBox(InSite, row.pmove_in_site, siteName(row.pmove_in_site));
    takeIntoBox(InClient, row.pmove_in_client, clientName(row.pmove_in_client));
    takeIntoBox(Goods, row.prod_code, goods.prod_name);
    standBox()->setText(goods.prod_stand);
    // Must run before the stored numbers and basis are shown: it writes the goods' defaults into
    // the same boxes, and the loop below then puts the movement's own fees over them.
    LoadPriceDefaults();

    for (const NumberField& field : numberFields())
        txtData[size_t(field.box)]->setText(numberText(row.*field.column));
    selectBasis(row.pmove_price_md);
    mbAccessDate->setText(row.pmove_date_access);
    mbInDate->setText(row.pmove_date_in);
    mbEndDate->setText(row.pmove_date_end);
    txtBigo->setPlainText(row.pmove_bigo);
    // Needs the codes of both sides and of the goods, so it waits until the boxes are filled.
    ShowStockLabels();
}

MovementRow MovementItemDialog::EntryRow() const
{
    // An edit starts from the row as loaded, so columns without a field on the dialog survive the
    // save. A new entry starts from an empty row.
    MovementRow row = Mode() == UpdateModeEdit && m_stored ? *m_stored : MovementRow();
    if (Mode() == UpdateModeEdit)
        row.pmove_code = RecordKey();
    // The derived dialog adds what it alone knows, such as the kind chosen in MovementEntryDialog.
    completeEntryRow(row);
    row.setSource(StockLocation(SiteCode(codeOf(OutSite)), ClientCode(codeOf(OutClient))));
    row.setDestination(StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))));
    row.prod_code = codeOf(Goods);
    for (const NumberField& field : numberFields())
        row.*field.column = numberOf(field.box);
    // Cleared first, because a row copied from m_stored would otherwise keep its old basis when no
    // option is checked.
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

SaveOutcome MovementItemDialog::SaveRecord()
{
    MovementRow row = EntryRow();
    if (!saveRow(row))
        return SaveOutcome::Cancelled;  // the save has shown why, and nothing was written
    // Read back from the row, since a new entry goes in without a key from this dialog and saveRow
    // may fill it in.
    setRecordKey(row.pmove_code);
    // The next EntryRow builds on m_stored, so it must hold what was just written, not the row as
    // first loaded.
    if (Mode() == UpdateModeEdit)
        m_stored = row;
    return SaveOutcome::Saved;
}

QString MovementItemDialog::NameText() const
{
    return txtData[Goods]->Text();
}
