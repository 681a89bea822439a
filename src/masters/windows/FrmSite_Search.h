#pragma once
#include "shell/SearchWindow.h"

/// The site search "현장 검색": the managed (not hidden) sites of the logged-in user's business place
/// (key above 1) whose name holds the search text. The chosen site goes to the entry windows of its
/// answer list (MasterCallers). Its 추가 and 수정 edit through FrmSite_Sub, which tells this window of
/// the save (SyncUpdate).
class FrmSite_Search final : public SearchWindow {
    Q_OBJECT
public:
    explicit FrmSite_Search(QWidget* parent = nullptr);

    /// As the list's; a record that is not found also shows "검색된 결과가 없습니다." while the window
    /// is visible.
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;

private:
    bool m_recordFound = false;
};
