#pragma once
#include <QString>

/// Private-profile ini files: "[section]" lines and "key=value" lines, UTF-8 on disk, section and key names
/// compared without regard to case. Each call reads or writes one key; a write keeps every other line of the
/// file as it was.
namespace PrivateProfile {

/// The value of key in section, trimmed of blanks, or defaultValue when the file, section or key is missing.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
/// Writes key=value into section (adding the section or the key when missing). The folder must exist.
/// Returns false when the file cannot be written (then nothing on disk changes).
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value, const QString& file);

/// The number a text begins with, after blanks ("12abc" is 12, "abc" and "" are 0).
double leadingNumber(const QString& text);
/// True when the whole text, blanks aside, is a number ("12", "-3.5"; not "", "12abc").
bool isNumeric(const QString& text);

}  // namespace PrivateProfile
