#pragma once
#include <QString>

/// The text rules of the validated text box: when a text reads as a number and how a number is written
/// with the system's patterns, the value at the start of a number text, the cut to a number of bytes, and
/// the tidy-up rules for telephone numbers, times and ten-digit groups.
///
/// Numbers always use "," as thousands separator and "." as decimal point, whatever the process locale;
/// reading and writing work on the decimal digits of the text, so no binary rounding creeps in.
namespace DUTextFormat {

/// True when the text reads as a number: blanks at both ends are ignored; then an optional leading "-" or
/// "+", digits in which "," may follow any digit of the whole part, at most one "." followed by digits
/// only, and at least one digit in all. So "1,234", "-5", "0.5", ".5", "5." and "12" read as numbers; "",
/// "-", ".", ",", "abc", "1.2.3", "1e5", "5-" and "1.2,3" do not.
bool IsNumber(const QString& text);

/// The pattern the number box uses: "#,##0" or "0", followed by "." and `decimals` zeros when decimals > 0.
QString NumberPattern(bool thousandsSeparator, int decimals);

/// Writes a text that reads as a number with a pattern; any other text comes back unchanged ("", "-",
/// letters). Patterns:
///   "#,##0"        "," between every three whole digits;  "0"  no separators;
///   either followed by "." and d zeros: exactly d decimals;  "00": at least two whole digits;
///   "000-000-0000" ten digit places in groups 3-3-4 filled from the right with 0, digits beyond ten in
///                  front of the first group (whole number).
/// Any other pattern is read the same way: "," anywhere before the "." asks for separators, the zeros
/// before the "." give the least number of whole digits, the zeros after it the decimals.
/// Dropped decimals round half away from zero (2.5 with "0" gives 3, -2.5 gives -3, 0.125 with "0.00"
/// gives 0.13). A negative number gets a leading "-" unless it is written as zero.
QString FormatNumber(const QString& text, const QString& pattern);

/// Writes a value with a pattern as FormatNumber does; the value is first taken to its 15 significant
/// decimal digits (so 1.005 is 1.005, not 1.00499...). NaN and infinities give "".
QString FormatValue(double value, const QString& pattern);

/// The value of the number that an optional "-", digits and one "." form from the first character on,
/// ended by the first other character (a "," too): "1,234" gives 1, "-5" gives -5, ".5" gives 0.5, and "",
/// "-", "-0", "0.00" or a text beginning with anything else give 0 (never negative zero).
double LeadingValue(const QString& text);

/// The leading part of the text of at most maxBytes bytes of code page 949 (core/Cp949.h); a double-byte
/// character that the limit would split is left out whole, and nothing is appended. maxBytes <= 0 gives "".
QString CutToBytes(const QString& text, int maxBytes);

/// Telephone dashes. A text of 5 characters or fewer is returned unchanged; a text that does not read as a
/// number is first reduced to its digits ("" when it has none). A number of more than 4 characters is
/// grouped: area code "02" (2), "0505" (4), another code beginning with "0" when longer than 8 (3), else no
/// area code; then the middle and the last four digits: "0212345678" -> "02-1234-5678", "0311234567" ->
/// "031-123-4567", "12345678" -> "1234-5678", "021234" -> "02--1234". When the digits leave no room for
/// the middle group ("02123", "0505" with 5 to 7 digits) the digits are returned alone. Shows nothing.
QString FormatTelNo(const QString& text);

/// Time of day "HH:MM". By the length of sTime: 1-2 characters are hours ("9" -> "09:00"); 4 are HHMM;
/// 5 are HH:MM (any middle character is replaced by ":"); any other length gives "" without a message.
/// When the result is no time of day (00:00 to 23:59) the information box "[<text>]는 시간형식이
/// 아닙니다.(00:00~23:59)..." is shown (application title) and the answer is "".
QString FormatTime(const QString& sTime);

/// The ten-digit group: every "-" removed; a rest that reads as a number is written with "000-000-0000",
/// any other rest is returned as it is. "0311234567" -> "031-123-4567", "1234567" -> "000-123-4567".
QString TenDigitGroup(const QString& text);

}  // namespace DUTextFormat
