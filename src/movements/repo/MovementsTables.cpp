#include "movements/repo/MovementsTables.h"

#include "db/SchemaRegistry.h"
#include "movements/repo/MoveLogRepo.h"
#include "movements/repo/MovementRepo.h"

void RegisterMovementsTables()
{
    SchemaRegistry::add(MovementRepo::table());
    SchemaRegistry::add(MoveLogRepo::table());
}
