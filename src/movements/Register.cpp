#include "movements/Register.h"

#include "masters/windows/MasterLookup.h"
#include "movements/windows/FrmProdBS_Admin.h"
#include "movements/windows/FrmProdMove_Admin.h"
#include "movements/windows/MovementDialogs.h"
#include "shell/ChildWindowRegistry.h"

void RegisterMovementsWindows()
{
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdMove_Admin"), [] { return new FrmProdMove_Admin; });
    ChildWindowRegistry::registerChild(QStringLiteral("FrmProdBS_Admin"), [] { return new FrmProdBS_Admin; });
    // The site and firm pickers of the stock entry dialog. The goods picker is registered by the goods
    // windows once they are there; until then Enter in the goods box looks nothing up.
    MovementDialogs::registerEntryLookups(
        {[](QWidget& entry, const QString& text) { MasterLookup::LookupSite(entry, text); },
         [](QWidget& entry, const QString& text, qint64 nSiteCode) { MasterLookup::LookupClient(entry, text, nSiteCode); },
         {}});
}
