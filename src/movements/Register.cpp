#include "movements/Register.h"

#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/FrmProdMove_Simple.h"
#include "shell/ChildWindowRegistry.h"

void RegisterMovementsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdMove_Admin"), [] { return new FrmProdMove_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdMove_Simple"), [] { return new FrmProdMove_Simple; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdBS_Admin"), [] { return new FrmProdBS_Admin; });
}
