/*
 * Calls each subsystem's registration in turn: masters, goods, movements, bills, then calc, the
 * last declared by the fee state repository.
 */
#include "support/TestSchema.h"

#include "bills/repo/BillsTables.h"
#include "calc/repo/FeeStateRepo.h"
#include "goods/repo/GoodsTables.h"
#include "masters/repo/MastersTables.h"
#include "movements/repo/MovementsTables.h"

void RegisterTestSchema()
{
    RegisterMastersTables();
    RegisterGoodsTables();
    RegisterMovementsTables();
    RegisterBillsTables();
    RegisterCalcTables();
}
