#pragma once
#include <QString>

/// The password the login window keeps for the next login when "저장" is ticked.
///
/// The password itself lives in the platform's per-user secret store (SecretStore); the settings
/// entry title / "Config" / "passwd" only says that one is kept there (kKeyringMarker) or holds nothing.
/// It is never written in clear text or Base64. Where no secret store can be reached nothing is kept.
/// A value in the older form (Base64 of the password, written by earlier versions) is still read once and
/// then rewritten in the protected form.
namespace KeptPassword {

/// The "passwd" value that stands for a password kept in the secret store. Not Base64 ("@" is outside
/// its alphabet), so it can never be taken for the older form.
inline constexpr const char* kKeyringMarker = "@keyring";

/// Reads the kept password; empty when none is kept or the secret store cannot give it back. A value in
/// the older form is decoded with DecodeStr (whose error box shows when it cannot be read) and rewritten
/// protected.
QString read();
/// Keeps the password: an empty one clears "passwd" and the secret; any other goes into the secret store,
/// and "passwd" becomes the marker, or empty text when the store cannot be reached.
void write(const QString& password);

}  // namespace KeptPassword
