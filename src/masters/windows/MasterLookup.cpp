/*
 * Describes a client or site lookup as a LookupRequest and leaves the running of it to
 * LookupRecord. The request carries factories, so the windows are made by the callee, and the two
 * answer tests recognise the replying window by name.
 */
#include "masters/windows/MasterLookup.h"

#include "masters/windows/FrmClient_Search.h"
#include "masters/windows/FrmClient_Sub.h"
#include "masters/windows/FrmSite_Search.h"
#include "masters/windows/FrmSite_Sub.h"
#include "shell/WindowCalls.h"

namespace MasterLookup {

LookupOutcome LookupClient(QWidget& entryWindow, const QString& boxText, qint64 nSiteCode, const Options& options)
{
    LookupRequest request;
    request.searchWindow = [](QWidget* parent) { return std::make_unique<FrmClient_Search>(parent); };
    // The cast relies on searchWindow above making a FrmClient_Search; the two must change
    // together. The site key is captured by value, so the callback does not depend on this call's
    // parameter.
    request.setMode = [nSiteCode](SearchWindow& search, QWidget* entry, const QString& text) {
        static_cast<FrmClient_Search&>(search).SetFormMode(entry, text, nSiteCode);
    };
    request.notFoundText = QStringLiteral("검색된 거래처가 존재하지 않습니다.");
    if (options.offerCreate)
        request.editWindow = [](QWidget* parent) { return std::make_unique<FrmClient_Sub>(parent); };
    request.noneSearchesAll = options.noneSearchesAll;
    return LookupRecord(entryWindow, boxText, request);
}

LookupOutcome LookupSite(QWidget& entryWindow, const QString& boxText, const Options& options)
{
    // setMode stays unset, since a site lookup has no further filter to pass on.
    LookupRequest request;
    request.searchWindow = [](QWidget* parent) { return std::make_unique<FrmSite_Search>(parent); };
    request.notFoundText = QStringLiteral("검색된 현장이 존재하지 않습니다.");
    if (options.offerCreate)
        request.editWindow = [](QWidget* parent) { return std::make_unique<FrmSite_Sub>(parent); };
    request.noneSearchesAll = options.noneSearchesAll;
    return LookupRecord(entryWindow, boxText, request);
}

bool isClientAnswer(const QWidget* frmTemp)
{
    // The edit window counts too, because a record just created there can be the answer. The set
    // is built once, at the first call.
    static const CallerNames names{QStringLiteral("FrmClient_Search"), QStringLiteral("FrmClient_Sub")};
    return names.contains(frmTemp);
}

bool isSiteAnswer(const QWidget* frmTemp)
{
    static const CallerNames names{QStringLiteral("FrmSite_Search"), QStringLiteral("FrmSite_Sub")};
    return names.contains(frmTemp);
}

}  // namespace MasterLookup
