#pragma once
#include <QString>

/// Turns a database file made by this build into one as the previous version of the program left it
/// (support/PreviousVersionSchema.h). First `movements` stock-ins of ten goods to ten places are written
/// into the ledger (through the triggers of this build, so that the stock balance agrees with them), so
/// that the upgrade's indexes have rows to sort. The file (encrypted with `password` when one is given)
/// must not be open on the program's connection. False, with a test failure, when a statement fails.
bool MakePreviousVersion(const QString& path, int movements, const QString& password = {});
