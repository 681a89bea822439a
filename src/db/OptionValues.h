#pragma once
#include <QString>
#include <optional>

/// Program settings kept in the database's `options` table (one row per name, shared by every PC of an
/// installation), and the database's current time. Names and values reach the statements as values.

/// The stored value of an option. When the row is missing it is inserted with the default and the
/// default is the result. When anything fails (a failed lookup, a null value) shows
/// "프로그램 수행도중 오류가 발생했습니다." with the error number and description (MsgError) and returns
/// the default. Never throws.
QString GetOptionValue(const QString& name, const QString& defaultValue);
/// As GetOptionValue, but nullopt (the message shown) where the lookup itself failed (another PC's save held
/// the file past the busy time-out, the wait for it was stopped): for a value that the caller must not take
/// the default for when it could not be read.
std::optional<QString> ReadOptionValue(const QString& name, const QString& defaultValue);

/// Writes an option: updates the row of that name, or inserts one. Returns true when the row was
/// written; a failed statement has shown DBExecute's message and gives false.
bool SetOptionValue(const QString& name, const QString& value);

/// The database's current date and time as "yyyy-mm-dd hh:mm:ss" (24-hour clock, leading zeros): the
/// value of every audit time stamp. Throws AppError without a connection.
QString GetDBNow();

/// Within its scope, GetDBNow reads the database's time once and answers every later call with that
/// value: a save whose rows carry several stamps (a row, its log row) reads one clock with one
/// statement. Scopes may nest; the time is read again once the outermost one has ended.
class OneDBNowPerSave {
public:
    OneDBNowPerSave();
    ~OneDBNowPerSave();
    OneDBNowPerSave(const OneDBNowPerSave&) = delete;
    OneDBNowPerSave& operator=(const OneDBNowPerSave&) = delete;
};
