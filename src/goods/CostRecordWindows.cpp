/*
 * Ties the window name FrmProdInfo_Admin to a factory that builds a new window.
 */
#include "goods/CostRecordWindows.h"

#include "goods/windows/FrmProdInfo_Admin.h"
#include "shell/ChildWindowRegistry.h"

void RegisterCostRecordWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdInfo_Admin"), [] { return new FrmProdInfo_Admin; });
}
