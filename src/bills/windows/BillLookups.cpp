/*
 * Keeps one set of lookup functions in a function-local static; registerLookups replaces the set
 * whole and lookups hands out a reference to it.
 */
#include "bills/windows/BillLookups.h"

namespace BillLookups {

namespace {

Lookups& slot()
{
    static Lookups registered;
    return registered;
}

}  // namespace

void registerLookups(Lookups lookups)
{
    slot() = std::move(lookups);
}

const Lookups& lookups()
{
    return slot();
}

}  // namespace BillLookups
