#include "masters/Register.h"

#include "core/AppState.h"
#include "masters/windows/FrmOffice_Sub.h"
#include "masters/windows/FrmUser_Admin.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"

void RegisterMastersWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmUser_Admin"), [] { return new FrmUser_Admin; });
    ChildWindowRegistry::registerCommand(QStringLiteral("FrmOffice_Sub"), [](QWidget* mainWindow) {
        FrmOffice_Sub dialog(mainWindow);
        dialog.SetFormMode(UpdateModeEdit, mainWindow, g_nOfficeCode);
        ExecDialog(dialog);
    });
}
