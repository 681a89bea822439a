#pragma once
#include "goods/windows/AccountItemPicker.h"
#include "shell/SearchWindow.h"

/// The picker of the cash book's categories and items "현금출납장 입력 자료 검색" (`FrmAccount_Search`):
/// lists the distinct categories (kind "구분") or item names (kind "항목") of the cash book that contain
/// the search text as typed, sorted, and hands the chosen one back: to the cash book (FrmAccount_Edit)
/// through InputData with the kind, to the cost record dialog (FrmProdInfo_Sub) through InputData2, to
/// no other window. Choosing closes it in every case; 닫기 closes it without an answer.
///
/// Openers run it unseen first (SetFormMode, Refresh_Sheet): no row, they say so themselves; one row,
/// ChoiceValue(1) takes it at once; several, they show it modally.
///
/// Grid spList, 2 columns: 1 the category, 2 the item; SetFormMode hides the other kind's column.
class FrmAccount_Search final : public SearchWindow, public AccountItemPicker {
    Q_OBJECT
public:
    explicit FrmAccount_Search(QWidget* parent = nullptr);

    /// The caller (when given), the kind and the search text; kind "구분" hides column 2, "항목"
    /// column 1, any other kind neither (and the search lists nothing).
    void SetFormMode(QWidget* frmTemp, const QString& sSelect, const QString& sInput) override;
    /// Runs the search; while the picker is hidden an empty result shows nothing.
    void Refresh_Sheet() override;
    int rowCount() const override;
    /// Hands the value of a row (-1 the active row) of the kind's column to the caller, when it is one
    /// of the two it answers, and closes the picker. A row outside the list hands nothing.
    void ChoiceValue(int nRow) override;
    QWidget* window() override { return this; }
    void showModal() override;

    QString kind() const { return m_sSelect; }

protected:
    void designSheet() override;

private:
    QString m_sSelect;
};

/// Makes the picker the cost record dialog's cash-book item picker.
void RegisterAccountSearchAsItemPicker();
