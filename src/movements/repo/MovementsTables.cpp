#include "movements/repo/MovementsTables.h"

#include "db/SchemaRegistry.h"
#include "movements/repo/GoodsChangeRepo.h"
#include "movements/repo/MoveLogRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/repo/StockBalanceRepo.h"

void RegisterMovementsTables()
{
    SchemaRegistry::add(MovementRepo::table());
    SchemaRegistry::add(MoveLogRepo::table());
    // After the ledger: its triggers write the balance.
    SchemaRegistry::add(StockBalanceRepo::table());
    // After the ledger: its triggers stamp the goods whose movements change.
    SchemaRegistry::add(GoodsChangeRepo::table());
}
