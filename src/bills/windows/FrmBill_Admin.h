#pragma once
#include "bills/repo/BillRepo.h"
#include "shell/ListWindow.h"

class DUTerm;
class DUText;
class QCheckBox;
class SSPanel;

/// The bill list "전표 관리": the bills of the logged-in user's business place, filtered by a period of
/// bill numbers (`mbTerm`, unless `chkTerm` "기간무시") and by parts of the four location names
/// `txtSelect_0..3` (반출현장, 반출업체, 반입현장, 반입업체), matched literally. 추가 and 수정 open the bill
/// window FrmBill_Sub, whose saves come back through SyncUpdate (a new bill closed as it was made is
/// deleted again by the bill window, and its row goes); 삭제 deletes the bill with its items
/// in one transaction. The "기간무시" box is kept per user in the settings store (section
/// "FrmBill_Admin", key "기간무시").
class FrmBill_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmBill_Admin(QWidget* parent = nullptr);

    /// The filters as the controls hold them now.
    BillRepo::ListFilter Filter() const;

    /// Deletes the active row's bill with its items, after the refusals (no row, the built-in bill) and
    /// the question.
    void RecDelete() override;
    /// The query and the grid's two header rows.
    void RefreshList() override;
    /// 추가: the bill window for a new bill (stored at once; shown only when that succeeded).
    void AddBill();
    /// 수정 (Enter, double-click): the bill window for the active row's bill.
    void EditRecord() override;

protected:
    void designSheet() override;

private:
    void buildFilters();
    void writeHeaders();
    void openBill(qint32 mode, qint64 key);

    DUTerm* mbTerm = nullptr;
    QCheckBox* chkTerm = nullptr;
    DUText* txtSelect[4] = {};
    SSPanel* pnlTop1 = nullptr;
};
