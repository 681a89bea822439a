#pragma once
#include <QString>
#include <QStringList>

/// Which windows the client and site windows call back, by window name (compared without regard to
/// case): the fixed lists of each callee, as data. A caller outside a list gets no call back.
namespace MasterCallers {

/// True when the name is in the list, letter case aside.
bool contains(const QStringList& names, const QString& windowName);

/// The callers FrmClient_Search hands its choice to (InputData), in the order tested.
const QStringList& clientSearchAnswers();
/// The callers FrmSite_Search hands its choice to (InputData), in the order tested.
const QStringList& siteSearchAnswers();

/// FrmClient_Sub: the callers told of a saved client by SyncUpdate (its list and its search window).
const QStringList& clientEditSyncUpdate();
/// FrmClient_Sub: the callers handed a saved client by InputData, which also give a new client its
/// name (the voucher and repair dialogs).
const QStringList& clientEditInputData();
/// FrmClient_Sub: the windows whose InputData answer it takes into 담당직원 (the user windows).
const QStringList& clientEditAccepts();

/// FrmSite_Sub: the callers told of a saved site by SyncUpdate (its list and its search window).
const QStringList& siteEditSyncUpdate();
/// FrmSite_Sub: the callers handed a saved site by InputData, which also give a new site its name (the
/// voucher dialog).
const QStringList& siteEditInputData();

}  // namespace MasterCallers
