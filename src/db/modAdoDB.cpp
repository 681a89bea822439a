/*
 * Both functions hand straight over to the row set's own close.
 */
#include "db/modAdoDB.h"

void CloseRecordset(Recordset& rs)
{
    rs.close();
}

void DBCloseRS(Recordset& rs)
{
    rs.close();
}
