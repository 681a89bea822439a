/*
 * Registers four kinds of child window as factories and the office dialog as a command, so no
 * window is constructed until its name is requested. FrmClient_Site and FrmSite_Client open the
 * same AssignmentWindow class, told apart only by the side passed to it.
 */
#include "masters/Register.h"

#include "core/AppState.h"
#include "masters/windows/AssignmentWindow.h"
#include "masters/windows/FrmClient_Admin.h"
#include "masters/windows/FrmOffice_Sub.h"
#include "masters/windows/FrmSite_Admin.h"
#include "masters/windows/FrmUser_Admin.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"

void RegisterMastersWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmUser_Admin"), [] { return new FrmUser_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmClient_Admin"), [] { return new FrmClient_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmSite_Admin"), [] { return new FrmSite_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmClient_Site"),
                                       [] { return new AssignmentWindow(AssignmentRules::Side::ClientSites); });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmSite_Client"),
                                       [] { return new AssignmentWindow(AssignmentRules::Side::SiteClients); });
    ChildWindowRegistry::registerCommand(QStringLiteral("FrmOffice_Sub"), [](QWidget* mainWindow) {
        FrmOffice_Sub dialog(mainWindow);
        // g_nOfficeCode is read when the command runs, not at registration, so the dialog edits
        // the business place current at that moment. The mode must be set before ExecDialog runs
        // the dialog.
        dialog.SetFormMode(UpdateModeEdit, mainWindow, g_nOfficeCode);
        ExecDialog(dialog);
    });
}
