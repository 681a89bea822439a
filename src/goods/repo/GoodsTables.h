#pragma once

/// Registers the tables of the goods master (`product`, the cost records `product_info`, and the tables
/// the goods delete check counts) with the schema registry. The program's main() and the test fixtures
/// call it before a database is made or opened; calling it again changes nothing.
void RegisterGoodsTables();
