#pragma once
#include "db/Recordset.h"

/// Closes a row set opened by DBOpenRecordset and empties it. A row set that is empty, never opened
/// or closed already is emptied without a failure.
void CloseRecordset(Recordset& rs);
/// The same operation as CloseRecordset.
void DBCloseRS(Recordset& rs);
