#pragma once
#include "goods/rules/CostRecordStore.h"
#include "goods/windows/AccountItemPicker.h"
#include "shell/EditDialog.h"
#include "shell/WindowCalls.h"

class QButtonGroup;
class QRadioButton;

/// The cost record dialog (`FrmProdInfo_Sub`): one dated cost record of the second goods register, new
/// or existing, opened by the cost record list, which alone is told of a save (SyncUpdate).
///
/// Fields: txtData(0) the goods name, whose Tag holds the looked-up goods key (Enter looks goods up;
/// any change of the name empties the standard and the vehicle number and sets the Tag back to "1");
/// txtData(1) and (2) the standard and the vehicle number of the goods (locked); txtData(3) the cost
/// kind, a cash-book item name (Enter looks the item names up through the cash book's picker);
/// mbDate(0) the registration date; txtData(4) the amount; optRepay(0) "적용" and optRepay(1) "미적용",
/// neither chosen in a new record; txtBigo the remarks.
///
/// A save checks, in this order, the looked-up goods, the depreciation choice and the cost kind against
/// the cash book (CostRecordStore::CheckSave); the date and the amount are taken as they are.
class FrmProdInfo_Sub final : public EditDialog, public InputDataTarget, public AccountItemInputTarget {
    Q_OBJECT
public:
    explicit FrmProdInfo_Sub(QWidget* parent = nullptr);

    /// Goods picked by the goods picker or saved by the goods dialog (FrmProduct_Search, FrmProduct_Sub):
    /// their name into the goods box, their key into its Tag, then their standard and vehicle number as
    /// stored. Other callers are ignored.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;
    /// An item name picked by the cash book's picker (FrmAccount_Search) into the cost-kind box. Other
    /// callers are ignored.
    void InputData2(QWidget* frmTemp, const QString& sName) override;

protected:
    void SetMaxLengths() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;

private:
    void buildFields();
    void connectFields();
    void goodsNameChanged();
    void costKindLookup();
    void setRepay(const QString& repayCheck);
    QString repayChoice() const;
    CostRecordStore::SaveRequest request() const;

    QRadioButton* m_optRepay[2] = {};
    QButtonGroup* m_repayGroup = nullptr;
};
