#include "movements/repo/MovementsTables.h"

#include "db/SchemaRegistry.h"
#include "movements/repo/MovementRepo.h"

void RegisterMovementsTables()
{
    SchemaRegistry::add(MovementRepo::table());
}
