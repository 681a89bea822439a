#pragma once
#include "shell/ListWindow.h"

/// The user list "사용자 관리": the users of the logged-in user's business place (row 1 never shows),
/// added and edited through FrmUser_Sub, deleted when no audit column of any table holds the user's
/// code. Row 1 and the logged-in user are never deleted.
class FrmUser_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmUser_Admin(QWidget* parent = nullptr);

protected:
    bool deletionRefused(qint64 key) override;
};
