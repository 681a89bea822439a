#pragma once
#include <QString>

#include "bills/rules/BillItemRules.h"
#include "movements/windows/MovementItemDialog.h"

/// The bill item dialog "전표 관리": one item of a bill, a "전표" row of the movement ledger that moves
/// one goods from the bill's dispatching location to its receiving location. Only the bill window
/// `FrmBill_Sub` opens it: for a new item SetFormMode(1, bill window, 0) then SetData, for a stored one
/// SetData then SetFormMode(2, bill window, key); each save is reported to the bill window by
/// SyncUpdate.
///
/// Fields (MovementItemDialog): the kind `cmbSelect` (the one entry "전표", always disabled); the
/// location boxes txtData(0) dispatching site, (1) dispatching client, (2) receiving site, (3) receiving
/// client, always disabled; the goods box txtData(6) (Enter runs the goods lookup; any typing undoes the
/// choice) and its standard txtData(11); the counts with their stock labels; the fees and their basis;
/// the three dates and the remarks.
///
/// While no goods are chosen the counts, fees and basis are "0", cleared and disabled; goods open the
/// leaving counts, fees and basis, and the arriving counts only for the receiving depot (2, 7). The
/// goods' fee terms are taken only when goods are handed over while the dialog is shown, so a stored
/// item keeps its fees. Leaving a fee box sets the other (once shown). F2 saves, Esc closes. With the
/// continue box ticked a save clears the dialog for the next item of the bill, which again starts on
/// the bill's receiving date.
class FrmBill_Sub_Sub final : public MovementItemDialog {
    Q_OBJECT
public:
    explicit FrmBill_Sub_Sub(QWidget* parent = nullptr);

    /// The bill's key, its four location codes and its receipt date (into 투입일자 and 적용일자). frmTemp
    /// and sCheck are accepted and not used.
    void SetData(QWidget* frmTemp, const QString& sCheck, qint64 nMasterCode, qint64 nOut_Client, qint64 nOut_Site,
                 qint64 nin_Client, qint64 nIn_Site, const QString& sInDate);

    qint64 BillKey() const { return m_billKey; }

protected:
    /// Only the goods box takes 40 bytes: the locations are given.
    void SetMaxLengths() override;
    /// Empties the fields for the next item; 적용일자 and 투입일자 take the bill's receiving date again.
    void ClearFields() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    QWidget* FirstField() const override;
    /// Shown: the focus in the goods (a new item) or in the remarks (a stored one).
    void showEvent(QShowEvent* event) override;

    void boxChanged(int index) override;
    void lookUp(int index) override;
    void LoadPriceDefaults() override;
    /// The kind "전표" and the bill's key.
    void completeEntryRow(MovementRow& row) const override;
    bool saveRow(MovementRow& row) override;

private:
    QWidget* focusOf(BillItemRules::Focus focus) const;

    qint64 m_billKey = 0;
    /// The bill's receiving date: the preset 적용일자 and 투입일자 of every new item.
    QString m_billInDate;
};
