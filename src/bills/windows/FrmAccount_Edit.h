#pragma once
#include "bills/repo/AccountRepo.h"
#include "bills/windows/AccountInput.h"
#include "shell/ListWindow.h"

class DUTerm;
class DUText;
class QCheckBox;
class QComboBox;
class chameleonButton;

/// The cash book "현금출납장" (`FrmAccount_Edit`): the centre's income and expense entries of every
/// business place, listed by date period (or not, "기간무시"), category and item, typed and corrected
/// in place in the grid, with the total of the listed amounts ("총합계금액").
///
/// The grid ends in one entry row (no key in column 1), dated today unless it is the grid's only row.
/// Leaving a changed cell stores its whole row at once: a row without a key is inserted (its key goes
/// into column 1 and a new entry row follows it), a row with a key is updated. A date cell takes the
/// short forms of MyFormatDate; a text that is no date brings the previous one back and stores nothing.
/// 삭제 (F4) deletes the active row's entry after a question; the entry row stays. F3 in the category or
/// item column picks a value in use (FrmAccount_Search) and stores the row. 인쇄 (F7, landscape) and 엑셀
/// (F8) leave the entry row out. 추가 and 수정 are there but do nothing: entries are typed into the grid.
///
/// Grid spList, 6 columns: 1 the key (hidden), 2 등록일자, 3 구분, 4 항목, 5 금액 (number), 6 비고.
class FrmAccount_Edit final : public ListWindow, public AccountInputTarget {
    Q_OBJECT
public:
    explicit FrmAccount_Edit(QWidget* parent = nullptr);

    /// A value picked by FrmAccount_Search into the active row: "구분" into column 3, "항목" into
    /// column 4. Other callers and kinds are ignored; nothing is stored here.
    void InputData(QWidget* frmTemp, const QString& sSelect, const QString& sInputString) override;

    /// 조회: the query, the entry row (its category cell active), the total.
    void RefreshList() override;
    /// 삭제: the delete of the active row's entry, the entry row kept, the total.
    void RecDelete() override;
    void PrintList() override;
    void ExportList() override;
    /// 구분, 항목 검색 (F3).
    void SearchValue();

    /// The conditions the filter boxes give the next query.
    AccountRepo::ListFilter filter() const;
    /// The key of a row (-2 the active row); 0 for the entry row or without rows.
    qint64 GetRowCode(int row) const;

protected:
    void designSheet() override;
    /// Enter belongs to the cell being typed into.
    bool enterEditsRow() const override { return false; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilterControls();
    void FillFilter(QComboBox* box, AccountRepo::PickKind kind);
    void AddNewRow();
    /// Appends an entry row unless the grid already ends in one.
    void EnsureEntryRow();
    void RecalcTotal();
    void editModeChanged(int col, int row, int mode, bool changeMade);
    /// The end of a cell's edit: the date rule, then the save of the row when the cell changed.
    /// The end of an edit of a cell: stores the row when the cell changed. A pick by F3 counts as a
    /// change even when the picked value is the text the cell held (picked), so the row is stored anew.
    void editEnded(int col, int row, bool changeMade, bool picked = false);
    /// Stores the whole grid row; true when a row was written.
    bool SaveRecord(int row);
    void limitEditor(int col);
    /// Runs an output of the grid without the entry row, which comes back afterwards.
    void withoutEntryRow(const std::function<void()>& output);
    QString todayOfDatabase() const;

    QString m_sOldText;
    bool m_bEnterPressed = false;
    bool m_refreshing = false;
    DUTerm* m_mbDate = nullptr;
    QCheckBox* m_chkTerm = nullptr;
    QComboBox* m_cmbSelect[2] = {};
    DUText* m_txtPriceSum = nullptr;
    chameleonButton* m_btnSearch = nullptr;
};
