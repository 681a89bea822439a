#pragma once

/// Registers the tables of every subsystem, as the program's main() does, so that each test's fresh
/// database (DbFixture, CreateNewDatabase) has the program's whole schema. The test main calls it
/// once before the tests run.
void RegisterTestSchema();
