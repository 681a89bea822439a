#pragma once

/// What stands under the names of the files the engine opens through the layer (EngineFiles): a rollback
/// journal's name where something other than a regular file stands is refused.
namespace EngineFileNames {

/// Whether `name` is a rollback journal's (a database file's name and "-journal").
bool isJournalName(const char* name);

/// What stands under a journal's name when it is no regular file (its st_mode, a link as itself); 0 where
/// nothing or a regular file stands.
unsigned notAJournal(const char* name);

}  // namespace EngineFileNames
