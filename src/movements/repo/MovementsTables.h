#pragma once

/// Registers the tables of the stock movements (`product_move`) with the schema registry. The
/// program's main() and the test fixtures call it before a database is made or opened; calling it
/// again changes nothing.
void RegisterMovementsTables();
