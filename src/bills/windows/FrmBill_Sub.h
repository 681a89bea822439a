#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>

#include "bills/rows/BillRow.h"
#include "bills/windows/VoucherPrint.h"
#include "shell/KeyPreview.h"
#include "shell/WindowCalls.h"

class DUDateAdv;
class DUText;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class SpreadGrid;
class chameleonButton;

/// The bill window "전표 관리": the header of one bill of `bill_master` and the grid of its items. Only
/// the bill list opens it: SetFormMode, then (when Ready()) modal. It has no save button: a new bill is
/// stored the moment SetFormMode opens it, with the day's next number, and every header field is saved
/// when it loses the focus (the remark, checked against the copy kind, not on the way to the kind: it
/// saves when the kind is left); closing (닫기, Esc) saves once more. Each save tells the caller (the bill
/// list) by SyncUpdate. A new bill closed as it was made (no field changed, never an item) is deleted
/// again instead (Removed()), so that opening 추가 and closing leaves no empty bill behind.
///
/// Fields: the copy kind `cmbCheck`; the lookup boxes txtData(1) dispatching site, (0) dispatching
/// client, (3) receiving site, (2) receiving client, each keeping its code in its Tag ("1" none); the
/// number txtData(4); the dates mbDate(0) 발송일 (반출현장), (1) 접수일, (2) 발송일 (반입현장); the remarks
/// `txtBigo`. Enter in a location box looks it up (offering to register what is not found). A change
/// of a location box while the window is shown deletes the bill's items (the warning at the top says
/// so); a change of a site box also empties and disables the client box of its side until a site is
/// looked up. "추가 F2" is enabled only while both sides have a real site and client.
///
/// The item grid `spList`: 추가 (F2), 수정 (Enter, double-click), 삭제 (F4) through the item dialog
/// FrmBill_Sub_Sub, loaded afresh for each item, which reports each save by SyncUpdate.
class FrmBill_Sub final : public QDialog, public KeyPreview, public InputDataTarget, public SyncUpdateTarget {
    Q_OBJECT
public:
    explicit FrmBill_Sub(QWidget* parent = nullptr);
    ~FrmBill_Sub() override;

    /// Mode UpdateModeNew: empties the fields and stores a new bill at once (a few tries); when none
    /// succeeds, "저장이 실패하였습니다." shows and Ready() is false: the window is not to be shown.
    /// Mode UpdateModeEdit: loads the bill nMasterCode with its items. Frm, when given, becomes the caller.
    void SetFormMode(qint32 Mode, QWidget* Frm, qint64 nMasterCode);
    /// False after a new bill could not be stored.
    bool Ready() const { return m_ready; }
    /// True after the window deleted its new bill again on closing (nothing was typed into it).
    bool Removed() const { return m_removed; }

    /// A site or client picker's or edit window's answer for the box whose lookup ran last.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;
    /// The item dialog's report of a saved item: UpdateModeNew appends it as the last row (the active
    /// row stays), any other mode rewrites the active row.
    void SyncUpdate(qint32 eUpdateMode, qint64 nPMoveCode) override;

    /// Writes the header as the fields hold it (the window's save on leaving a field).
    bool SaveRecord();
    /// 닫기: one more save (or, for a new bill left as it was made, its deletion), then the window closes
    /// whatever its result.
    void CloseWindow();
    /// The voucher as the window shows the bill: the header boxes, the remarks, the rows of the item grid,
    /// and the serial numbers of the two sites.
    VoucherPrint::Voucher VoucherData() const;
    /// 인쇄 (F7): the voucher of the bill, previewed, then printed.
    void PrintVoucher();
    /// 추가, 수정, 삭제 of the item grid.
    void AddItem();
    void EditItem();
    void RecDelete();

    qint32 Mode() const { return m_mode; }
    qint64 BillKey() const { return m_billKey; }
    SpreadGrid& spList() const { return *m_spList; }

    bool previewKey(QKeyEvent& event) override;

    /// Indexes of the txtData boxes.
    enum Box { OutClient = 0, OutSite = 1, InClient = 2, InSite = 3, Serial = 4, BoxCount = 5 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void designSheet();
    void ClearFields();
    void DispRec(qint64 key);
    void RefreshList();
    void boxChanged(int index);
    void boxKey(int index, int& keyCode);
    void fieldLeft();
    void ApplyAddRule();
    void DeleteBillItems();
    void selectCopyKind(const QString& stored);
    void setBox(int index, qint64 code, const QString& name);
    qint64 codeOf(int index) const;
    BillRow headerRow() const;
    void openItem(qint32 mode, qint64 key);
    /// The save of closing, or the deletion of a new bill that is closed as it was made.
    void saveOrRemoveOnClosing();
    /// True when the remark as typed is refused because the voucher could not print it whole on the
    /// copies of the kind chosen (VoucherRemark::Refusal): the message says how much fits, the focus
    /// goes to the remark, and nothing is saved. A remark and kind both as they are stored are never
    /// refused (a bill stored before remarks were checked); the stored remark under another kind is.
    bool remarkRefused();
    void writeItemRow(int row, qint64 pmoveCode);

    DUText* txtData[BoxCount] = {};
    DUDateAdv* mbDate[3] = {};
    QComboBox* cmbCheck = nullptr;
    QPlainTextEdit* txtBigo = nullptr;
    QLabel* lblWarn = nullptr;
    QGroupBox* fraOut = nullptr;
    QGroupBox* fraIn = nullptr;
    SpreadGrid* m_spList = nullptr;
    chameleonButton* btnPrint = nullptr;
    chameleonButton* btnClose = nullptr;
    chameleonButton* btnAdd = nullptr;
    chameleonButton* btnEdit = nullptr;
    chameleonButton* btnDel = nullptr;

    qint32 m_mode = UpdateModeNew;
    qint64 m_billKey = 0;
    QPointer<QWidget> m_caller;
    /// The location box whose lookup ran last: InputData fills it.
    int m_lookupBox = -1;
    bool m_ready = true;
    /// A save is running: a focus change inside it (a message box) starts no second one.
    bool m_saving = false;
    bool m_closing = false;
    /// The header of the bill this window made (new mode), as it was made; nothing for a bill opened to
    /// edit.
    std::optional<BillRow> m_asMade;
    bool m_removed = false;
};
