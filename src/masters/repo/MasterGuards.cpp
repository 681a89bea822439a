/*
 * Narrows in-use guards to registered tables and probes guards against a key, keeping the given
 * order, which decides the guard reported when several match.
 */
#include "masters/repo/MasterGuards.h"

#include "db/SchemaRegistry.h"
#include "db/modDBMS_comn.h"

namespace MasterGuards {

std::vector<InUseGuard> registeredOnly(const std::vector<InUseGuard>& guards)
{
    std::vector<InUseGuard> counted;
    for (const InUseGuard& guard : guards) {
        if (SchemaRegistry::find(guard.table))
            counted.push_back(guard);
    }
    return counted;
}

std::optional<InUseGuard> firstInUse(const std::vector<InUseGuard>& guards, qint64 key)
{
    for (const InUseGuard& guard : guards) {
        // The first hit ends the loop, so later guards are not queried.
        if (CheckInUse(guard.table, guard.column, key, false, guard.label, false))
            return guard;
    }
    return std::nullopt;
}

}  // namespace MasterGuards
