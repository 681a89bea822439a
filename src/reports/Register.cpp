/*
 * Enters ten report windows in the child window registry, each under its class name with a
 * function that creates it. Registering builds no window: a constructor runs only when its
 * function is called.
 */
#include "reports/Register.h"

#include "reports/windows/FrmReport_1.h"
#include "reports/windows/FrmReport_2.h"
#include "reports/windows/FrmReport_3.h"
#include "reports/windows/FrmReport_4.h"
#include "reports/windows/FrmReport_5.h"
#include "reports/windows/FrmReport_6.h"
#include "reports/windows/FrmReport_10.h"
#include "reports/windows/FrmReport_7.h"
#include "reports/windows/FrmReport_8.h"
#include "reports/windows/FrmReport_9.h"
#include "shell/ChildWindowRegistry.h"

void RegisterReportsWindows()
{
    // The name is plain text that the compiler does not compare with the class beside it, so the
    // two must be kept in step by hand. Each call of the function makes a new window without
    // passing a parent, and its caller receives the pointer.
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_1"), [] { return new FrmReport_1; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_2"), [] { return new FrmReport_2; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_3"), [] { return new FrmReport_3; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_4"), [] { return new FrmReport_4; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_5"), [] { return new FrmReport_5; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_6"), [] { return new FrmReport_6; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_7"), [] { return new FrmReport_7; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_8"), [] { return new FrmReport_8; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_9"), [] { return new FrmReport_9; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmReport_10"), [] { return new FrmReport_10; });
}
