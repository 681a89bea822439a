#pragma once
#include <QDialog>

#include "movements/rules/FeeTermChange.h"
#include "shell/KeyPreview.h"

class DUDateAdv;
class DUText;
class QLabel;
class QRadioButton;
class chameleonButton;

/// The batch change of fee terms "물품 정보 일괄 변경 (계절에 따라 일당, 월당이 바뀌는 경우만 사용)": the
/// goods name `txtData_0`, the expiry of the old terms `mbDate_0`, the start of the new ones `mbDate_1`,
/// the daily and monthly fee `txtData_1`, `txtData_2` (leaving one sets the other) and the basis
/// `optPrice_0..2` ("일당", "월당", "미적용"). 저장 (`btnSave`, or F2) asks first, then checks and runs
/// the change (FeeTermChange); a run that went through ends with an information box that stays until
/// the user closes it (CompletionText), and the dialog shows the run's result beside its buttons
/// (`lblResult`, ResultText) until a field is changed. The dialog stays open with its fields as they
/// are for a further run. 닫기 (`btnClose`, Alt+C, Esc) closes it. The movement list opens it modally.
class FrmProdMove_Change final : public QDialog, public KeyPreview {
    Q_OBJECT
public:
    explicit FrmProdMove_Change(QWidget* parent = nullptr);

    /// 저장: the question, the checks, the change. Returns what the change did; nothing when the answer
    /// was No or a check refused.
    std::optional<FeeChangeResult> Save();

    /// The fields as the change takes them.
    FeeTermChange::Entry EntryOf() const;

    /// The text of the box after a run that went through: the change done, with the count of stock
    /// moved out and in again, or that no stock of the goods stood at the expiry date.
    static QString CompletionText(const FeeChangeResult& result);
    /// The run's result as the dialog shows it: done with its count, no stock, or failed.
    static QString ResultText(const FeeChangeResult& result);

    bool previewKey(QKeyEvent& event) override;

private:
    void buildFields();
    void ClearFields();
    void feeLeft(int index);

    DUText* txtData[3] = {};
    DUDateAdv* mbDate[2] = {};
    QRadioButton* optPrice[3] = {};
    chameleonButton* btnSave = nullptr;
    chameleonButton* btnClose = nullptr;
    QLabel* lblResult = nullptr;
};
