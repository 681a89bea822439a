// The client hands nothing of the account to a server that has not proven itself: servers that ask
// for the password in clear, or cannot show a certificate the client trusts for the host it asked for.
#include <QTcpServer>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/MySqlImpostor.h"
#include "support/TestCertificates.h"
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
        bool answered;             // the impostor gets the client's (hashed) answer with its user name
        const char* allowed = "";  // the methods a refusal of the server's method names
    };
    const QByteArray native = "mysql_native_password", clear = "mysql_clear_password", sha2 = "caching_sha2_password";
    const QSslCertificate none;
    const char* hashing = "mysql_native_password, client_ed25519";
    const Case cases[] = {
        {"clear text asked in the greeting", clear, {}, false, none, "", {}, false, hashing},
        {"clear text asked by a switch", native, clear, false, none, "", {}, true, hashing},
        {"SHA-2 with the server's own key", native, sha2, false, none, "", {}, true, hashing},
        {"clear text asked over unchecked TLS", clear, {}, true, certs.server, "", {}, false, hashing},
        {"SHA-2 over unchecked TLS", native, sha2, true, certs.server, "", {}, true, hashing},
        {"TLS required, the server has none", native, {}, false, none, "1", {}, false},
        {"TLS required (true), the server has none", native, {}, false, none, "true", {}, false},
        {"TLS required (YES), the server has none", native, {}, false, none, "YES", {}, false},
        {"TLS required, an authority nobody trusts", native, {}, true, certs.server, "1", {}, false},
        {"TLS required, a certificate for another host", native, {}, true, certs.otherHost, "1", ca, false},
        {"authority named, the server has no TLS", native, {}, false, none, "", ca, false},
        {"authority named, clear text asked by a switch", native, clear, true, certs.server, "", ca, true,
         "mysql_native_password, client_ed25519, caching_sha2_password, sha256_password"},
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
        // A method the client does not allow is refused in words that name the methods it allows.
        if (*c.allowed) {
            EXPECT_EQ(QStringLiteral("Error 5010 서버가 허용되지 않은 인증 방식을 요구했습니다. (허용하는 방식: ")
                          + QString::fromLatin1(c.allowed)
                          + QStringLiteral(")\r\n\r\n데이터베이스 서버에 접속할 수 없습니다.\r\n") + kNotSent,
                      box);
        }
    }
}

// "MySQLRequireTLS" takes the usual words for on and off; any other word may have been meant to require
// TLS, so it refuses every server before it is contacted and says which setting to mend.
TEST_F(MySqlPeerTest, RequiredTlsTakesTheUsualWordsAndRefusesAnyOther)
{
    enum Outcome { Required, NotRequired, Refused };
    struct Case {
        const char* word;
        Outcome outcome;
    };
    const Case cases[] = {
        {"1", Required},     {"true", Required},   {"Yes", Required},  {"on", Required},   {"ON", Required},
        {"y", Required},     {" yes ", Required},  {"", NotRequired},  {"0", NotRequired}, {"false", NotRequired},
        {"no", NotRequired}, {"off", NotRequired}, {"N", NotRequired}, {"2", Refused},     {"required", Refused},
        {"enable", Refused}, {"예", Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.word + "\"");
        set("MySQLRequireTLS", QString::fromUtf8(c.word));
        testMessages().clear();
        if (c.outcome == Refused) {
            QTcpServer server;
            ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
            cMySQL client;
            EXPECT_FALSE(client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), kPassword, QString(),
                                             server.serverPort(), QString(), 0, false));
            EXPECT_FALSE(server.hasPendingConnections() || server.waitForNewConnection(0)) << "the server was contacted";
            EXPECT_EQ(
                QStringList{
                    QStringLiteral("설정 \"Config\"의 \"MySQLRequireTLS\" 값(") + QString::fromUtf8(c.word).trimmed()
                    + QStringLiteral(")을 알 수 없습니다.\r\nTLS를 요구하려면 1, true, yes, on 중 하나를, 요구하지 않으려면 0, "
                                     "false, no, off 중 하나를 입력하세요.\r\n\r\n데이터베이스 서버에 접속할 수 없습니다.")},
                testMessages().boxTexts());
            EXPECT_EQ(2026, client.err_no());
            continue;
        }
        // A server without TLS: refused where TLS is required, asked to log in where it is not.
        MySqlImpostor impostor({"mysql_native_password", {}, false, QSslCertificate(), QSslKey(), {}});
        cMySQL client;
        EXPECT_FALSE(client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), kPassword, QString(),
                                         impostor.port(), QString(), 0, false));
        EXPECT_EQ(c.outcome == NotRequired, impostor.record().handshakeResponse.contains("equip_test"));
        EXPECT_EQ(c.outcome == NotRequired ? 1045 : 2026, client.err_no());
    }
}

}  // namespace
