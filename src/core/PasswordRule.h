#pragma once
#include <QString>
#include <QVariant>

/// The one password rule of the system: how a user password is stored and checked.
///
/// Stored form: "pbkdf2-sha256$<iterations>$<salt>$<key>", PBKDF2 with HMAC-SHA-256 over the password's
/// UTF-8 bytes, salt and derived key in standard Base64 (with "=" fill). New hashes use kPasswordIterations,
/// a 16-byte salt from the cryptographic random source and a 32-byte key; verifying reads the count, the
/// salt and the key length from the stored text itself.

/// Iterations of every new hash.
inline constexpr int kPasswordIterations = 600000;

/// The stored form of a password: "" for an empty password, else the hashed form with a fresh salt (two
/// calls never give the same text). Takes a noticeable fraction of a second by design.
/// Throws AppError when the cryptographic random source fails (never returns a weaker form).
QString HashPassword(const QString& password);

/// True when the typed password matches the stored form:
///  - stored null or "": true exactly when typed is "";
///  - stored in the hashed form (scheme word, an iteration count from 1 to 10,000,000, salt and key of at
///    least one byte in valid Base64): the derived key equals the stored key, compared in constant time;
///  - any other stored text (also a malformed hashed form) is an older plain password: true when typed
///    equals it without regard to letter case. The caller rewrites such a password with HashPassword
///    after a successful login.
/// Throws AppError only when the crypto library fails to derive a key.
bool VerifyPassword(const QString& typed, const QVariant& stored);

/// True when the stored text is in the hashed form VerifyPassword derives keys for (so a plain older
/// password can be told apart and rewritten).
bool IsPasswordHash(const QString& stored);
