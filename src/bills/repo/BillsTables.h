#pragma once

/// Registers the tables of the bills, cash book and repairs that are declared so far (the cash book
/// `account`, the bills `bill_master` and the older voucher lines `bill_detail`) with the schema
/// registry. The program's main() and the test fixtures call it before a database is made or opened;
/// calling it again changes nothing.
void RegisterBillsTables();
