#pragma once
#include <vector>

#include "shell/EditDialog.h"

class DUDateAdv;
class QButtonGroup;
class QCheckBox;
class QRadioButton;
class SSPanel;

/// The goods edit dialog "물품 관리": one row of `product`, new or existing. Opened by the goods list
/// (추가, 수정) and, for new goods that a lookup did not find, by the entry dialogs; after a save the
/// list re-reads the row (SyncUpdate) and an entry dialog takes the new goods (InputData, with the
/// standard for the stock, voucher item and purchase/sale dialogs, without it for the repair dialog).
///
/// Fields: txtData(0..24) (text boxes of at most 40 bytes, number boxes for prices, fees, derived
/// values and premiums), the date boxes mbBuy, mbTest and mbEnd, the remarks txtBigo, and the options
/// optData(0..8) (월당, 일당, 고유, 고유 X, 차량, 차량 X, 유, 무, 미적용). The 자동 box chkAuto draws the
/// goods code at save time; its state and that of the continue box are kept per user.
///
/// Rules while typing: every change of the purchase price and every leaving of the purchase date
/// recompute the residual value, the monthly depreciation and the undepreciated balance as of today;
/// leaving the daily fee sets the monthly fee (× 30) and leaving the monthly fee sets the daily fee
/// (÷ 30 to tens), while the dialog shows. F2 moves the focus to 저장 first, so that these run.
class FrmProduct_Sub final : public EditDialog {
    Q_OBJECT
public:
    explicit FrmProduct_Sub(QWidget* parent = nullptr);

    /// Indices of txtData.
    enum Box {
        EmpName,
        ClassName,
        Name,
        Alias,
        Stand,
        Unit,
        Code,
        ConNum,
        RegNum,
        CarNum,
        BoilNum,
        PriceIn,
        PriceRemainder,
        PriceDay,
        PriceMonth,
        CarName,
        CarNumber,
        CarPeople,
        RepayMonth,
        RepayRemainder,
        NowYear,
        PrevYear,
        PPrevYear,
        PPPrevYear,
        Agency,
        BoxCount
    };
    /// Indices of optData.
    enum Option {
        OptMonthly,
        OptDaily,
        OptUnique,
        OptNotUnique,
        OptCar,
        OptNotCar,
        OptTrouble,
        OptNoTrouble,
        OptNoFee,
        OptionCount
    };

    /// The window's settings key of the 자동 box ("FRMPRODUCT_SUB_CHKPRODCODE").
    QString autoCodeSettingKey() const;

protected:
    void SetMaxLengths() override;
    void ClearFields() override;
    void DispRec(qint64 key) override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QString StandText() const override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;

private:
    void buildFields();
    void placeFields(SSPanel* goods, SSPanel* vehicle);
    void setTabOrderOfFields();
    void connectFields();
    /// The 자동 box's rule, run on every change of its state.
    void autoCodeChanged(bool ticked);
    /// The three derived values from the purchase date and price, as of today.
    void recomputeDerived();
    void feeLeft(int box);
    /// The option of a group whose stored text it is; nothing when no option stands for the text.
    void selectOption(QButtonGroup* group, const QString& text);
    QString optionText(QButtonGroup* group) const;

    DUDateAdv* mbBuy = nullptr;
    DUDateAdv* mbTest = nullptr;
    DUDateAdv* mbEnd = nullptr;
    QCheckBox* chkAuto = nullptr;
    std::vector<QRadioButton*> optData;
    QButtonGroup* m_unique = nullptr;
    QButtonGroup* m_feeBasis = nullptr;
    QButtonGroup* m_car = nullptr;
    QButtonGroup* m_trouble = nullptr;
};
