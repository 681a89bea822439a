#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

/// What the main database holds: its tables, their columns and its indexes, read from the engine's own
/// catalogue. Names compare without regard to case, as the engine compares them.

/// The names of a table's columns in their order; empty for a table that does not exist. Shows
/// nothing; throws AppError on failure (no connection, a lock held past the busy time-out).
QStringList DBColumnNames(const QString& table);

/// The CREATE TRIGGER text of every trigger of the open database, by its name in lower case. Throws
/// AppError on failure.
QHash<QString, QString> DBTriggerTexts();

/// The CREATE INDEX text of every index of the open database (the engine's own automatic indexes left
/// out), by its name in lower case. Throws AppError on failure.
QHash<QString, QString> DBIndexTexts();

/// True when the file opens with the password (read-only, on a connection of its own that is closed
/// again) and holds a table of that name. Any failure (no such file, a wrong password, not a database)
/// gives false; nothing is shown and the program's connection is left alone.
bool DatabaseFileHasTable(const QString& file, const QString& password, const QString& table, int busyTimeoutMs);
