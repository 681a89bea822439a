/*
 * Keeps a grid's print properties as its direct child, found by object name and deleted with the
 * grid; a lookup through of creates them when absent, one through find does not.
 */
#include "grid/print/SpreadPrintProps.h"

#include "grid/SpreadGrid.h"

namespace {
const char kObjectName[] = "SpreadPrintProps";
}

SpreadPrintProps& SpreadPrintProps::of(SpreadGrid& grid)
{
    if (auto* props = grid.findChild<SpreadPrintProps*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return *props;
    auto* props = new SpreadPrintProps(&grid);
    props->setObjectName(QLatin1String(kObjectName));
    return *props;
}

const SpreadPrintProps* SpreadPrintProps::find(const SpreadGrid& grid)
{
    return grid.findChild<SpreadPrintProps*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}
