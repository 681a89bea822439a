#pragma once
#include "shell/SearchWindow.h"

/// The client search "거래처 검색": the clients of the logged-in user's business place (key above 1)
/// whose name or short name holds the search text, narrowed by a site filter to the clients assigned
/// to that site. The chosen client goes to the entry windows of its answer list (MasterCallers). Its
/// 추가 and 수정 edit through FrmClient_Sub, which tells this window of the save (SyncUpdate).
class FrmClient_Search final : public SearchWindow {
    Q_OBJECT
public:
    explicit FrmClient_Search(QWidget* parent = nullptr);

    /// The caller (when given), the search text and the site filter: a site key above 1 lists only the
    /// clients assigned to that site; 1, 0 or a negative key filters nothing.
    void SetFormMode(QWidget* frmTemp, const QString& sInput, qint64 nSiteCode);

    qint64 siteFilter() const { return m_nSiteCode; }

private:
    qint64 m_nSiteCode = -2;
};
