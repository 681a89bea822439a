#pragma once
#include "shell/ListWindow.h"

class DUText;
class QLabel;

/// The client list "거래처 관리": the clients of the logged-in user's business place (row 1, "없음",
/// never shows) whose name holds the text of the name box 거래처 (applied at the next 조회), added and
/// edited through FrmClient_Sub, deleted when no voucher, repair, assignment, goods register or
/// movement holds the client. Clients 1 and 2 are never deleted.
class FrmClient_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmClient_Admin(QWidget* parent = nullptr);

    /// The text of the name box, as the list's query takes it.
    QString nameFilter() const;

private:
    QLabel* m_label1 = nullptr;
    DUText* m_txtSelect = nullptr;
};
