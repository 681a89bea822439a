/*
 * Passes on the declaration OfficeRepo::table() holds, so both calls yield one object.
 */
#include "masters/repo/OfficeTable.h"

#include "masters/repo/OfficeRepo.h"

const TableDef& OfficeTable()
{
    return OfficeRepo::table();
}
