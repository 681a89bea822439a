#pragma once
#include "shell/ListWindow.h"

class DUText;
class QCheckBox;
class QLabel;

/// The site list "현장 관리": the sites of the logged-in user's business place (row 1, "없음", never
/// shows) whose name holds the text of the name box, the hidden ones only while 숨김포함 is ticked and
/// then painted red (both boxes apply at the next 조회); ordered by name. Sites are added and edited
/// through FrmSite_Sub and deleted when no voucher, assignment, goods register or movement holds them.
/// Sites 1 and 2 are never deleted.
class FrmSite_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmSite_Admin(QWidget* parent = nullptr);

    /// The text of the name box and the state of 숨김포함, as the list's query takes them.
    QString nameFilter() const;
    bool includeHidden() const;

protected:
    /// The house design with the key column and the 상세주소 column hidden.
    void designSheet() override;

private:
    QCheckBox* m_chkHidden = nullptr;
    QLabel* m_label1 = nullptr;
    DUText* m_txtSelect = nullptr;
};
