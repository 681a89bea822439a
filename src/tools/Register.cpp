#include "tools/Register.h"

#include "shell/ChildWindowRegistry.h"
#include "shell/MaintenanceServices.h"
#include "tools/modBackUp.h"
#include "tools/modGoURL.h"
#include "tools/modReInst.h"

namespace {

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
    static ToolsMaintenance services;
    setMaintenanceServices(&services);
    ChildWindowRegistry::registerCommand(QStringLiteral("GoHomePage"), [](QWidget*) { modGoURL::GoHomePage(); });
    ChildWindowRegistry::registerCommand(QStringLiteral("GoRemoteSupport"), [](QWidget*) { modGoURL::GoRemoteSupport(); });
}
