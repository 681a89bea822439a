#include "bills/Register.h"

#include "bills/windows/FrmAccount_Edit.h"
#include "bills/windows/FrmAccount_Search.h"
#include "bills/windows/FrmRepair_Admin.h"
#include "shell/ChildWindowRegistry.h"

void RegisterBillsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmAccount_Edit"), [] { return new FrmAccount_Edit; });
    RegisterAccountSearchAsItemPicker();
    ChildWindowRegistry::registerChild(QStringLiteral("FrmRepair_Admin"), [] { return new FrmRepair_Admin; });
}
