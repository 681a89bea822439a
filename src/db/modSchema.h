#pragma once
#include <QString>
#include <vector>

#include "db/TableDef.h"

/// Makes a new installation's database file: every table of the schema registry (db/SchemaRegistry.h)
/// with its indexes and built-in rows, schema version "dbver" kCurrentDbVersion, then the given first
/// rows (the first user, made by its repository) in order. A non-empty database password encrypts the
/// file with it; an empty one makes a plain file. The database is made in a temporary file beside the
/// path and renamed to it only when complete: the path never names a partial database, not even when
/// the process is killed on the way (a stray temporary file is all that can stay). On any failure
/// AppError is thrown and nothing is left. An existing file is never touched (DBError::kFileExists).
/// Needs no open connection and leaves the program's connection alone. Tests of every subsystem make
/// their fresh databases with it.
void CreateNewDatabase(const QString& path, const QString& databasePassword, const std::vector<BoundStatement>& firstRows = {});

/// Removes what a creation of the database file path that was killed on the way left beside it: the
/// hidden temporary files "." + file name + ".??????.new" and their "-journal" files. Only files last
/// written at least kCreationLeftoverAgeSecs ago go, so that a creation running now on another PC over
/// the same folder keeps its file. Answers how many files were removed; shows nothing.
int RemoveCreationLeftovers(const QString& path);
/// A creation writes its file within a few seconds; an older temporary file is a leftover.
inline constexpr int kCreationLeftoverAgeSecs = 60;
