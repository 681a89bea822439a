/*
 * Keeps the window names that decide who gets called back, one fixed list per callee and kind of
 * call. A caller's name is tested with contains against the list that a function here returns.
 * Each list is built on its first use and handed out by constant reference, so callers share one
 * copy.
 */
#include "masters/rules/MasterCallers.h"

namespace MasterCallers {

bool contains(const QStringList& names, const QString& windowName)
{
    // The empty name is ruled out first, so a window opened without a caller name matches no list.
    return !windowName.isEmpty() && names.contains(windowName, Qt::CaseInsensitive);
}

const QStringList& clientSearchAnswers()
{
    static const QStringList names{QStringLiteral("FrmClient_Site"),  QStringLiteral("FrmBill_Sub"),
                                   QStringLiteral("FrmRepair_Sub"),   QStringLiteral("FrmReport_2"),
                                   QStringLiteral("FrmProdMove_Sub"), QStringLiteral("FrmReport_1"),
                                   QStringLiteral("FrmProdBS_Sub")};
    return names;
}

const QStringList& siteSearchAnswers()
{
    // Differs from the client search list in its first name and in leaving out FrmRepair_Sub.
    static const QStringList names{QStringLiteral("FrmSite_Client"), QStringLiteral("FrmBill_Sub"),
                                   QStringLiteral("FrmReport_2"),    QStringLiteral("FrmProdMove_Sub"),
                                   QStringLiteral("FrmReport_1"),    QStringLiteral("FrmProdBS_Sub")};
    return names;
}

const QStringList& clientEditSyncUpdate()
{
    static const QStringList names{QStringLiteral("FrmClient_Admin"), QStringLiteral("FrmClient_Search")};
    return names;
}

const QStringList& clientEditInputData()
{
    static const QStringList names{QStringLiteral("FrmBill_Sub"), QStringLiteral("FrmRepair_Sub")};
    return names;
}

const QStringList& clientEditAccepts()
{
    static const QStringList names{QStringLiteral("FrmUser_Sub"), QStringLiteral("FrmUser_Search")};
    return names;
}

const QStringList& siteEditSyncUpdate()
{
    static const QStringList names{QStringLiteral("FrmSite_Admin"), QStringLiteral("FrmSite_Search")};
    return names;
}

const QStringList& siteEditInputData()
{
    static const QStringList names{QStringLiteral("FrmBill_Sub")};
    return names;
}

}  // namespace MasterCallers
