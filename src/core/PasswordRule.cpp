/*
 * Turns passwords into self-describing text and checks typed ones against it. Hashing draws a
 * salt, derives a key and joins scheme, count, salt and key with "$"; checking splits those four
 * parts again and derives with the stored values, so changing kPasswordIterations leaves existing
 * hashes valid. One strict parser tells VerifyPassword and IsPasswordHash whether a text is
 * hashed, so the two cannot disagree.
 */
#include "core/PasswordRule.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/AppError.h"
#include "core/DecimalDigits.h"

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr qint64 kMaxIterations = 10000000;  // bounds the work a stored text can ask for
// Counts encoded characters, so a salt or key decodes to at most 768 bytes.
constexpr qsizetype kMaxEncodedBytes = 1024;

struct HashedForm {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxEncodedBytes)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Standard Base64 with its fill: the text must be the exact encoding of the bytes (no blanks, no
    // other alphabet, no missing or extra "=").
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != text.toLatin1())
        return std::nullopt;
    return decoded.decoded;
}

// An empty result means "not a hash", and VerifyPassword then compares the text as a plain
// password; every part must therefore pass before the form is accepted.
std::optional<HashedForm> parseHashed(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    const QString& count = parts[1];
    // Eight characters are enough for 10000000 and keep toLongLong far from overflow; 99999999
    // passes here and is refused by the range check below.
    if (count.isEmpty() || count.size() > 8 || count.startsWith(QLatin1Char('0')))
        return std::nullopt;
    if (!DecimalDigits::isAllDigits(count))
        return std::nullopt;
    const qint64 iterations = count.toLongLong();
    if (iterations < 1 || iterations > kMaxIterations)
        return std::nullopt;
    auto salt = strictBase64(parts[2]);
    auto key = strictBase64(parts[3]);
    if (!salt || !key)
        return std::nullopt;
    return HashedForm{int(iterations), *salt, *key};
}

QByteArray deriveKey(const QString& password, const QByteArray& salt, int iterations, int keyBytes)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(keyBytes, Qt::Uninitialized);
    // A failure throws, because the key buffer is uninitialised until this call fills it.
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), keyBytes, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw AppError(51, QStringLiteral("PBKDF2 key derivation failed"));
    return key;
}

}  // namespace

QString HashPassword(const QString& password)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw AppError(51, QStringLiteral("The cryptographic random source failed"));
    const QByteArray key = deriveKey(password, salt, kPasswordIterations, kKeyBytes);
    // With a six-digit count the text has 90 characters: 13 + 6 + 24 + 44 and three separators.
    return kScheme + QLatin1Char('$') + QString::number(kPasswordIterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool VerifyPassword(const QString& typed, const QVariant& stored)
{
    const QString s = stored.isNull() ? QString() : stored.toString();
    if (s.isEmpty())
        return typed.isEmpty();
    if (const auto form = parseHashed(s)) {
        const QByteArray derived = deriveKey(typed, form->salt, form->iterations, int(form->key.size()));
        // Both buffers have the same length, because the key was derived to the stored key's size.
        return CRYPTO_memcmp(derived.constData(), form->key.constData(), size_t(derived.size())) == 0;
    }
    return QString::compare(typed, s, Qt::CaseInsensitive) == 0;
}

bool IsPasswordHash(const QString& stored)
{
    return parseHashed(stored).has_value();
}
