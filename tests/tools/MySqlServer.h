#pragma once
#include <QString>
#include <gtest/gtest.h>

/// The MariaDB servers the test command starts on this machine (see scripts/test.sh): one offering TLS,
/// one whose certificate names another host (other.example, signed by otherHostCaFile) and one without
/// TLS, each with the account equip_test. A test that needs them is skipped when they are not running (a
/// run of the test executable outside the test command).
struct MySqlServer {
    qint32 port = 0;
    qint32 plainPort = 0;
    qint32 otherHostPort = 0;
    QString password;
    QString caFile;
    QString otherHostCaFile;

    static MySqlServer fromEnvironment()
    {
        MySqlServer s;
        s.port = qEnvironmentVariableIntValue("EQUIP_TEST_MYSQL_PORT");
        s.plainPort = qEnvironmentVariableIntValue("EQUIP_TEST_MYSQL_PLAIN_PORT");
        s.password = qEnvironmentVariable("EQUIP_TEST_MYSQL_PASSWORD");
        s.caFile = qEnvironmentVariable("EQUIP_TEST_MYSQL_CA");
        s.otherHostPort = qEnvironmentVariableIntValue("EQUIP_TEST_MYSQL_OTHERHOST_PORT");
        s.otherHostCaFile = qEnvironmentVariable("EQUIP_TEST_MYSQL_OTHERHOST_CA");
        return s;
    }
    bool running() const { return port > 0 && plainPort > 0 && otherHostPort > 0; }
};

#define REQUIRE_MYSQL_SERVER(server)                                                                                             \
    do {                                                                                                                         \
        if (!(server).running())                                                                                                 \
            GTEST_SKIP() << "the MariaDB test servers run only under scripts/test.sh";                                           \
    } while (0)
