#pragma once

/// Registers the tables of the stock movements (the ledger `product_move` and its log
/// `product_move_log`) with the schema registry. The program's main() and the test fixtures call it
/// before a database is made or opened; calling it again changes nothing.
void RegisterMovementsTables();
