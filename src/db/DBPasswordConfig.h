#pragma once
#include <QString>

/// Where the installation's database password is kept. It never stands in clear in the settings file:
/// the settings entry title / "Config" / "DBPassword" holds only a marker that says where it is --
/// the platform's secret store or, on a machine without one, a file in the installation's settings
/// folder that only the user can read --, or nothing (no password: a plain database file). It is kept as
/// every password setting is (core/SecretSetting.h).
///
/// To set or change the password, write it into that entry in clear; the next read moves it into the
/// secret store (else the file) and leaves the marker in its place.
namespace DBPasswordConfig {

/// The settings entry.
inline constexpr const char* kSection = "Config";
inline constexpr const char* kKey = "DBPassword";

/// The configured database password; "" when none is configured or the place it is kept cannot give
/// it back. A value in clear is moved first (see above); when neither place can take it, it is used
/// as it stands and stays where it is.
QString read();

/// The file that keeps the password where there is no secret store (mode 0600).
QString userFilePath();

}  // namespace DBPasswordConfig
