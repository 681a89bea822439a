/*
 * Connects the tools to the shell: it hands service objects for maintenance, page mail and network
 * drives to their setters and registers commands under the names by which they are run. The
 * command bodies run only when a command is called, not at registration. Drive mapping and the
 * restoring of kept connections go through one shared CifsDriveMapper.
 */
#include "tools/Register.h"

#include "shell/ChildWindowRegistry.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "shell/MaintenanceServices.h"
#include "tools/EmailPageMail.h"
#include "shell/NetDrive.h"
#include "tools/CifsDriveMapper.h"
#include "tools/FrmTool_NTSetup.h"
#include "tools/SmbNetworkBrowser.h"
#include "tools/modNTDrv.h"
#include "ui/DialogService.h"
#include "tools/modBackUp.h"
#include "tools/modGoURL.h"
#include "tools/modReInst.h"

namespace {

// Built on the first call, whichever of the two functions below makes it, so both work on the same
// mapper.
CifsDriveMapper& cifsMapper()
{
    static CifsDriveMapper mapper;
    return mapper;
}

class ToolsMaintenance final : public MaintenanceServices {
public:
    bool ExecBackUp(int nMode, bool bNoQuestion, const QString& sDBFolder) override
    {
        return modBackUp::ExecBackUp(nMode, bNoQuestion, sDBFolder);
    }
    bool ExecBackUpAuto(const QString& sDBFolder) override { return modBackUp::ExecBackUpAuto(sDBFolder); }
    bool GoReInst(const QString& sDBFoldName, const QString& sFileName) override
    {
        return modReInst::GoReInst(sDBFoldName, sFileName);
    }
};

}  // namespace

void RegisterToolsWindows()
{
    // The setters receive plain addresses, so the service objects are static and outlive this
    // call.
    static ToolsMaintenance services;
    setMaintenanceServices(&services);
    static EmailPageMail mail;
    setPageMailService(&mail);
    static MappedNetDrive drives(cifsMapper());
    setNetDrive(&drives);
    ChildWindowRegistry::registerCommand(QStringLiteral("FrmTool_NTSetup"), [](QWidget* mainWindow) {
        // The provider text the server search walks is a setting, for networks whose provider is named
        // otherwise.
        SmbNetworkBrowser browser(GetSetting(g_sAppTitle, QStringLiteral("환경설정"), QStringLiteral("네트워크제공자"),
                                             SmbNetworkBrowser::defaultProviderText()));
        // The browser is declared before the dialog that uses it and is therefore destroyed after
        // it.
        FrmTool_NTSetup dialog(browser, {}, mainWindow);
        ExecDialog(dialog);
    });
    ChildWindowRegistry::registerCommand(QStringLiteral("GoHomePage"), [](QWidget*) { modGoURL::GoHomePage(); });
    ChildWindowRegistry::registerCommand(QStringLiteral("GoRemoteSupport"), [](QWidget*) { modGoURL::GoRemoteSupport(); });
}

void RestoreKeptNetConnections()
{
    cifsMapper().restoreKept();
}
