#pragma once

/// Error numbers that the database services report in AppError, as the earlier engine numbered them.
/// The engine's own failures are mapped onto these kinds in one place (SqliteSupport.cpp).
namespace DBError {

/// No connection: a service was called before DBConnect or after DBTerminate.
inline constexpr long kNoConnection = 91;
/// The connection was tried and never opened.
inline constexpr long kConnectionNotOpen = 3709;
/// The statement names a table or column that does not exist.
inline constexpr long kNotFound = 3011;
/// Another PC holds the lock the statement needs, past the busy time-out.
inline constexpr long kLocked = 3261;
/// The general failure: a write on a read-only connection, a file that is not a database (or has
/// another password), a damaged file, an input/output failure.
inline constexpr long kFail = -2147467259;  // 0x80004005
/// Errors in the statement.
inline constexpr long kSyntax = -2147217900;  // 0x80040E14
/// The values do not match the statement's placeholders.
inline constexpr long kNoValue = -2147217904;  // 0x80040E10
/// No such table (the earlier engine's probe answer).
inline constexpr long kNoSuchTable = -2147217865;  // 0x80040E37
/// A key or NOT NULL rule of the table refused the row.
inline constexpr long kIntegrity = -2147217873;  // 0x80040E2F
/// A row-set operation on a row set that is not open.
inline constexpr long kRecordsetClosed = 3704;
/// A field read at the end of the rows.
inline constexpr long kNoCurrentRecord = 3021;
/// A field name or position that the row set does not have.
inline constexpr long kItemNotFound = 3265;
/// A null where a value is needed.
inline constexpr long kInvalidUseOfNull = 94;
/// A text that should read as a number does not.
inline constexpr long kTypeMismatch = 13;
/// The file is no database of this system (empty, or without the system's tables).
inline constexpr long kUnrecognizedFormat = 3343;
/// The file to be made exists already.
inline constexpr long kFileExists = 58;
/// The data changed while it was read: reads of one state that a save of this PC ended, to be made again
/// (the earlier engine's number for another user's change).
inline constexpr long kChangedWhileRead = 3197;
/// A file outside the database (the statement log) cannot be opened or written.
inline constexpr long kFileAccess = 75;
/// The user stopped a save that waited for another PC (the earlier engine's "Operation canceled by user").
inline constexpr long kCancelled = 3059;
/// A newer build of the program marked the file, and this one saves nothing to it (db/SharingMark.h; the
/// earlier engine's number for a file that another user's program left in a state that prevents its use).
inline constexpr long kNewerBuild = 3734;

}  // namespace DBError
