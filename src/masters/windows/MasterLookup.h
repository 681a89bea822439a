#pragma once
#include <QString>

#include "shell/RecordLookup.h"

class QWidget;

/// The client and site lookups of the entry windows (vouchers, repairs, movements, report filters, the
/// assignment windows): Enter in a client or site box runs one of these with the box's text, by the
/// lookup rule of RecordLookup.h. The answer comes back through the entry window's InputData (an
/// InputDataTarget named in the search window's answer list), which tells a client from a site by the
/// answering window (isClientAnswer, isSiteAnswer) and takes it with TakeIntoLookupBox.
namespace MasterLookup {

/// How an entry window looks up.
struct Options {
    /// No match offers to create the record ("새로 등록하시겠습니까?") in the entity's edit window,
    /// named after the typed text (the voucher and repair dialogs).
    bool offerCreate = false;
    /// An untouched box reads "없음" (the built-in row's name) and then searches for everything.
    bool noneSearchesAll = false;
};

/// Looks a client up through FrmClient_Search; a site key above 1 in nSiteCode lists only the clients
/// assigned to that site (1, 0 or a negative key: every client). No match: "검색된 거래처가 존재하지
/// 않습니다.".
LookupOutcome LookupClient(QWidget& entryWindow, const QString& boxText, qint64 nSiteCode = -2, const Options& options = {});

/// Looks a site up through FrmSite_Search (managed sites only). No match: "검색된 현장이 존재하지
/// 않습니다.".
LookupOutcome LookupSite(QWidget& entryWindow, const QString& boxText, const Options& options = {});

/// True when an InputData answer comes from the client search or the client edit window.
bool isClientAnswer(const QWidget* frmTemp);
/// True when an InputData answer comes from the site search or the site edit window.
bool isSiteAnswer(const QWidget* frmTemp);

}  // namespace MasterLookup
