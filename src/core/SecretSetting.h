#pragma once
#include <QString>

/// A password kept by the settings store that never stands in clear in the settings file. Its entry
/// title / section / key holds only a marker that says where the password is -- the platform's secret
/// store (kInSecretStore, under the key's name) or, on a machine without one (no desktop session), a
/// file beside the settings that only the user can read and write (kInUserFile, mode 0600) --, or
/// nothing (no password).
///
/// To set or change such a password, write it into its entry in clear; the next read moves it into the
/// secret store, else the file, and leaves the marker in its place. The database password and the
/// passwords of the online services are kept this way.
///
/// The file is read only when it is a regular file of the user's own, never through a link, and
/// line breaks at its end (a file written by hand) are not part of the password; it is written as a new
/// file that takes the name, so a link or another's file standing there is replaced, never written
/// through. What cannot be read or kept is said in a warning, once for each file and kind of problem
/// while the program runs.
namespace SecretSetting {

/// Markers of an entry. Neither can be taken for a password written in clear: a password equal to a
/// marker cannot be given that way.
inline constexpr const char* kInSecretStore = "@keyring";
inline constexpr const char* kInUserFile = "@file";

/// What an empty entry means: no password, or possibly a password in the secret store under the key,
/// where earlier versions kept some passwords without leaving a marker (it gets one when found).
enum class EmptyEntry { NoPassword, MaybeInSecretStore };

/// The password of the entry (of the application g_sAppTitle); "" when there is none or the place it is
/// kept cannot give it back (a file that cannot be used is said). A value in clear is moved first; when
/// neither place can take it, it is used as it stands and stays where it is, and the user is told so.
QString read(const QString& section, const QString& key, EmptyEntry empty = EmptyEntry::NoPassword);

/// Keeps the password in the secret store, else in the user-only file, and puts the marker into the
/// entry; "" forgets it (entry, secret and file). False when neither place can take it: then nothing of
/// it is kept, a password kept earlier is forgotten, a value in clear stays as it was, and the user is
/// told.
bool write(const QString& section, const QString& key, const QString& password);

/// The file that keeps the key's password where there is no secret store.
QString userFilePath(const QString& key);

}  // namespace SecretSetting
