#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

/// Number checks, text services and rounding shared by the entry windows, reports and tools.
/// Byte lengths are those of the Korean code page 949 as core/Cp949.h defines them: 1 byte for an ASCII
/// character, 2 for any other character (Hangul, Hanja, symbols; also a character the code page lacks).

/// True when the text is a valid Korean resident registration number: after every "-" is removed and
/// blanks are trimmed at both ends, exactly 13 digits whose 13th equals the check value of the first 12
/// (weights 2,3,4,5,6,7,8,9,2,3,4,5; 11 - sum mod 11, where 10 reads 0 and 11 reads 1). Shows nothing.
bool IDNo_Check(const QString& number);

/// True when the text is a valid business registration number: after every "-" is removed and blanks are
/// trimmed, exactly 10 digits passing the check-digit rule (weights 1,3,7,1,3,7,1,3, digit 9 times 5 with
/// the tens and units of the product added, digit 10 making the total a multiple of 10); or when those 10
/// characters are in the accepted-number list. A text with any other character answers False. Shows nothing.
bool BizNo_Check(const QString& number);

/// The accepted-number list: business numbers (10 digits, no hyphens) that BizNo_Check accepts even when
/// their check digit does not match. Kept in the settings store under the application title, section
/// "Config", key "BizNoAccepted", as the numbers joined by ","; empty unless configured.
QStringList BizNoAcceptedList();
/// Replaces the accepted-number list (each entry is stored without its "-" and blanks).
void SetBizNoAcceptedList(const QStringList& numbers);

/// "" for a null or invalid value (a database null), else the value as text: a double with up to 15
/// significant digits and "." as decimal point (0.1 + 0.2 gives "0.3"), a date-time as
/// "yyyy-MM-dd HH:mm:ss", a date as "yyyy-MM-dd", anything else as QVariant::toString().
QString NullToStr(const QVariant& value);

/// Byte length of the text in code page 949 (Cp949::byteLength). Not limited to 16 bits.
int LenByte(const QString& text);

/// The leading part of the text of at most byteCount bytes, never part of a character. When the limit falls
/// inside a double-byte character that character is left out and, unless noTrailingBlank, one blank is
/// appended so that the result again has byteCount bytes. A text that fits is returned whole, unpadded.
/// byteCount <= 0 gives "".
QString CutByteStr(const QString& text, int byteCount, bool noTrailingBlank);

/// Splits the text from its start into lines of at most byteCount bytes each, never inside a character
/// (each line is CutByteStr(rest, byteCount, true)). Replaces `lines` and returns their count, at least 1:
/// an empty text gives one empty line. Callers pass byteCount >= 2; a line always takes at least one
/// character, so a smaller count (or a character wider than it) still ends, one character per line.
int SplitByteStr(const QString& text, int byteCount, QStringList& lines);

/// True when part occurs in text (letter case significant). An empty part answers False.
bool HasSubStr(const QString& text, const QString& part);

/// The value rounded to `digits` decimal places (negative digits round to tens, hundreds, ...), halves away
/// from zero. The scaled value is read through its 15-significant-digit decimal text, so values whose
/// binary form lies just below a half still round up: RoundOff(1.005, 2) = 1.01,
/// RoundOff(122.49999999999997, 0) = 123. NaN and infinities come back unchanged.
double RoundOff(double value, int digits);
