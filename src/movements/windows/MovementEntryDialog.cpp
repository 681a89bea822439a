/*
 * Adds the choice of kind and places to the shared movement fields. Choosing a kind empties the
 * location and quantity boxes, opens those that kindRule allows and remembers which box should
 * take the focus. Text changes and Enter in a box arrive through boxChanged and lookUp, and the
 * picker's answer returns through the base's InputData. Loading a stored row must select the kind
 * before filling the boxes, or the kind rule would wipe them.
 */
#include "movements/windows/MovementEntryDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QRadioButton>

#include "controls/DUText.h"
#include "goods/repo/ProductRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/windows/MovementDialogs.h"

using StockEntry::EntryBox;

MovementEntryDialog::MovementEntryDialog(MovementItemDef def, QWidget* parent) : MovementItemDialog(std::move(def), parent)
{
    // Connected after the base constructor has filled the list, so building the dialog runs no
    // kind rule. Index -1 means that no kind is selected and is ignored.
    connect(cmbSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            kindChosen();
    });
}

void MovementEntryDialog::SelectComboText(const QString& text)
{
    const int index = text.isEmpty() ? -1 : cmbSelect->findText(text, Qt::MatchExactly);
    if (index < 0)
        return;
    // Selecting the current item again emits no currentIndexChanged, so the rule is run by hand;
    // otherwise the boxes would keep their earlier content.
    if (index == cmbSelect->currentIndex())
        kindChosen();
    else
        cmbSelect->setCurrentIndex(index);
}

// ---- Rules of the fields --------------------------------------------------------------------------

void MovementEntryDialog::kindChosen()
{
    // The emptying comes before the setEnabled calls: a changed site text closes the firm box of
    // its side through boxChanged, which would undo the layout set below.
    for (int i : {OutSite, OutClient, InSite, InClient})
        emptyBox(i);
    for (int i : {OutCount, OutQuality, InCount, InQuality})
        txtData[size_t(i)]->setText(QString());
    const StockEntry::KindLayout layout = kindRule(cmbSelect->currentText());
    txtData[OutSite]->setEnabled(layout.outSite);
    txtData[OutClient]->setEnabled(layout.outClient);
    txtData[InSite]->setEnabled(layout.inSite);
    txtData[InClient]->setEnabled(layout.inClient);
    txtData[OutCount]->setEnabled(layout.outCounts);
    txtData[OutQuality]->setEnabled(layout.outCounts);
    txtData[InCount]->setEnabled(layout.inCounts);
    txtData[InQuality]->setEnabled(layout.inCounts);
    m_kindFocus = layout.focus;
    // A kind chosen in the drop-down moves the focus once the drop-down has closed.
    m_kindFocusDue = isVisible();
    // With the list closed, as when the kind is changed by keyboard or by code, no closing event
    // will follow, so the focus moves now.
    if (m_kindFocusDue && !cmbSelect->view()->isVisible())
        focusKindBox();
}

void MovementEntryDialog::kindListClosed()
{
    // Also runs when the list closes without a new choice; m_kindFocusDue is then false and the
    // focus stays where it is.
    focusKindBox();
}

void MovementEntryDialog::focusKindBox()
{
    if (!m_kindFocusDue)
        return;
    // Reset before the focus moves, so that one choice moves it at most once.
    m_kindFocusDue = false;
    if (QWidget* focus = widgetOf(m_kindFocus); focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

void MovementEntryDialog::boxChanged(int index)
{
    // Boxes other than the two sites and the goods map to None, so a change there has at most the
    // label refresh below as its effect.
    const StockEntry::ChangeEffect effect = StockEntry::ChangeRule(index == OutSite  ? EntryBox::OutSite
                                                                   : index == InSite ? EntryBox::InSite
                                                                   : index == Goods  ? EntryBox::Goods
                                                                                     : EntryBox::None);
    // The old firm belonged to the former site. The box stays closed until InputData takes a new
    // site for this side.
    if (effect.clearsClient != EntryBox::None) {
        const int client = effect.clearsClient == EntryBox::OutClient ? OutClient : InClient;
        emptyBox(client);
        txtData[size_t(client)]->setEnabled(false);
    }
    if (effect.goodsGone) {
        standBox()->setText(QString());
        LoadPriceDefaults();
    }
    // Skipped while the dialog is hidden, which spares a stock query for each box filled during
    // loading; showStoredRow and SetFormMode_ADD refresh the labels once at their end.
    if (isVisible())
        ShowStockLabels();
}

void MovementEntryDialog::lookUp(int index)
{
    const MovementDialogs::EntryLookups& lookups = MovementDialogs::entryLookups();
    const QString text = txtData[size_t(index)]->Text();
    if (index == OutSite || index == InSite) {
        // The box is noted before the picker runs, because a single match is answered at once and
        // InputData needs to know which box asked. Goods need no such note, as there is one goods
        // box.
        lookupRan(index);
        if (lookups.site)
            lookups.site(*this, text);
    } else if (index == OutClient || index == InClient) {
        lookupRan(index);
        if (lookups.client)
            lookups.client(*this, text, codeOf(index == OutClient ? OutSite : InSite));
    } else if (index == Goods && lookups.goods) {
        lookups.goods(*this, text, {codeOf(InSite), codeOf(InClient), codeOf(OutSite), codeOf(OutClient)});
    }
}

void MovementEntryDialog::LoadPriceDefaults()
{
    // Overwrites both fees and the basis, so a caller that has its own values, such as
    // showStoredRow, must set them afterwards.
    const StockEntry::FeeDefaults fees = StockEntry::LoadPriceDefaults(codeOf(Goods));
    txtData[PriceDay]->setEnabled(fees.enabled);
    txtData[PriceMonth]->setEnabled(fees.enabled);
    txtData[PriceDay]->setText(numberText(fees.priceDay));
    txtData[PriceMonth]->setText(numberText(fees.priceMonth));
    for (QRadioButton* option : optPrice)
        option->setEnabled(fees.enabled);
    if (fees.clearBasis)
        clearBasis();
    else
        selectBasis(fees.basis);
}

QWidget* MovementEntryDialog::widgetOf(EntryBox box) const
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

bool MovementEntryDialog::calledByList() const
{
    // Without a caller this is false, and the design caption is used.
    return Caller() && Caller()->objectName().compare(def().listWindow, Qt::CaseInsensitive) == 0;
}

void MovementEntryDialog::applyCaption(const QString& listCaption)
{
    setWindowTitle(calledByList() ? listCaption : def().designCaption);
}

void MovementEntryDialog::TakeName(const QString&)
{
    applyCaption(def().newCaption);
}

// ---- Loading and checking -------------------------------------------------------------------------

void MovementEntryDialog::DispRec(qint64 key)
{
    applyCaption(def().editCaption);
    // If the movement or its goods cannot be found, the method returns before the key, m_stored or
    // a field is touched; only the caption has changed.
    const std::optional<MovementRow> row = MovementRepo::byKey(key);
    if (!row)
        return;
    const std::optional<ProductRow> goods = ProductRepo::byKey(row->prod_code);
    if (!goods)
        return;
    setRecordKey(row->pmove_code);
    m_stored = row;
    // Runs before showStoredRow because the kind rule empties the location and quantity boxes. A
    // stored kind missing from the list leaves the selection as it is.
    SelectComboText(row->pmove_check);
    showStoredRow(*row, *goods);
}

void MovementEntryDialog::completeEntryRow(MovementRow& row) const
{
    row.pmove_check = cmbSelect->currentIndex() >= 0 ? cmbSelect->currentText() : QString();
}

bool MovementEntryDialog::CheckFields()
{
    const std::optional<StockEntry::CheckFailure> failure = checkRules(EntryRow());
    if (!failure)
        return true;
    QWidget* focus = widgetOf(failure->focus);
    // A firm box opens only once its site is picked: the focus then goes to that site.
    if (focus == txtData[OutClient] && !focus->isEnabled())
        focus = txtData[OutSite];
    else if (focus == txtData[InClient] && !focus->isEnabled())
        focus = txtData[InSite];
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

QWidget* MovementEntryDialog::FirstField() const
{
    // With no kind selected, kindRule is asked about an empty text; a layout without a focus box
    // falls back to the kind list.
    QWidget* focus = widgetOf(kindRule(cmbSelect->currentText()).focus);
    return focus ? focus : static_cast<QWidget*>(cmbSelect);
}

void MovementEntryDialog::showEvent(QShowEvent* event)
{
    MovementItemDialog::showEvent(event);
    // Serves a kind chosen before the dialog was visible: kindChosen then left m_kindFocusDue
    // false and only remembered the box.
    if (QWidget* focus = widgetOf(m_kindFocus); focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}
