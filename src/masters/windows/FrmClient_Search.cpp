/*
 * Sets up the client search on the shared search window and adds a site filter that the grid's
 * query reads along with the search text.
 */
#include "masters/windows/FrmClient_Search.h"

#include "masters/rules/MasterCallers.h"
#include "masters/windows/ClientGrids.h"
#include "masters/windows/FrmClient_Sub.h"

FrmClient_Search::FrmClient_Search(QWidget* parent)
    : SearchWindow({QStringLiteral("FrmClient_Search"), QStringLiteral("거래처 검색"), ClientGrids::Search(this),
                    CallerNames(MasterCallers::clientSearchAnswers()),
                    [](QWidget* p) -> EditDialog* { return new FrmClient_Sub(p); }, 10230, 7080},
                   parent)
{
    Form_Load();
}

void FrmClient_Search::SetFormMode(QWidget* frmTemp, const QString& sInput, qint64 nSiteCode)
{
    SearchWindow::SetFormMode(frmTemp, sInput);
    // The filter stays in force for later queries until the next call replaces it; the
    // three-argument form is the one that sets it.
    m_nSiteCode = nSiteCode;
}
