/*
 * Configures the generic search window for sites and adds a message when a refreshed record is not
 * found. SyncUpdate clears m_recordFound, calls the base class and then reads the flag, so the
 * grid's callback has to set it before that call returns.
 */
#include "masters/windows/FrmSite_Search.h"

#include "core/modMsgBox.h"
#include "masters/rules/MasterCallers.h"
#include "masters/windows/FrmSite_Sub.h"
#include "masters/windows/SiteGrids.h"

FrmSite_Search::FrmSite_Search(QWidget* parent)
    : SearchWindow({QStringLiteral("FrmSite_Search"), QStringLiteral("현장 검색"),
                    SiteGrids::Search(this, [this](bool found) { m_recordFound = found; }),
                    CallerNames(MasterCallers::siteSearchAnswers()), [](QWidget* p) -> EditDialog* { return new FrmSite_Sub(p); },
                    10230, 7080},
                   parent)
{
    Form_Load();
}

void FrmSite_Search::SyncUpdate(qint32 eUpdateMode, qint64 nCode)
{
    // Cleared first, or a hit from an earlier call would hide a miss in this one.
    m_recordFound = false;
    SearchWindow::SyncUpdate(eUpdateMode, nCode);
    if (!m_recordFound && isVisible())
        ShowFloatMsg(QStringLiteral("검색된 결과가 없습니다."), 500, 1);
}
