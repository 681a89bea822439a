/*
 * Keeps what the program registered for three kinds of dialog, each in a function-local static.
 * Registering again replaces the content, and since the getters return references, a caller that
 * holds one sees the new content too.
 */
#include "movements/windows/MovementDialogs.h"

namespace MovementDialogs {

namespace {

FeeTermChange& feeTermChangeSlot()
{
    // Built on the first call, so a registration made during static initialisation does not depend
    // on the order of source files.
    static FeeTermChange slot;
    return slot;
}

PurchaseSaleEntry& purchaseSaleEntrySlot()
{
    static PurchaseSaleEntry slot;
    return slot;
}

EntryLookups& entryLookupsSlot()
{
    static EntryLookups slot;
    return slot;
}

}  // namespace

void registerFeeTermChange(FeeTermChange open)
{
    feeTermChangeSlot() = std::move(open);
}

const FeeTermChange& feeTermChange()
{
    return feeTermChangeSlot();
}

void registerPurchaseSaleEntry(PurchaseSaleEntry make)
{
    purchaseSaleEntrySlot() = std::move(make);
}

const PurchaseSaleEntry& purchaseSaleEntry()
{
    return purchaseSaleEntrySlot();
}

void registerEntryLookups(EntryLookups lookups)
{
    entryLookupsSlot() = std::move(lookups);
}

const EntryLookups& entryLookups()
{
    return entryLookupsSlot();
}

}  // namespace MovementDialogs
