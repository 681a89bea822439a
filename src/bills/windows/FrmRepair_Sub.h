#pragma once
#include "shell/EditDialog.h"
#include "shell/WindowCalls.h"

class QCheckBox;

/// The repair dialog "수리 관리" (`FrmRepair_Sub`): one repair record, new or existing, opened by the
/// repair list, which alone is told of a save (SyncUpdate).
///
/// Fields: txtData(0) the goods item and txtData(1) the repair firm, lookup boxes whose Tag holds the
/// looked-up key (Enter looks up through the goods or client picker and offers to register what is not
/// found; any change of the text sets the Tag back to "1"); txtData(2) the person in charge; mbDate(0)
/// the start date; txtData(3) the price, a number box with thousands separators; mbDate(1) the end
/// date; chkEnd "수리완료", whose click fills an empty end date with today; txtBigo the remark.
///
/// A save checks, in this order, the looked-up item and the looked-up firm; the dates must be dates or
/// empty; nothing else is checked.
class FrmRepair_Sub final : public EditDialog, public InputDataTarget {
    Q_OBJECT
public:
    explicit FrmRepair_Sub(QWidget* parent = nullptr);

    /// A goods item picked or registered (FrmProduct_Search, FrmProduct_Sub) into the item box, a client
    /// (FrmClient_Search, FrmClient_Sub) into the firm box: the name first, then the key into the Tag.
    /// Other callers are ignored.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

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
    void finishedClicked();

    QCheckBox* m_chkEnd = nullptr;
};
