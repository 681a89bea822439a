#include "reports/Register.h"

#include "reports/windows/FrmReport_1.h"
#include "reports/windows/FrmReport_10.h"
#include "reports/windows/FrmReport_7.h"
#include "reports/windows/FrmReport_8.h"
#include "reports/windows/FrmReport_9.h"
#include "shell/ChildWindowRegistry.h"

void RegisterReportsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_1"), [] { return new FrmReport_1; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_7"), [] { return new FrmReport_7; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_8"), [] { return new FrmReport_8; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_9"), [] { return new FrmReport_9; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_10"), [] { return new FrmReport_10; });
}
