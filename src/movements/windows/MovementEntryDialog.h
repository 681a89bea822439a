#pragma once
#include <optional>

#include "movements/rules/StockEntryRules.h"
#include "movements/windows/MovementItemDialog.h"

/// An entry dialog of a movement list, whose user chooses the kind and the places: the stock entry
/// `FrmProdMove_Sub` and the purchase and sale entry `FrmProdBS_Sub`. The list is told of each save
/// by SyncUpdate and offers the continue box for new entries.
///
/// The kind opens one side (the dialog's kindRule): choosing it empties the four location boxes and the
/// quantities, and moves the focus to the box it opens once the drop-down has closed. Picking a site
/// opens its side's firm box; a change of a site's text empties and closes that firm box; a change of
/// the goods' text empties the standard and loads the defaults of no goods; once shown, every change
/// shows the stock labels again. The goods' fee defaults replace the fees after every pick. Enter in a
/// lookup box runs its lookup (MovementDialogs::entryLookups): the site picker, the firm picker
/// narrowed to the site of its side, the goods picker with the four location codes.
///
/// The caption of a new or stored movement is the list's own ("… - 『신규등록』", "… - 『수정』") only
/// when the caller is the list (EditDialogDef::listWindow); any other caller keeps the design caption.
class MovementEntryDialog : public MovementItemDialog {
    Q_OBJECT
protected:
    MovementEntryDialog(MovementItemDef def, QWidget* parent);

    /// The boxes a kind opens and the box that then takes the focus.
    virtual StockEntry::KindLayout kindRule(const QString& kind) const = 0;
    /// The dialog's checks of the save in their order; the first that fails has shown its message.
    virtual std::optional<StockEntry::CheckFailure> checkRules(const MovementRow& row) const = 0;

    /// Selects the kind item of that text (the kind rule runs); an empty or unknown text changes nothing.
    void SelectComboText(const QString& text);

    void DispRec(qint64 key) override;
    bool CheckFields() override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;
    void showEvent(QShowEvent* event) override;

    void boxChanged(int index) override;
    void lookUp(int index) override;
    void kindListClosed() override;
    /// The goods' fee defaults: the fees, their boxes and options opened or closed, the basis.
    void LoadPriceDefaults() override;
    /// The kind chosen, none while no item is selected.
    void completeEntryRow(MovementRow& row) const override;

private:
    void kindChosen();
    /// Gives the box the kind opens the focus, when a kind was chosen while the dialog is shown.
    void focusKindBox();
    QWidget* widgetOf(StockEntry::EntryBox box) const;
    /// The caption the caller gives the dialog (the list's own for the list, else the design caption).
    void applyCaption(const QString& listCaption);
    bool calledByList() const;

    /// The box the kind rule gives the focus when the dialog is shown.
    StockEntry::EntryBox m_kindFocus = StockEntry::EntryBox::None;
    bool m_kindFocusDue = false;
};
