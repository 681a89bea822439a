#pragma once
#include <QString>

struct sqlite3;

/// The functions of the earlier engine's dialect that the system's statements use, registered on each
/// connection with that engine's meaning, so that a statement reads the same as the system writes it:
///   LEFT(text, n), RIGHT(text, n), MID(text, start [, length]) - characters, not bytes; a null text gives null
///   LEN(text)                          - characters; a null gives null; a number counts its written form
///   ISNUMERIC(value)                   - -1 (true) or 0; numbers are numeric, texts when they read as one
///   UCASE(text), LCASE(text)           - upper and lower case; a null gives null
///   NOW()                              - the current date and time as "yyyy-mm-dd hh:mm:ss" (program clock)
/// IIF is the engine's own iif(), which has the same meaning. LEFT, RIGHT and MID refuse a negative
/// count, as the earlier engine did ("Invalid procedure call").
namespace JetFunctions {

/// Registers the functions on a connection. Returns false when the engine refused one.
bool registerOn(sqlite3* db);

/// The earlier engine's test whether a text reads as a number: blanks around it, a sign, digits with
/// thousands commas, a decimal point, an exponent, or a hexadecimal (&H) or octal (&O) number.
bool isNumericText(const QString& text);

}  // namespace JetFunctions
