#pragma once
#include <QString>
#include <optional>

#include "bills/rules/BillItemRules.h"
#include "movements/rows/MovementRow.h"
#include "shell/EditDialog.h"

class QComboBox;
class QLabel;
class QRadioButton;

/// The bill item dialog "전표 관리": one item of a bill, a "전표" row of the movement ledger that moves
/// one goods from the bill's dispatching location to its receiving location. Only the bill window
/// `FrmBill_Sub` opens it: for a new item SetFormMode(1, bill window, 0) then SetData, for a stored one
/// SetData then SetFormMode(2, bill window, key); each save is reported to the bill window by
/// SyncUpdate.
///
/// Fields: the kind `cmbSelect` (the one entry "전표", always disabled); the location boxes txtData(0)
/// dispatching site, (1) dispatching client, (2) receiving site, (3) receiving client, always disabled,
/// each keeping its code in its Tag; the goods box txtData(6) (Enter runs the goods lookup; any typing
/// undoes the choice) and its standard txtData(11); the counts txtData(4), (5) leaving and (7), (8)
/// arriving, with the stock labels `lblOutCount`, `lblOutQuality`, `lblInCount`, `lblInQuality`; the
/// fees txtData(9) daily and (10) monthly and the basis options `optPrice_0..2`; the dates
/// `mbAccessDate` (적용일자), `mbInDate` (투입일자), `mbEndDate` (만료일자); the remarks `txtBigo`.
///
/// While no goods are chosen the counts, fees and basis are "0", cleared and disabled; goods open the
/// leaving counts, fees and basis, and the arriving counts only for the receiving depot (2, 7). The
/// goods' fee terms are taken only when goods are handed over while the dialog is shown, so a stored
/// item keeps its fees. Leaving a fee box sets the other (once shown). F2 saves, Esc closes.
class FrmBill_Sub_Sub final : public EditDialog, public InputDataTarget {
    Q_OBJECT
public:
    explicit FrmBill_Sub_Sub(QWidget* parent = nullptr);

    void SetFormMode(qint32 Mode, QWidget* Frm, qint64 nPMoveCode);

    /// The bill's key, its four location codes and its receipt date (into 투입일자 and 적용일자). frmTemp
    /// and sCheck are accepted and not used.
    void SetData(QWidget* frmTemp, const QString& sCheck, qint64 nMasterCode, qint64 nOut_Client, qint64 nOut_Site,
                 qint64 nin_Client, qint64 nIn_Site, const QString& sInDate);

    /// The goods picker's or goods dialog's answer (`FrmProduct_Search`, `FrmProduct_Sub`): name, code,
    /// standard. Then, whoever answers, the stock labels and the fee defaults.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    /// The item as the save would write it now.
    MovementRow EntryRow() const;
    qint64 BillKey() const { return m_billKey; }

    enum Box {
        OutSite = 0,
        OutClient = 1,
        InSite = 2,
        InClient = 3,
        OutCount = 4,
        OutQuality = 5,
        Goods = 6,
        InCount = 7,
        InQuality = 8,
        PriceDay = 9,
        PriceMonth = 10,
        Stand = 11,
        BoxCount = 12
    };

protected:
    void SetMaxLengths() override;
    void ClearFields() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;

private:
    void buildFields();
    void connectFields();
    void goodsChanged();
    void goodsKey(int& keyCode);
    void feeLeft(int index);
    void LoadPriceDefaults();
    void ShowStockLabels();
    void setLocation(int index, qint64 code, const QString& name);
    qint64 codeOf(int index) const;
    double numberOf(int index) const;
    QWidget* focusOf(BillItemRules::Focus focus) const;

    QComboBox* cmbSelect = nullptr;
    QLabel* lblOutCount = nullptr;
    QLabel* lblOutQuality = nullptr;
    QLabel* lblInCount = nullptr;
    QLabel* lblInQuality = nullptr;
    QRadioButton* optPrice[3] = {};
    DUDateAdv* mbAccessDate = nullptr;
    DUDateAdv* mbInDate = nullptr;
    DUDateAdv* mbEndDate = nullptr;

    qint64 m_billKey = 0;
    /// The stored item of an edit: the columns the dialog does not show keep its values.
    std::optional<MovementRow> m_stored;
};
