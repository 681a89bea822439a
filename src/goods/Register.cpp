/*
 * Hands the window registry a name and a factory for both goods windows; RegisterCostRecordWindows
 * registers the second name as well.
 */
#include "goods/Register.h"

#include "goods/windows/FrmProdInfo_Admin.h"
#include "goods/windows/FrmProduct_Admin.h"
#include "shell/ChildWindowRegistry.h"

void RegisterGoodsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProduct_Admin"), [] { return new FrmProduct_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdInfo_Admin"), [] { return new FrmProdInfo_Admin; });
}
