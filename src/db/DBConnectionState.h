#pragma once
// The program's connection as the database services share it among themselves: not for use outside
// this folder (callers go through db/modMDB_Func.h).

#include <QString>
#include <QVariantList>
#include <functional>

#include "core/modMsgBox.h"

struct sqlite3;
class AppError;
class QueryRow;

namespace DBConnectionState {

/// The program's open connection; throws AppError when none is open, and while a save of this program
/// waits for other PCs (no statement may run in between).
sqlite3* connection();
/// The password the open connection was keyed with (read connections and backup copies are keyed the same).
const QString& password();
/// How long a statement waits for another PC's lock (milliseconds).
int busyTimeoutMs();
/// The file of the open database, for connections beside the program's; throws AppError when the
/// database has none (one in memory), and, in the user's words, when another file was put under its name
/// since the program opened it (SqliteSupport::fileReplaced).
QString fileToRead();

/// Shows a message with an OK button.
void showBox(const QString& text, const QString& title, MsgIcon icon);
/// The message of a query that failed, with its statement unless withStatement is false.
void showQueryFailure(const AppError& error, const QString& sql, bool withStatement = true);
/// Runs a query on the given connection, calling each for every row; throws DBQueryError.
int queryRowsOn(sqlite3* db, const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each);

/// Closes the kept read connections; those lent out are closed when they come back.
void closeReadConnections();

/// Closes the program's connection, whatever transaction it holds (the engine undoes what it did not
/// commit, now or at the next read of the file), and opens the same file again with the same password and
/// settings: for a connection whose transaction could not be ended, so that no later save becomes part of
/// it. False when it does not open again (the user is told as at any connection that fails).
bool reopen();

}  // namespace DBConnectionState
