/*
 * Checks how the address of a management server is stored, fetched over HTTPS and judged, and how
 * a balance lookup and the taking of a point behave against slow, flooding, silent and real MySQL
 * servers. The first fixture steers the code under test through process-wide state: the settings,
 * the address cache, the accepted certificate authorities and the time limits. A second fixture
 * builds on it with a database and a secret store for lookups that need real rows. Because that
 * state outlives a test, each fixture puts back in TearDown what its SetUp or a test body changed.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"
#include "grid/PrivateProfile.h"
#include "support/QtWarnings.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/MemorySecrets.h"
#include "tools/MySqlDripper.h"
#include "tools/MySqlFlooder.h"
#include "tools/MySqlServer.h"
#include "tools/PublishedFile.h"
#include "support/TestCertificates.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"
#include "tools/modMyServerInfo.h"
#include "tools/modTLCashManage.h"

namespace {

// Googletest makes a new object of this class for each test, so the folder and the published
// server start fresh, while everything set through modMyServerInfo, WaitBudget and the settings is
// shared by the whole process and has to be undone by hand.
class ManageServerTest : public testing::Test {
protected:
    // The skip leaves only this function. The test body is then not run, but TearDown still is, so
    // TearDown must cope with a SetUp that stopped at its first step.
    void SetUp() override
    {
        if (!TestCertificates::instance().ok)
            GTEST_SKIP() << "openssl could not make the test certificates";
        g_sAppTitle = QStringLiteral("장비자재관리");
        // An address found by an earlier test would otherwise be answered from the cache and hide
        // what this test stores or publishes.
        modMyServerInfo::resetCache();
        // Without this authority the fetch from the test's own server fails, as the test with the
        // other authority shows.
        modMyServerInfo::setExtraCertificateAuthorities({TestCertificates::instance().ca});
        // Short, so that tests with a silent server end after about a second and a half instead of
        // the ten seconds that TearDown puts back.
        modMyServerInfo::setFetchTimeout(1500);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), published.address());
    }
    void TearDown() override
    {
        // SetUp does not touch the action time, but some tests shorten it; putting it back here
        // covers them even when one of their assertions ends the test early.
        WaitBudget::setActionMilliseconds(10000);
        modMyServerInfo::setExtraCertificateAuthorities({});
        modMyServerInfo::setFetchTimeout(10000);
        modMyServerInfo::resetCache();
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"));
    }
    // The file in which the code under test keeps the stored address, in section manageserver
    // under the key ip. Tests write it to prepare an address and read it to see what was saved.
    QString config() const { return m_folder.filePath(QStringLiteral("config.ini")); }

    TestProgramFolder m_folder;
    // The HTTPS server that WebServerURL points to. Tests choose its answer through status, body,
    // padding and silent, and read requests and sent to learn what the client did.
    PublishedFile published;
};

// The steps build on each other: a missing address is not remembered, a found one is, and setting
// one replaces both the remembered and the stored value. Reordering them would change what the
// cache holds at each check.
TEST_F(ManageServerTest, StoredAddressIsReadOnceFoundAndAgainWhileMissing)
{
    EXPECT_EQ(QString(), modMyServerInfo::GetManageDBHostName());
    PrivateProfile::WritePrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), QStringLiteral(" 10.1.2.3 "),
                                              config());
    // The empty result before was not cached, or the new entry would go unseen. The blanks around
    // the address are gone as well.
    EXPECT_EQ(QStringLiteral("10.1.2.3"), modMyServerInfo::GetManageDBHostName());
    PrivateProfile::WritePrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), QStringLiteral("10.9.9.9"),
                                              config());
    EXPECT_EQ(QStringLiteral("10.1.2.3"), modMyServerInfo::GetManageDBHostName());
    modMyServerInfo::SetManageDBHostName(QStringLiteral("db.example.com"));
    EXPECT_EQ(QStringLiteral("db.example.com"), modMyServerInfo::GetManageDBHostName());
    // Read straight from the file, since the getter would answer from the cache and could not show
    // that the address was saved.
    EXPECT_EQ(QStringLiteral("db.example.com"),
              PrivateProfile::GetPrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), QString(), config()));
}

// Runs one fetch per row. An answer counts only with a good status and a first line that is a host
// once its line end is trimmed; otherwise the result is empty, without any message box.
TEST_F(ManageServerTest, PublishedAddressIsTakenOnlyWhenItIsAHost)
{
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray body;
        const char* expected;
    };
    const Case cases[] = {
        {"an address", "200 OK", "1.2.3.4", "1.2.3.4"},
        {"CR LF trimmed", "200 OK", "1.2.3.4\r\n", "1.2.3.4"},
        {"a host name", "200 OK", "manage.example.com\n", "manage.example.com"},
        {"a name longer than 20 characters", "200 OK", "a-rather-long-host-name.example.com",
         "a-rather-long-host-name.example.com"},
        {"no host", "200 OK", "1.2.3.4; rm -rf /", ""},
        {"a web page", "404 Not Found", "<!DOCTYPE html><html>", ""},
        {"another tag", "200 OK", "<html>x</html>", ""},
        {"empty", "200 OK", "", ""},
        {"a first line past the limit", "200 OK", QByteArray(300, 'a'), ""},
        {"an address in a 404 answer", "404 Not Found", "1.2.3.4", ""},
        {"an address in a 500 answer", "500 Internal Server Error", "1.2.3.4\r\n", ""},
        {"a 401 answer", "401 Unauthorized", "Forbidden", ""},
        {"a NUL inside", "200 OK", QByteArray("1.2.3.4\0evil.example", 20), ""},
        {"a bare number", "200 OK", "999", ""},
        {"an IPv6 address", "200 OK", "2001:db8::7\n", "2001:db8::7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        published.status = c.status;
        published.body = c.body;
        // The server lives through all rows and its count keeps growing, so each row compares with
        // the count just before its own fetch.
        const int before = published.requests;
        EXPECT_EQ(QString::fromUtf8(c.expected), modMyServerInfo::GetCSManageIP());
        EXPECT_TRUE(testMessages().records().empty());
        EXPECT_EQ(before + 1, published.requests);  // fetched fresh each time
    }
}

// Checks the host test by itself, without a server. Number forms that address parsers also accept
// are refused, so that one text cannot stand for a different address than it seems to.
TEST_F(ManageServerTest, HostTextsAreTakenOnlyInTheirPlainForm)
{
    struct Case {
        QString text;
        bool host;
    };
    // For 999 the sum is 3 * 256 + 231, hence the last two parts 3 and 231. The 254 letters at the
    // end break both DNS limits, 63 characters for a label and 253 for a name, so that row does
    // not tell which of them refuses it.
    const Case cases[] = {
        {QStringLiteral("1.2.3.4"), true},
        {QStringLiteral("255.255.255.255"), true},
        {QStringLiteral("manage.example.com"), true},
        {QStringLiteral("localhost"), true},
        {QStringLiteral("db-1.example"), true},
        {QStringLiteral("::1"), true},
        {QStringLiteral("2001:DB8::7"), true},
        {QString(), false},
        {QStringLiteral("999"), false},         // read as 0.0.3.231
        {QStringLiteral("0x7f.1"), false},      // read as 127.0.0.1
        {QStringLiteral("0x7f000001"), false},  // read as 127.0.0.1
        {QStringLiteral("017.0.0.1"), false},   // octal: 15.0.0.1
        {QStringLiteral("1.2.3"), false},       // read as 1.2.0.3
        {QStringLiteral("1.2.3.256"), false},
        {QStringLiteral("fe80::1%et/h0"), false},  // a zone names a local interface
        {QStringLiteral("fe80::1%eth0"), false},
        {QStringLiteral("0:0:0:0:0:0:0:1"), false},  // not its plain form
        {QStringLiteral("1.2.3.4") + QChar(0) + QStringLiteral("evil.example"), false},
        {QStringLiteral("example.123"), false},
        {QStringLiteral("-bad.example"), false},
        {QStringLiteral("a b.example"), false},
        {QStringLiteral("example.com."), false},
        {QString(254, QLatin1Char('a')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.host, modMyServerInfo::isHostAddress(c.text));
    }
}

// The useful line comes first and 64 MiB of padding are set to follow. The address must still be
// returned, with less than 16 MiB sent, a quarter of the padding, so waiting for the end of the
// answer would fail here.
TEST_F(ManageServerTest, AnEndlessAnswerIsReadNoFurtherThanItsFirstLine)
{
    published.body = "1.2.3.4\n";
    published.padding = qint64(64) << 20;
    // Made before the fetch, because it has to be in place when a warning is given.
    QtWarnings warnings;
    EXPECT_EQ(QStringLiteral("1.2.3.4"), modMyServerInfo::GetCSManageIP());
    EXPECT_LT(published.sent, qint64(16) << 20) << "the client took in what it did not need";
    EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("device not open")));
    EXPECT_TRUE(testMessages().records().empty());
}

// Covers two ways a fetch ends before a full line has come: too many bytes without a line end, and
// no bytes until the fetch time-out. Neither may leave Qt complaining about a device used after it
// was closed.
TEST_F(ManageServerTest, FetchesCutShortLeaveNoWarning)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool silent;
    };
    const Case cases[] = {
        {"a first line past the limit", QByteArray(4000, 'a'), false},
        {"a silent server", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        published.body = c.body;
        published.silent = c.silent;
        // Made anew in each row, so a warning is reported under the row that caused it.
        QtWarnings warnings;
        EXPECT_EQ(QString(), modMyServerInfo::GetCSManageIP());
        EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("device not open")));
    }
}

// All three failures give the same empty address, so the box text is what tells them apart:
// InternetOpenUrl for a fetch that was tried and failed, InternetOpen for an address refused
// because of its scheme.
TEST_F(ManageServerTest, UntrustedOrSilentServersGiveNothing)
{
    published.body = "1.2.3.4";
    // Replaces the list set in SetUp instead of adding to it; with the right authority still
    // accepted, the fetch would succeed.
    modMyServerInfo::setExtraCertificateAuthorities({TestCertificates::instance().otherCa});
    EXPECT_EQ(QString(), modMyServerInfo::GetCSManageIP());
    EXPECT_EQ(QStringList{QStringLiteral("InternetOpenUrl() 실패!")}, testMessages().boxTexts());

    // The right authority is put back so that silence is the only reason left for the next
    // failure.
    modMyServerInfo::setExtraCertificateAuthorities({TestCertificates::instance().ca});
    published.silent = true;
    testMessages().clear();
    EXPECT_EQ(QString(), modMyServerInfo::GetCSManageIP());
    EXPECT_EQ(QStringList{QStringLiteral("InternetOpenUrl() 실패!")}, testMessages().boxTexts());

    // Plain HTTP is never asked.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), QStringLiteral("http://127.0.0.1:1"));
    testMessages().clear();
    EXPECT_EQ(QString(), modMyServerInfo::GetCSManageIP());
    EXPECT_EQ(QStringList{QStringLiteral("InternetOpen() 실패!")}, testMessages().boxTexts());
}

// A server that sends its greeting, its answer to the login or its answer to a statement one byte at a
// time keeps every single read short: the balance lookup and the taking of a point still end within
// their one time, and a taking whose answer does not come in time was sent once and is unknown.
TEST_F(ManageServerTest, ADrippingServerHoldsALookUpOrATakingNoLongerThanItsBudget)
{
    // User, password and default address must all be set, or the calls would give up before
    // reaching the dripping server.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashUser"), QStringLiteral("equip_test"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashPassword"), QStringLiteral("pw"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.1"));
    // With 250 ms between bytes, only about two or three bytes fit into 500 ms, far too few for a
    // greeting or an answer, while no single read waits long enough to time out by itself.
    constexpr qint64 kBudgetMs = 500;
    // Each byte comes well within the client library's own time-out of a read (a second at least).
    constexpr int kPauseMs = 250;
    WaitBudget::setActionMilliseconds(kBudgetMs);
    // The boxes of a failed connect, in order. Nothing stands before the slash because no address
    // was stored or fetched; the default address follows it.
    const QStringList noConnection = {
        QStringLiteral("Error 2013 서버가 제한 시간 안에 응답하지 않았습니다.\r\n\r\n데이터베이스 서버에 접속할 수 없습니다."),
        QStringLiteral("통합캐쉬 관리서버에 접속할 수가 없습니다. 잠시후 다시 접속바랍니다.\r\nIP: / 127.0.0.1")};
    using Taking = modTLCashManage::PointTaking;
    struct Case {
        const char* what;
        MySqlDripper::Drip drip;
        qint32 balance;
        QStringList boxes;  // of the lookup
        Taking taking;
        int statements;  // the server received, both calls together
    };
    // A drip before the login is done means no statement was sent, so the point is surely not
    // taken and the count is 0. Once the statement is out, the server may have carried it out, so
    // the result is Unknown. The count of 2 is one lookup plus one taking; a repeated taking would
    // make it 3.
    const Case cases[] = {
        {"nothing dripped", MySqlDripper::Drip::Nothing, 120, {}, Taking::Taken, 2},
        {"the greeting", MySqlDripper::Drip::Greeting, modTLCashManage::kNoBalance, noConnection, Taking::NotTaken, 0},
        {"the answer to the login", MySqlDripper::Drip::LoginAnswer, modTLCashManage::kNoBalance, noConnection, Taking::NotTaken,
         0},
        {"the answer to a statement",
         MySqlDripper::Drip::StatementAnswer,
         modTLCashManage::kNoBalance,
         {QStringLiteral("서버의 응답을 기다릴 시간이 다 되었습니다.\r\n잠시후 다시 시도하여 주십시오.")},
         Taking::Unknown,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a server on its own port, which is why the port setting is written again
        // inside the loop.
        MySqlDripper server(c.drip, kPauseMs);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"), QString::number(server.port()));
        testMessages().clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(c.balance, modTLCashManage::GetCurPoint(QStringLiteral("someone")));
        // Allows 500 + 700 = 1200 ms. The clock is started again for the taking, since each call
        // has a budget of its own.
        EXPECT_LT(clock.elapsed(), kBudgetMs + 700);
        EXPECT_EQ(c.boxes, testMessages().boxTexts());
        clock.start();
        EXPECT_EQ(c.taking, modTLCashManage::TakeOnePoint(QStringLiteral("someone")));
        EXPECT_LT(clock.elapsed(), kBudgetMs + 700);
        EXPECT_EQ(c.statements, server.statements()) << "a taking is sent once";
    }
    EXPECT_EQ(0, published.requests) << "no time was left to ask for another address";
}

// A server that sends result rows at full speed never has to be waited for: the rows are taken one at a
// time with the time looked at between them, and no more than an answer of the program's statements can
// hold is taken in -- many rows or rows of one huge packet alike. The lookup and the taking end within
// their time, the server's flood is cut off early, and a taking whose answer was refused is unknown.
TEST_F(ManageServerTest, AFloodingServerHoldsALookUpOrATakingToItsBudgetAndIsNotTakenIn)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashUser"), QStringLiteral("equip_test"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashPassword"), QStringLiteral("pw"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.1"));
    constexpr qint64 kBudgetMs = 1000;
    // 128 MiB, so much that a client reading everything is plainly told apart from one that stops
    // early.
    constexpr qint64 kFloodBytes = qint64(128) << 20;
    // What the client may read of one answer (a few megabytes), and what the connection's buffers on
    // both sides hold beyond it: far less than the flood.
    const qint64 takenAtMost = (qint64(4) << 20) + MySqlFlooder::bufferedAtMost();
    // Guards the test itself: if the connection buffers could hold nearly the whole flood, the
    // byte counts below would prove nothing. With 4 MiB for the client, the buffers must stay
    // under 60 MiB.
    ASSERT_LT(takenAtMost, kFloodBytes / 2);
    WaitBudget::setActionMilliseconds(kBudgetMs);
    struct Case {
        const char* what;
        qint64 rowBytes;
    };
    // Rows of 1000 bytes make over 130,000 rows of the flood, so the number of rows must be
    // limited; at 15 MiB a single row is already past the 4 MiB allowed, so its size must be
    // limited too. A size of 0 selects the flood of column descriptions, which comes before any
    // row.
    const Case cases[] = {
        {"many rows", 1000}, {"rows of one huge packet each", qint64(15) << 20}, {"column descriptions without end", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server of its own for each call, so that neither waits for the other's connection to end.
        MySqlFlooder lookUpServer(c.rowBytes, kFloodBytes);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"),
                    QString::number(lookUpServer.port()));
        testMessages().clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(modTLCashManage::kNoBalance, modTLCashManage::GetCurPoint(QStringLiteral("someone")));
        EXPECT_LT(clock.elapsed(), kBudgetMs + 700);
        // Only the number of boxes is fixed, not their text, which is printed if the count is
        // wrong.
        EXPECT_EQ(1, testMessages().boxTexts().size()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_LT(lookUpServer.bytesSent(), takenAtMost);

        MySqlFlooder takingServer(c.rowBytes, kFloodBytes);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"),
                    QString::number(takingServer.port()));
        clock.start();
        // Unknown and not NotTaken: the statement had reached the server before its answer was
        // refused.
        EXPECT_EQ(modTLCashManage::PointTaking::Unknown, modTLCashManage::TakeOnePoint(QStringLiteral("someone")));
        EXPECT_LT(clock.elapsed(), kBudgetMs + 700);
        EXPECT_LT(takingServer.bytesSent(), takenAtMost);
    }
}

// Adds a real MySQL server with a cust_cash table, and a secret store in memory, so that a test
// can move the password without touching the store that was installed before.
class PointsTest : public ManageServerTest {
protected:
    void SetUp() override
    {
        ManageServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        REQUIRE_MYSQL_SERVER(server);
        // From here on the process uses the fixture's store. The flag is set at once, so that a
        // failed connect below still leads TearDown to put the previous one back.
        m_previous = setSecretStore(&secrets);
        m_installed = true;
        ASSERT_TRUE(admin.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), server.password, QString(),
                                       server.port, QString(), 0, false));
        // Database and table may be there from an earlier run and are not dropped afterwards,
        // which is why the statements allow for them and the ids need a prefix.
        admin.query(QStringLiteral("CREATE DATABASE IF NOT EXISTS tl_cash"));
        admin.select_db(QStringLiteral("tl_cash"));
        admin.query(QStringLiteral("CREATE TABLE IF NOT EXISTS cust_cash (id VARCHAR(64) PRIMARY KEY, curpoint VARCHAR(20))"));
        // Keeps the rows of different runs apart, for example 4711-52341-plain for process 4711.
        // The random part is below 100000, so at most five digits, which leaves ample room in the
        // 64 characters of the id column.
        m_prefix =
            QStringLiteral("%1-%2-").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(100000));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashUser"), QStringLiteral("equip_test"));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashPassword"), server.password);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"), QString::number(server.port));
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.1"));
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, since the installed store is its own member
        // and the process would keep a pointer to a dead object.
        if (m_installed)
            setSecretStore(m_previous);
        ManageServerTest::TearDown();
    }
    // Writes one account under the run's prefix, so callers must put m_prefix before the id when
    // they look it up. REPLACE overwrites a row with the same id, and the placeholders let quotes
    // and backslashes arrive unchanged.
    void account(const QString& id, const QString& points)
    {
        admin.query(QStringLiteral("REPLACE INTO cust_cash (id, curpoint) VALUES (?, ?)"), {m_prefix + id, points});
    }

    MySqlServer server = MySqlServer::fromEnvironment();
    MemorySecrets secrets;
    SecretStore* m_previous = nullptr;
    // Kept apart from m_previous, because a null pointer there does not tell whether the store was
    // exchanged.
    bool m_installed = false;
    // The test's own connection for preparing rows; the lookups are not given it and connect
    // through the settings.
    cMySQL admin;
    QString m_prefix;
};

TEST_F(PointsTest, BalanceOfAnAccount)
{
    account(QStringLiteral("plain"), QStringLiteral("120"));
    account(QStringLiteral("O'Brien"), QStringLiteral("7"));
    account(QStringLiteral("back\\slash"), QStringLiteral("8"));
    account(QStringLiteral("zero"), QStringLiteral("0"));
    account(QStringLiteral("negative"), QStringLiteral("-15"));
    account(QStringLiteral("text"), QStringLiteral("12abc"));
    struct Case {
        const char* id;
        qint32 expected;
    };
    // The points column holds text, so 12abc can be stored and yields its leading number 12. The
    // id O' is only the beginning of O'Brien and must find nothing, which shows that the quote is
    // compared as part of the id.
    const Case cases[] = {{"plain", 120},
                          {"O'Brien", 7},
                          {"back\\slash", 8},
                          {"zero", 0},
                          {"negative", -15},
                          {"text", 12},
                          {"missing", modTLCashManage::kNoBalance},
                          {"O'", modTLCashManage::kNoBalance}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, modTLCashManage::GetCurPoint(m_prefix + QString::fromUtf8(c.id)));
    }
    // An account that does not exist gives kNoBalance without a message, unlike a failed
    // connection.
    EXPECT_TRUE(testMessages().records().empty());
    // The password moved out of the settings into the secret store at its first use; the entry says where.
    EXPECT_EQ(server.password, secrets.values.value(QStringLiteral("TLCashPassword")));
    EXPECT_EQ(QStringLiteral("@keyring"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashPassword")));
}

TEST_F(PointsTest, NothingIsContactedWithoutAnIdOrAnAccount)
{
    // A usable address is published, so the zero requests at the end show that nothing was asked,
    // not that there was nothing to find.
    published.body = "127.0.0.1";
    EXPECT_EQ(modTLCashManage::kNoBalance, modTLCashManage::GetCurPoint(QString()));
    EXPECT_TRUE(testMessages().records().empty());
    DeleteSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("TLCashUser"));
    EXPECT_EQ(modTLCashManage::kNoBalance, modTLCashManage::GetCurPoint(m_prefix + QStringLiteral("plain")));
    // The empty id added no record, so this one belongs to the missing user setting.
    EXPECT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(0, published.requests);
}

TEST_F(PointsTest, PublishedAddressIsTriedAfterAFailedConnectAndKeptWhenItWorks)
{
    account(QStringLiteral("plain"), QStringLiteral("33"));
    // The default address reaches nothing; the published one is the server.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.2"));
    // 127.0.0.2 on the server's port: nothing listens there (the server is bound to 127.0.0.1).
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"), QString::number(server.port));
    published.body = "127.0.0.1\r\n";
    // The lookup fails at the default address, fetches the published one, trims its line end and
    // reads 33 points there.
    EXPECT_EQ(33, modTLCashManage::GetCurPoint(m_prefix + QStringLiteral("plain")));
    ASSERT_EQ(1u, testMessages().records().size());  // the failed connect
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Error 2003")));
    // Read from the file, to show that the working address was saved and not just cached.
    EXPECT_EQ(QStringLiteral("127.0.0.1"),
              PrivateProfile::GetPrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), QString(), config()));

    // The same address published as the one that failed: both messages, and no balance.
    modMyServerInfo::resetCache();
    modMyServerInfo::SetManageDBHostName(QStringLiteral("127.0.0.2"));
    published.body = "127.0.0.2";
    testMessages().clear();
    EXPECT_EQ(modTLCashManage::kNoBalance, modTLCashManage::GetCurPoint(m_prefix + QStringLiteral("plain")));
    // One box for the failed connect and one for giving up. A second connect to the same address
    // would add another error box.
    ASSERT_EQ(2u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("통합캐쉬 관리서버에 접속할 수가 없습니다. 잠시후 다시 접속바랍니다.\r\nIP:127.0.0.2 / 127.0.0.2"),
              testMessages().lastBox().text);
}

TEST_F(PointsTest, ASilentServerHoldsTheLookUpNoLongerThanItsOneBudget)
{
    // Accepts connections (the system does) and never answers.
    QTcpServer silent;
    // The system completes the connection for a listening socket, so the client gets through and
    // then waits for a greeting; a closed port would be refused at once and show no waiting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"), QString::number(silent.serverPort()));
    // Another address, as silent: asked for only while time is left.
    published.body = "localhost";
    WaitBudget::setActionMilliseconds(2000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(modTLCashManage::kNoBalance, modTLCashManage::GetCurPoint(m_prefix + QStringLiteral("plain")));
    EXPECT_LT(clock.elapsed(), 3000) << "each wait took a whole time of its own";
    EXPECT_GE(clock.elapsed(), 1000) << "the first connect did not wait its share";
    // The first connect used up the time: the address was not fetched, nothing more was tried.
    EXPECT_EQ(0, published.requests);
    const QStringList boxes = testMessages().boxTexts();
    // Stops the test here when the count is wrong, since the next lines index both boxes.
    ASSERT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error 2013 "))) << boxes[0].toStdString();
    EXPECT_EQ(QStringLiteral("통합캐쉬 관리서버에 접속할 수가 없습니다. 잠시후 다시 접속바랍니다.\r\nIP: / 127.0.0.1"), boxes[1]);
}

}  // namespace
