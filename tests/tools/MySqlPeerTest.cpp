// The client hands nothing of the account to a server that has not proven itself: servers that ask
// for the password in clear, or cannot show a certificate the client trusts for the host it asked for.
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/MySqlImpostor.h"
#include "tools/TestCertificates.h"
#include "tools/cMySQL.h"

namespace {

const QString kPassword = QStringLiteral("Impostor-Sees-This-4711");
const QString kNotSent = QStringLiteral("서버가 자신을 증명하지 못하여 계정을 보내지 않았습니다.");

class MySqlPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!TestCertificates::instance().ok)
            GTEST_SKIP() << "openssl could not make the test certificates";
        g_sAppTitle = QStringLiteral("장비자재관리");
    }
    void TearDown() override { DeleteSetting(g_sAppTitle, QStringLiteral("Config")); }
    void set(const char* key, const QString& value)
    {
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), value);
    }

    TestProgramFolder m_folder;
};

TEST_F(MySqlPeerTest, NoPasswordReachesAServerThatAsksForItInClearOrCannotProveItself)
{
    TestCertificates& certs = TestCertificates::instance();
    const QString ca = certs.path("ca.pem");
    struct Case {
        const char* name;
        QByteArray greeting;
        QByteArray switchTo;
        bool tls;
        QSslCertificate certificate;
        const char* requireTls;
        QString caFile;
        bool answered;  // the impostor gets the client's (hashed) answer with its user name
    };
    const QByteArray native = "mysql_native_password", clear = "mysql_clear_password", sha2 = "caching_sha2_password";
    const QSslCertificate none;
    const Case cases[] = {
        {"clear text asked in the greeting", clear, {}, false, none, "", {}, false},
        {"clear text asked by a switch", native, clear, false, none, "", {}, true},
        {"SHA-2 with the server's own key", native, sha2, false, none, "", {}, true},
        {"clear text asked over unchecked TLS", clear, {}, true, certs.server, "", {}, false},
        {"SHA-2 over unchecked TLS", native, sha2, true, certs.server, "", {}, true},
        {"TLS required, the server has none", native, {}, false, none, "1", {}, false},
        {"TLS required (true), the server has none", native, {}, false, none, "true", {}, false},
        {"TLS required (YES), the server has none", native, {}, false, none, "YES", {}, false},
        {"TLS required, an authority nobody trusts", native, {}, true, certs.server, "1", {}, false},
        {"TLS required, a certificate for another host", native, {}, true, certs.otherHost, "1", ca, false},
        {"authority named, the server has no TLS", native, {}, false, none, "", ca, false},
        {"authority named, clear text asked by a switch", native, clear, true, certs.server, "", ca, true},
        // The impostor itself works: a server that proves itself gets the hashed answer.
        {"TLS required, a certificate the client trusts", native, {}, true, certs.server, "1", ca, true},
        {"TLS not required (no)", native, {}, false, none, "no", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("MySQLRequireTLS", QString::fromLatin1(c.requireTls));
        set("MySQLCAFile", c.caFile);
        MySqlImpostor impostor({c.greeting, c.switchTo, c.tls, c.certificate, certs.key, certs.publicKey});
        testMessages().clear();
        cMySQL client;
        EXPECT_FALSE(client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), kPassword, QString(),
                                         impostor.port(), QString(), 0, false));
        const MySqlImpostor::Record record = impostor.record();
        EXPECT_FALSE(record.all.contains(kPassword.toLatin1()));
        EXPECT_EQ(QList<QByteArray>(), record.afterSwitch) << "nothing follows a request for another method";
        EXPECT_EQ(c.answered, record.handshakeResponse.contains("equip_test")) << record.handshakeResponse.toHex().toStdString();
        // Refused by the client, it says so; refused by the impostor, it is the server's "access denied".
        const QString box = testMessages().lastBox().text;
        EXPECT_EQ(c.answered && c.switchTo.isEmpty(), box.startsWith(QStringLiteral("Error 1045 "))) << box.toStdString();
        EXPECT_EQ(!(c.answered && c.switchTo.isEmpty()), box.endsWith(kNotSent)) << box.toStdString();
        EXPECT_EQ(qint32(box.mid(6, 4).toInt()), client.err_no());
    }
}

}  // namespace
