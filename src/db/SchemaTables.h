#pragma once
#include <vector>

/// One table of a new installation's database: how it is made and its built-in rows. Texts compare
/// without regard to case (COLLATE NOCASE); keys are INTEGER PRIMARY KEY AUTOINCREMENT, so a key is
/// never used twice, as with the earlier engine's autonumber. Built-in rows may use now() for their
/// audit times and name their key, which must be 1 or 2.
struct SchemaTable {
    const char* name;
    const char* createSql;
    std::vector<const char*> builtInRows;
};

/// Every table of the main database that is specified so far, in creation order. Each subsystem adds
/// its tables here as it is built.
const std::vector<SchemaTable>& SchemaTables();
