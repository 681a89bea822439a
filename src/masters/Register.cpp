#include "masters/Register.h"

#include "masters/windows/FrmUser_Admin.h"
#include "shell/ChildWindowRegistry.h"

void RegisterMastersWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmUser_Admin"), [] { return new FrmUser_Admin; });
}
