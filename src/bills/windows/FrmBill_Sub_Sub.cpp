/*
 * Adapts the shared movement item dialog to the items of one bill. SetData hands over the bill's
 * key, date and four locations, and the goods are then looked up or read from a stored row.
 * LoadPriceDefaults is the common end of these paths: a change in the goods box, SetData and
 * DispRec all finish in it, and it opens or clears the counts, fees and basis by the codes the
 * boxes hold at that moment. For saving, completeEntryRow adds the voucher kind and the bill's
 * key, and BillItemRules checks and stores the row. The bill's key and date stay in members
 * because they outlive a single item.
 */
#include "bills/windows/FrmBill_Sub_Sub.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "bills/windows/BillLookups.h"
#include "controls/DUDateAdv.h"
#include "controls/DUText.h"
#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockEntryRules.h"

namespace {

const QString kBillWindow = QStringLiteral("FrmBill_Sub");

MovementItemDef billItem()
{
    MovementItemDef def;
    def.dialog.name = QStringLiteral("FrmBill_Sub_Sub");
    def.dialog.designCaption = QStringLiteral("전표 관리");
    def.dialog.newCaption = QStringLiteral("전표 관리 - 『신규등록』");
    def.dialog.editCaption = QStringLiteral("전표 관리 - 『수정』");
    def.dialog.listWindow = kBillWindow;
    def.dialog.syncUpdateCallers = CallerNames{kBillWindow};
    def.dialog.width = 8550;
    def.dialog.height = 8385;
    def.separatedCounts = true;
    // The only kind offered, so SetData can select index 0 without searching for it.
    def.kinds = {MovementKind::kVoucher};
    def.placesGiven = true;
    return def;
}

// Gives an empty text when no site has the code; SetData still puts the code itself into the box.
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

FrmBill_Sub_Sub::FrmBill_Sub_Sub(QWidget* parent) : MovementItemDialog(billItem(), parent)
{
    Form_Load();
}

void FrmBill_Sub_Sub::SetMaxLengths()
{
    txtData[Goods]->setMaxLength(40);
}

// ---- Rules of the fields --------------------------------------------------------------------------

void FrmBill_Sub_Sub::boxChanged(int index)
{
    // The location boxes are filled by the program. Without this return, filling one would empty
    // the standard of goods already chosen.
    if (index != Goods)
        return;
    // The standard describes the goods chosen before, so it goes first. LoadPriceDefaults then
    // judges the goods code as it now stands and closes the dependent fields when none is left.
    txtData[Stand]->setText(QString());
    LoadPriceDefaults();
}

void FrmBill_Sub_Sub::lookUp(int index)
{
    if (index != Goods)
        return;
    // The goods lookup is a registered function and may be unset; Enter then does nothing. The
    // locations are passed by position, the receiving side before the dispatching side and the
    // site before the client in each pair.
    if (const BillLookups::Lookups& lookups = BillLookups::lookups(); lookups.goods)
        lookups.goods(*this, txtData[Goods]->Text(), {codeOf(InSite), codeOf(InClient), codeOf(OutSite), codeOf(OutClient)});
}

void FrmBill_Sub_Sub::LoadPriceDefaults()
{
    const qint64 goods = codeOf(Goods);
    // Real goods start at code 2. Code 1 therefore counts as nothing chosen and closes the fields
    // below, while code 2 opens them.
    const bool chosen = goods >= 2;
    // The arriving counts need a second condition besides the goods, the receiving location. Goods
    // 15 going to site 2, client 7 open them; the same goods going to site 2, client 8 do not.
    const bool inOpen = BillItemRules::InCountsOpen(goods, StockLocation(SiteCode(codeOf(InSite)), ClientCode(codeOf(InClient))));
    for (int i : {OutCount, OutQuality, PriceDay, PriceMonth})
        txtData[size_t(i)]->setEnabled(chosen);
    // With goods chosen but another receiving location, these two boxes are only disabled. Their
    // text stays, because the zeros below are written only when there are no goods.
    txtData[InCount]->setEnabled(inOpen);
    txtData[InQuality]->setEnabled(inOpen);
    for (QRadioButton* option : optPrice)
        option->setEnabled(chosen);
    // Returning here also keeps the fee terms from being asked for goods that do not exist.
    if (!chosen) {
        for (int i : {OutCount, OutQuality, InCount, InQuality, PriceDay, PriceMonth})
            txtData[size_t(i)]->setText(QStringLiteral("0"));
        clearBasis();
        return;
    }
    // The goods' fee terms replace the fees only while the dialog is shown: loading a stored item keeps
    // its own.
    if (!isVisible())
        return;
    const StockEntry::FeeDefaults fees = StockEntry::LoadPriceDefaults(goods);
    txtData[PriceDay]->setText(numberText(fees.priceDay));
    txtData[PriceMonth]->setText(numberText(fees.priceMonth));
    // Goods without a basis of their own leave the selected option as it is, although both fees
    // have already been replaced.
    if (!fees.basis.isEmpty())
        selectBasis(fees.basis);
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
    // Reached for Unchanged: CheckFields gets no widget and leaves the focus where it is.
    return nullptr;
}

// ---- The bill window's operations -----------------------------------------------------------------

void FrmBill_Sub_Sub::SetData(QWidget*, const QString&, qint64 nMasterCode, qint64 nOut_Client, qint64 nOut_Site,
                              qint64 nin_Client, qint64 nIn_Site, const QString& sInDate)
{
    // Kept beyond this call: ClearFields and completeEntryRow need both again for each further
    // item entered with the continue box.
    m_billKey = nMasterCode;
    m_billInDate = sInDate;
    mbInDate->setText(sInDate);
    mbAccessDate->setText(sInDate);
    // The first failing query ends the block, so the boxes after it keep what they held. The
    // failure is shown, and the steps below still run with the codes present.
    try {
        takeIntoBox(OutSite, nOut_Site, siteName(nOut_Site));
        takeIntoBox(OutClient, nOut_Client, clientName(nOut_Client));
        takeIntoBox(InSite, nIn_Site, siteName(nIn_Site));
        takeIntoBox(InClient, nin_Client, clientName(nin_Client));
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    if (isVisible())
        txtData[Goods]->setFocus(Qt::OtherFocusReason);
    cmbSelect->setCurrentIndex(0);
    // The receiving location decides the arriving counts of goods already chosen.
    LoadPriceDefaults();
}

// ---- Loading, clearing and saving -----------------------------------------------------------------

void FrmBill_Sub_Sub::ClearFields()
{
    clearBasis();
    MovementItemDialog::ClearFields();
    // Every new item of the bill starts on the bill's receiving date, as the first one does.
    mbInDate->setText(m_billInDate);
    mbAccessDate->setText(m_billInDate);
}

void FrmBill_Sub_Sub::DispRec(qint64 key)
{
    const std::optional<MovementRow> row = MovementRepo::byKey(key);
    // The goods are queried only when the movement row was found.
    const std::optional<ProductRow> goods = row ? ProductRepo::byKey(row->prod_code) : std::nullopt;
    // A stored item whose goods row is gone is not found: the dialog keeps the bill's locations and date.
    if (!row || !goods)
        return;
    // Set only after both rows are found, so a failed load leaves the previous key and stored row
    // in place.
    setRecordKey(row->pmove_code);
    m_stored = row;
    // A kind missing from the list gives index -1, which leaves the combo box without a selection.
    cmbSelect->setCurrentIndex(cmbSelect->findText(row->pmove_check));
    // Must come before LoadPriceDefaults, which reads the goods and location codes back from the
    // boxes.
    showStoredRow(*row, *goods);
    LoadPriceDefaults();
    if (isVisible())
        txtBigo->setFocus(Qt::OtherFocusReason);
}

void FrmBill_Sub_Sub::completeEntryRow(MovementRow& row) const
{
    row.pmove_check = MovementKind::kVoucher;
    // A bill key of 0 means SetData has given none, and the row keeps its own. With m_billKey 0 a
    // row of bill 31 stays with 31; with m_billKey 45 it goes to 45.
    row.billm_code = m_billKey > 0 ? m_billKey : row.billm_code;
}

bool FrmBill_Sub_Sub::CheckFields()
{
    // Checks the row as it would be built from the fields now, so what is tested comes from the
    // same source as what is saved.
    const std::optional<BillItemRules::CheckFailure> failure = BillItemRules::CheckFields(EntryRow());
    if (!failure)
        return true;
    if (QWidget* focus = focusOf(failure->focus))
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

bool FrmBill_Sub_Sub::saveRow(MovementRow& row)
{
    return BillItemRules::SaveItem(row, UpdateMode(Mode()));
}

QWidget* FrmBill_Sub_Sub::FirstField() const
{
    return txtData[Goods];
}

void FrmBill_Sub_Sub::showEvent(QShowEvent* event)
{
    MovementItemDialog::showEvent(event);
    // The bill window sets the dialog up before it shows it: the focus that SetData (a new item: the
    // goods) and DispRec (a stored one: the remarks) give a shown dialog is given here, so that typing
    // starts in that field.
    QWidget* focus = Mode() == UpdateModeEdit && RecordKey() > 0 ? static_cast<QWidget*>(txtBigo) : FirstField();
    if (focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}
