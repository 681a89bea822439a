#pragma once
#include <QString>
#include <vector>

#include "db/TableDef.h"

/// Makes a new installation's database file: every table of the schema registry (db/SchemaRegistry.h)
/// with its indexes and built-in rows, schema version "dbver" kCurrentDbVersion, then the given first
/// rows (the first user, made by its repository) in order. A non-empty database password encrypts the
/// file with it; an empty one makes a plain file. All in one transaction: on any failure the file is
/// removed and AppError is thrown. An existing file is never touched (DBError::kFileExists). Needs no
/// open connection and leaves the program's connection alone. Tests of every subsystem make their
/// fresh databases with it.
void CreateNewDatabase(const QString& path, const QString& databasePassword,
                       const std::vector<BoundStatement>& firstRows = {});
