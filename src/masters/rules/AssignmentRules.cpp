/*
 * Runs both mirrored client-site windows from one set of code, with a Side value choosing texts,
 * layout and key order. A stored setting becomes a View through viewFromSetting, and shows then
 * decides row by row what the list displays. A click goes to toggle, which writes through
 * ClientSiteRepo and shows the resulting messages itself, so its caller only has to act on the
 * returned Toggle.
 */
#include "masters/rules/AssignmentRules.h"

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "masters/repo/ClientSiteRepo.h"

namespace {

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");

}  // namespace

namespace AssignmentRules {

const Window& window(Side side)
{
    // Built once on the first call, so the returned reference stays valid. The order of the views
    // must match the View values 0, 1 and 2.
    static const Window clientSites{QStringLiteral("FrmClient_Site"),
                                    QStringLiteral("거래처 - 현장 관리"),
                                    QStringLiteral("거래처 :"),
                                    QStringLiteral("FrmClient_Search"),
                                    QStringLiteral("검색한 거래처가 존재하지 않습니다."),
                                    QStringLiteral("거래처가 정상적으로 입력되지 않았습니다."),
                                    {ViewOption{QStringLiteral("모두보기"), 120, 1245},
                                     ViewOption{QStringLiteral("투입현장 보기"), 1440, 1695},
                                     ViewOption{QStringLiteral("미 투입현장 보기"), 3210, 1695}}};
    static const Window siteClients{QStringLiteral("FrmSite_Client"),
                                    QStringLiteral("현장 - 거래처 관리"),
                                    QStringLiteral("현장명 :"),
                                    QStringLiteral("FrmSite_Search"),
                                    QStringLiteral("검색한 현장이 존재하지 않습니다."),
                                    QStringLiteral("현장이 정상적으로 입력되지 않았습니다."),
                                    {ViewOption{QStringLiteral("모두보기"), 120, 1245},
                                     ViewOption{QStringLiteral("투입거래처 보기"), 1410, 1875},
                                     ViewOption{QStringLiteral("미 투입거래처 보기"), 3330, 1875}}};
    return side == Side::ClientSites ? clientSites : siteClients;
}

QString viewSettingKey()
{
    return QStringLiteral("검색조건_RadioButton");
}

View viewFromSetting(const QString& stored)
{
    if (stored == QLatin1String("1"))
        return View::Assigned;
    if (stored == QLatin1String("2"))
        return View::NotAssigned;
    return View::All;
}

bool shows(View view, bool assigned)
{
    switch (view) {
    case View::All: return true;
    case View::Assigned: return assigned;
    case View::NotAssigned: return !assigned;
    }
    // Reached only by a value outside the enumerators; the row then shows.
    return true;
}

QString removalQuestion(int movementCount)
{
    return QStringLiteral("이 현장·거래처에 물품이동 자료가 ") + QString::number(movementCount)
           + QStringLiteral("건 있습니다.\r\n투입을 해제하면 이 위치의 재고와 사용료가 집계에서 빠집니다.\r\n"
                            "투입을 해제하시겠습니까?");
}

Toggle toggle(Side side, qint64 chosenKey, qint64 rowKey, qint64 rowAssignedKey)
{
    // With client 5 chosen, a row marked 9 ends here, without a message or a statement.
    if (rowAssignedKey != 0 && rowAssignedKey != chosenKey)
        return Toggle::Unchanged;
    // Chosen key 5 and row key 12 mean client 5 at site 12 for ClientSites, but client 12 at site
    // 5 for SiteClients.
    const qint64 client = side == Side::ClientSites ? chosenKey : rowKey;
    const qint64 site = side == Side::ClientSites ? rowKey : chosenKey;
    int changed = 0;
    try {
        if (rowAssignedKey == 0) {
            changed = ClientSiteRepo::assign(client, site);
        } else {
            // The site goes first here, while assign and unassign take the client first; both are
            // qint64, so the compiler accepts swapped arguments. A failing count also lands in the
            // catch below, before anything is removed.
            const int movements = ClientSiteRepo::movementCountAt(site, client);
            if (movements > 0 && MsgYesNo(removalQuestion(movements), QString(), false) != vbYes)
                return Toggle::Unchanged;
            changed = ClientSiteRepo::unassign(client, site);
        }
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        changed = 0;
    }
    if (changed <= 0) {
        MsgInfo(kSaveFailed);
        return Toggle::Failed;
    }
    ShowFloatMsg(QStringLiteral("자료가 저장되었습니다."));
    return rowAssignedKey == 0 ? Toggle::Assigned : Toggle::Removed;
}

}  // namespace AssignmentRules
