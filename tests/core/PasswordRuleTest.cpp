#include <gtest/gtest.h>

#include <QStringList>

#include "core/PasswordRule.h"

namespace {

// PBKDF2-HMAC-SHA256, password "passwd", salt "salt", 1 iteration: the published test vector (RFC 7914),
// first 32 bytes. A stored text needs nothing but itself to verify.
const QString kVectorStored = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");
// "비밀번호" (UTF-8), salt "0123456789abcdef", 1000 iterations.
const QString kHangulStored =
    QStringLiteral("pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$wY9cNT2GOutd3890EWdJcMNfrd9ifYB98TTtrO3faNs=");

TEST(PasswordRuleTest, HashedFormsVerifyOnlyTheExactPassword)
{
    struct Case {
        const QString& stored;
        const char* typed;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        {kVectorStored, "passwd", true},
        {kVectorStored, "PASSWD", false},   // letter case counts in the hashed form
        {kVectorStored, "passwd ", false},
        {kVectorStored, "", false},
        {kHangulStored, "비밀번호", true},
        {kHangulStored, "비밀번오", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.ok, VerifyPassword(QString::fromUtf8(c.typed), c.stored));
    }
    EXPECT_TRUE(IsPasswordHash(kVectorStored));
}

// The production count, once: two hashes of one password differ (fresh salts) and both verify.
TEST(PasswordRuleTest, HashingTwiceGivesTwoTextsThatBothVerify)
{
    const QString password = QStringLiteral("Secret1!");
    const QString first = HashPassword(password);
    const QString second = HashPassword(password);
    EXPECT_NE(first, second);

    const QStringList parts = first.split(QLatin1Char('$'));
    ASSERT_EQ(4, parts.size());
    EXPECT_EQ(QStringLiteral("pbkdf2-sha256"), parts[0]);
    EXPECT_EQ(QString::number(kPasswordIterations), parts[1]);
    EXPECT_GE(kPasswordIterations, 600000);
    EXPECT_EQ(16, QByteArray::fromBase64(parts[2].toLatin1()).size());
    EXPECT_EQ(32, QByteArray::fromBase64(parts[3].toLatin1()).size());

    EXPECT_TRUE(VerifyPassword(password, first));
    EXPECT_TRUE(VerifyPassword(password, second));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("secret1!"), first));
}

TEST(PasswordRuleTest, EmptyPasswordsAndNoValue)
{
    EXPECT_EQ(QString(), HashPassword(QString()));
    EXPECT_TRUE(VerifyPassword(QString(), QVariant()));                                // no value
    EXPECT_TRUE(VerifyPassword(QString(), QVariant(QMetaType::fromType<QString>())));  // a database null
    EXPECT_TRUE(VerifyPassword(QString(), QString()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QString()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QVariant()));
}

TEST(PasswordRuleTest, OlderPlainPasswordsIgnoreLetterCase)
{
    EXPECT_TRUE(VerifyPassword(QStringLiteral("secret"), QStringLiteral("Secret")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("SECRET"), QStringLiteral("Secret")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("secrets"), QStringLiteral("Secret")));
    EXPECT_FALSE(VerifyPassword(QString(), QStringLiteral("Secret")));
    EXPECT_FALSE(IsPasswordHash(QStringLiteral("Secret")));
}

// A stored text that only looks hashed is an older plain password: nothing derives a key from it, and
// only typing the whole text matches it.
TEST(PasswordRuleTest, MalformedHashedFormsAreOlderPlainPasswords)
{
    // clang-format off
    const QString malformed[] = {
        QStringLiteral("pbkdf2-sha256$0$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),   // count 0
        QStringLiteral("pbkdf2-sha256$-1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),
        QStringLiteral("pbkdf2-sha256$x$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),
        QStringLiteral("pbkdf2-sha256$01$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),
        QStringLiteral("pbkdf2-sha256$99999999$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),  // beyond the bound
        QStringLiteral("pbkdf2-sha256$1$c2Fsd A==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),  // blank
        QStringLiteral("pbkdf2-sha256$1$c2FsdA$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),     // fill missing
        QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ_sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),   // URL alphabet
        QStringLiteral("pbkdf2-sha256$1$$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),           // no salt
        QStringLiteral("pbkdf2-sha256$1$c2FsdA==$"),                                               // no key
        QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=$x"),
        QStringLiteral("PBKDF2-SHA256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="),
    };
    // clang-format on
    for (const QString& stored : malformed) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(IsPasswordHash(stored));
        EXPECT_FALSE(VerifyPassword(QStringLiteral("passwd"), stored));
        EXPECT_TRUE(VerifyPassword(stored.toUpper(), stored));
    }
}

}  // namespace
