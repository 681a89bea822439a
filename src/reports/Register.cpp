#include "reports/Register.h"

#include "reports/windows/FrmReport_1.h"
#include "reports/windows/FrmReport_2.h"
#include "reports/windows/FrmReport_3.h"
#include "shell/ChildWindowRegistry.h"

void RegisterReportsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_1"), [] { return new FrmReport_1; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_2"), [] { return new FrmReport_2; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_3"), [] { return new FrmReport_3; });
}
