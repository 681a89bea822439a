#pragma once
#include <QDate>
#include <QString>

#include <optional>

/// Dates as text, as the date controls and pickers exchange them: "YYYY-MM-DD", or "" for no date.
/// No widgets here; the masked date field and the pickers build on these rules.
namespace DateText {

/// What an empty masked date field shows.
inline const QString kEmptyMask = QStringLiteral("____-__-__");

/// The first and the last date a date field can hold (four-digit years).
QDate MinDate();
QDate MaxDate();
/// True when the date lies between MinDate() and MaxDate().
bool InRange(const QDate& date);

/// A date as "YYYY-MM-DD" (leading zeros); an invalid date gives "".
QString FormatDate(const QDate& date);

/// Reads a text the way a `Text` write does: "YYYY-MM-DD", "YYYY/M/D" or "YYYY.M.D" with a one- or
/// two-digit month and day, optionally followed by a blank and a time of day ("hh:mm" or
/// "hh:mm:ss", dropped). Leading and trailing blanks are ignored. Gives nothing for any other text,
/// for an impossible date (2023-02-29) and for a year outside 0100..9999.
std::optional<QDate> ParseDate(const QString& text);

/// Reads the text a masked date field shows: only a complete entry "YYYY-MM-DD" naming a real date
/// of the years 0100..9999 is a date; the empty mask and partial entries (2024-05-__) are not.
std::optional<QDate> MaskedDate(const QString& shown);

/// The text of the invalid-date message and its title.
QString InvalidDateMessage();
QString InvalidDateTitle();
/// Shows the invalid-date message (information icon, OK) through the message service.
void ShowInvalidDateMessage();

}  // namespace DateText
