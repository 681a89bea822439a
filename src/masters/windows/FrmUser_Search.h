#pragma once
#include "shell/SearchWindow.h"

/// The user search "사용자 검색": users of the logged-in user's business place whose name or login ID
/// holds the search text; the chosen user goes to FrmClient_Sub (its one answer). Its 추가 and 수정 edit
/// through FrmUser_Sub, which does not tell this window: changes show after the next 조회.
class FrmUser_Search final : public SearchWindow {
    Q_OBJECT
public:
    explicit FrmUser_Search(QWidget* parent = nullptr);
};
