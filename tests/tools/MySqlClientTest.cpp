/*
 * Runs cMySQL clients against a live MySQL server and checks what a caller gets to see: values,
 * row counts, error boxes, TLS decisions and recovery from a lost connection. The fixture's admin
 * connection creates and selects a database for the test, and drops it afterwards. Saved settings,
 * config.ini and the recorded message boxes live outside the client objects, so a test sets or
 * clears them before the step it judges. Further clients come from the fixture's connect helper,
 * or from real_connect where the host, password or database has to differ.
 */
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "grid/PrivateProfile.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/MySqlServer.h"
#include "tools/cMySQL.h"

namespace {

class MySqlClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MYSQL_SERVER(server);
        // Settings are saved and deleted under this title, so it is set before the first client
        // connects.
        g_sAppTitle = QStringLiteral("장비자재관리");
        // The process id and a random number below 1000000, as in t4711_52093, keep the databases
        // of test programs running side by side on one server apart.
        m_db = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
        ASSERT_TRUE(connect(admin));
        admin.create_db(m_db);
        admin.select_db(m_db);
    }
    void TearDown() override
    {
        // m_db stays empty until SetUp has named the database, and then there is nothing to drop.
        // IF EXISTS covers a name that was chosen but whose database was not created.
        if (server.running() && !m_db.isEmpty())
            admin.query(QStringLiteral("DROP DATABASE IF EXISTS `") + m_db + QLatin1Char('`'));
        // Tests save MySQLRequireTLS and MySQLCAFile here without restoring them; left behind,
        // they would decide how the next test's clients connect.
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"));
    }
    // Port 0 stands for the server's usual port, and noErrMsg keeps a failure from showing its
    // box. The empty fourth argument means that no database is selected, so a caller that needs
    // tables has to select one.
    bool connect(cMySQL& c, bool noErrMsg = false, qint32 port = 0) const
    {
        return c.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), server.password, QString(),
                              port ? port : server.port, QString(), 0, noErrMsg);
    }
    // The section is the varying part, such as LPID; the key within it is the account name. A
    // missing entry reads as empty text, so a comparison with a thread id then fails.
    QString configValue(const char* section) const
    {
        return PrivateProfile::GetPrivateProfileString(QString::fromLatin1(section), QStringLiteral("equip_test"), QString(),
                                                       m_folder.filePath(QStringLiteral("config.ini")));
    }

    // Members are destroyed in reverse order: admin goes first, while the program folder and the
    // server's data still exist.
    MySqlServer server = MySqlServer::fromEnvironment();
    TestProgramFolder m_folder;
    cMySQL admin;
    QString m_db;
};

TEST_F(MySqlClientTest, PortIsKeptOnlyWhenItIsNotTheStandardOne)
{
    struct Case {
        qint32 port;
        qint32 kept;
    };
    // The standard port 3306 is kept as 0 and another port as itself. The two cases agree only
    // while the test server listens on a port other than 3306.
    for (const Case c : {Case{3306, 0}, Case{server.port, server.port}}) {
        cMySQL client;
        // The result is ignored on purpose: the port has to be kept whether or not the login
        // succeeds, and the last argument keeps a refusal from showing a box.
        client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("nobody"), QStringLiteral("x"), QString(), c.port,
                            QString(), 0, true);
        EXPECT_EQ(c.kept, client.port);
    }
}

TEST_F(MySqlClientTest, RefusedConnectionShowsItsMessageUnlessTold)
{
    // A port on this machine where nothing listens: the server cannot be reached (2003).
    const qint32 closedPort = server.plainPort == 65000 ? 65001 : 65000;
    cMySQL quiet;
    testMessages().clear();
    EXPECT_FALSE(connect(quiet, true, closedPort));
    EXPECT_TRUE(testMessages().records().empty());
    // Silencing the box does not silence the error: the number is still there for the caller to
    // ask for.
    EXPECT_EQ(2003, quiet.err_no());

    cMySQL loud;
    EXPECT_FALSE(connect(loud, false, closedPort));
    // An assertion, because lastBox() below needs a box to read; it also shows that one failure
    // gives one box, not several.
    ASSERT_EQ(1u, testMessages().records().size());
    const QString text = testMessages().lastBox().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error 2003 "))) << text.toStdString();
    for (const char* sentence : {"데이터베이스 서버에 접속할 수 없습니다.", "인터넷이 연결되어 있는지 확인 해 주세요.",
                                 "인터넷이 연결되어 있다면 방화벽이나 각종 스파이웨어 차단 프로그램이 가동중인지 확인해 주세요.",
                                 "관련 프로그램이 데이터베이스 접속을 방해하는 경우 일 수도 있습니다."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(sentence))) << sentence;
    // The object reports the number its message showed.
    EXPECT_EQ(2003, loud.err_no());

    // A wrong password is another failure: the first sentence alone.
    cMySQL wrong;
    testMessages().clear();
    EXPECT_FALSE(wrong.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), QStringLiteral("wrong"), QString(),
                                    server.port, QString(), 0, false));
    // endsWith shows that nothing follows the first sentence, so the hints about the internet and
    // firewalls stay out. The server's own wording before it is left open.
    EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral("\r\n\r\n데이터베이스 서버에 접속할 수 없습니다.")));
}

// LPID holds the newest thread id and LPID2 the one before it. The connects run admin, first,
// second, so at the end admin's id has been pushed out of both.
TEST_F(MySqlClientTest, ServerThreadsOfTheLastTwoConnectsAreRecorded)
{
    cMySQL first;
    ASSERT_TRUE(connect(first));
    const qint32 firstId = first.thread_id();
    cMySQL second;
    ASSERT_TRUE(connect(second));
    EXPECT_EQ(QString::number(second.thread_id()), configValue("LPID"));
    EXPECT_EQ(QString::number(firstId), configValue("LPID2"));
}

TEST_F(MySqlClientTest, ResultsReadAsText)
{
    admin.query(QStringLiteral("CREATE TABLE a (id INT, v VARCHAR(20))"));
    admin.query(QStringLiteral("CREATE TABLE b (id INT)"));
    admin.query(QStringLiteral("CREATE TABLE c (id INT)"));
    admin.query(QStringLiteral("INSERT INTO a VALUES (1, NULL)"));
    admin.query(QStringLiteral("INSERT INTO b VALUES (2)"));
    admin.query(QStringLiteral("INSERT INTO c VALUES (3)"));
    struct Case {
        const char* sql;
        QStringList fields;
        QStringList values;
    };
    // Columns that share a name are told apart by their table, as a.id and b.id, but the last of
    // three keeps the plain id; a name without a namesake stays as it is. NULL reads as empty
    // text. Trailing blanks are cut and leading ones kept, so '  x  ' gives two blanks and x, and
    // a value of blanks alone gives empty text.
    const Case cases[] = {
        {"SELECT a.id, b.id FROM a, b", {"a.id", "b.id"}, {"1", "2"}},
        {"SELECT a.id, b.id, c.id FROM a, b, c", {"a.id", "b.id", "id"}, {"1", "2", "3"}},
        {"SELECT id FROM a", {"id"}, {"1"}},
        {"SELECT v, '  x  ' AS t, '   ' AS s FROM a", {"v", "t", "s"}, {"", "  x", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::unique_ptr<TextRecordset> rs = admin.query(QString::fromUtf8(c.sql));
        ASSERT_NE(nullptr, rs);
        QStringList fields, values;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            fields << rs->fieldAt(i).name;
            values << rs->field(i);
        }
        EXPECT_EQ(c.fields, fields);
        EXPECT_EQ(c.values, values);
    }
    // A column without a table among namesakes.
    EXPECT_EQ((QStringList{QStringLiteral("a.id"), QStringLiteral(".id")}),
              cMySQL::uniqueFieldNames({QStringLiteral("id"), QStringLiteral("id")}, {QStringLiteral("a"), QString()}));
    // By name as well as by position.
    std::unique_ptr<TextRecordset> rs = admin.query(QStringLiteral("SELECT a.id, b.id FROM a, b"));
    EXPECT_EQ(QStringLiteral("2"), rs->field(QStringLiteral("b.id")));
}

TEST_F(MySqlClientTest, StatementsWithoutRowsAndPositions)
{
    admin.query(QStringLiteral("CREATE TABLE t (id INT)"));
    // A statement that has no result set gives null even when it succeeds, so null alone does not
    // mean failure.
    EXPECT_EQ(nullptr, admin.query(QStringLiteral("INSERT INTO t VALUES (1), (2)")));
    EXPECT_EQ(2, admin.affected_rows());
    std::unique_ptr<TextRecordset> none = admin.query(QStringLiteral("SELECT id FROM t WHERE id > 5"));
    // A SELECT that finds nothing still gives a recordset, already at its end; callers can tell it
    // from a statement without rows.
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(none->eof());
    // The value is bound as the text 2 and still matches the INT column.
    std::unique_ptr<TextRecordset> one = admin.query(QStringLiteral("SELECT id FROM t WHERE id = ?"), {QStringLiteral("2")});
    ASSERT_NE(nullptr, one);
    EXPECT_FALSE(one->eof());
    EXPECT_EQ(QStringLiteral("2"), one->field(0));
    one->moveNext();
    EXPECT_TRUE(one->eof());
    // A failing statement shows its error and gives nothing.
    testMessages().clear();
    EXPECT_EQ(nullptr, admin.query(QStringLiteral("SELECT nope FROM t")));
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Error 1054 (")));
}

// After each statement, in order, the rows it changed, or the rows it returned, all of them read; after
// one whose answer was cut short, -1: not known.
TEST_F(MySqlClientTest, AffectedRowsAreTheRowsTheLastStatementChangedOrReturned)
{
    admin.query(QStringLiteral("CREATE TABLE t (id INT)"));
    admin.NoQueryErrMsg = true;
    struct Step {
        const char* sql;
        qint32 rows;
    };
    // The steps build on each other. Three rows go in and one is deleted; the two left, joined
    // with themselves, give 2 x 2 = 4. The update turns 1 and 2 into 11 and 12, so the search for
    // 0 finds none. Moving a step changes the counts after it.
    const Step steps[] = {
        {"INSERT INTO t VALUES (1), (2), (3)", 3},
        {"SELECT id FROM t WHERE id > 5", 0},
        {"SELECT id FROM t WHERE id = 2", 1},
        {"SELECT id FROM t", 3},
        {"DELETE FROM t WHERE id = 3", 1},
        {"SELECT a.id, b.id FROM t AS a, t AS b", 4},
        {"UPDATE t SET id = id + 10", 2},
        {"SELECT id FROM t WHERE id = 0", 0},
        // More rows than an answer may hold: read no further than that.
        {"WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT i FROM n", -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql);
        admin.query(QString::fromUtf8(step.sql));
        EXPECT_EQ(step.rows, admin.affected_rows());
    }
    EXPECT_NE(0, admin.err_no()) << "the last answer was refused";
    // A list of the library's reads its rows as a statement does.
    ASSERT_TRUE(connect(admin));
    // A new connection starts without a database, so the test's own has to be selected again
    // before its tables can be listed.
    admin.select_db(m_db);
    ASSERT_NE(nullptr, admin.list_tables(QStringLiteral("t")));
    EXPECT_EQ(1, admin.affected_rows());
}

TEST_F(MySqlClientTest, ValuesAreStoredAndFoundAsTyped)
{
    admin.query(QStringLiteral("CREATE TABLE t (v VARCHAR(100))"));
    // Each of the last four holds a character that means something in SQL text: a quote, a
    // backslash, a question mark. As bound values they must be plain data, and the question mark
    // must not count as another placeholder.
    const QStringList values = {QStringLiteral("한글 상사"), QStringLiteral("O'Brien"), QStringLiteral("back\\slash"),
                                QStringLiteral("quote\" and ?"), QStringLiteral("x' OR '1'='1")};
    for (const QString& v : values)
        EXPECT_EQ(nullptr, admin.query(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}));
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        std::unique_ptr<TextRecordset> rs = admin.query(QStringLiteral("SELECT v FROM t WHERE v = ?"), {v});
        ASSERT_NE(nullptr, rs);
        // Exactly one row: had x' OR '1'='1 been read as SQL, the condition would hold for all
        // five rows.
        ASSERT_EQ(1, rs->recordCount());
        EXPECT_EQ(v, rs->field(0));
    }
    EXPECT_EQ(QStringLiteral("5"), admin.query(QStringLiteral("SELECT COUNT(*) FROM t"))->field(0));
}

TEST_F(MySqlClientTest, TlsIsUsedWhenOfferedAndRequiredWhenSetUp)
{
    cMySQL offered;
    ASSERT_TRUE(connect(offered));
    EXPECT_TRUE(offered.encrypted());

    // While TLS is not required, a server that does not offer it is still accepted, and the
    // connection is then unencrypted.
    cMySQL plain;
    ASSERT_TRUE(connect(plain, true, server.plainPort));
    EXPECT_FALSE(plain.encrypted());

    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLRequireTLS"), QStringLiteral("1"));
    cMySQL refused;
    // The setting is looked up at connect time, so it already counts for this client. The port
    // that was accepted above is now refused instead of falling back to plain text.
    EXPECT_FALSE(connect(refused, true, server.plainPort));
    // Required TLS checks the server's certificate: here against the authority that signed it.
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLCAFile"), server.caFile);
    cMySQL required;
    EXPECT_TRUE(connect(required, true, server.port));
    EXPECT_TRUE(required.encrypted());

    // A server certificate checked against the authority that signed it; another authority refuses it.
    cMySQL checked;
    EXPECT_TRUE(connect(checked, true));
}

TEST_F(MySqlClientTest, RequiredTlsChecksTheCertificateChainAndTheHostName)
{
    struct Case {
        const char* name;
        const char* requireTls;
        qint32 port;
        QString caFile;
        QString systemAuthority;  // the authority the system's certificate store trusts (SSL_CERT_FILE)
        bool connects;
    };
    // Two things must hold when TLS is required: a trusted authority signed the certificate, and
    // it belongs to the host being called. Without a named file the system's store decides on the
    // authority. The other host's certificate is refused even when its authority is trusted. The
    // values 1, yes and true all switch the requirement on.
    const Case cases[] = {
        {"an authority the system does not trust", "1", server.port, {}, {}, false},
        {"an authority the system trusts", "yes", server.port, {}, server.caFile, true},
        {"the named authority", "true", server.port, server.caFile, {}, true},
        {"another host's certificate, an authority the system trusts",
         "1",
         server.otherHostPort,
         {},
         server.otherHostCaFile,
         false},
        {"another host's certificate, the named authority", "1", server.otherHostPort, server.otherHostCaFile, {}, false},
        {"the named authority did not sign it", "1", server.port, server.otherHostCaFile, {}, false},
        {"not required: nothing checked", "0", server.otherHostPort, {}, {}, true},
    };
    // The variable belongs to the whole process, so its value is remembered here and put back
    // after the loop.
    const QByteArray systemStore = qgetenv("SSL_CERT_FILE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLRequireTLS"), QString::fromLatin1(c.requireTls));
        // Both settings are written for each case, an empty file name included, so nothing carries
        // over from the case before.
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLCAFile"), c.caFile);
        if (c.systemAuthority.isEmpty())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", QFile::encodeName(c.systemAuthority));
        testMessages().clear();
        cMySQL client;
        // An expectation rather than an assertion: a failing case must not leave the function
        // before the environment is restored below.
        EXPECT_EQ(c.connects, connect(client, false, c.port)) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
        // This holds for the case that requires nothing as well: the connection is encrypted there
        // too, only the certificate goes unchecked.
        EXPECT_EQ(c.connects, client.encrypted());
        if (!c.connects) {
            // 2026 is the client library's number for a failed TLS connection, which shows that
            // the certificate was the cause and not the account or the port.
            EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Error 2026 ")));
        }
    }
    // A null value means the variable was not set at all, so it is removed again rather than left
    // behind as an empty one.
    if (systemStore.isNull())
        qunsetenv("SSL_CERT_FILE");
    else
        qputenv("SSL_CERT_FILE", systemStore);
}

// An authority file this PC cannot read is named as the cause, not the server, which was never asked.
TEST_F(MySqlClientTest, AnAuthorityFileThatCannotBeReadIsNamedAsTheCause)
{
    const QString missing = m_folder.filePath(QStringLiteral("없는/ca.pem"));
    // The first path lies in a folder that does not exist; the second exists but is a folder, so
    // checking for existence alone would not catch it.
    for (const QString& caFile : {missing, m_folder.path()}) {
        // With the requirement left empty the outcome is the same: once an authority file is
        // named, it has to be readable.
        for (const char* requireTls : {"1", ""}) {
            SCOPED_TRACE(caFile.toStdString() + " / " + requireTls);
            SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLRequireTLS"),
                        QString::fromLatin1(requireTls));
            SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("MySQLCAFile"), caFile);
            testMessages().clear();
            cMySQL client;
            EXPECT_FALSE(connect(client));
            EXPECT_EQ(QStringList{QStringLiteral("인증기관 파일(Config / MySQLCAFile)을 읽을 수 없습니다.\r\n파일) ") + caFile
                                  + QStringLiteral("\r\n\r\n데이터베이스 서버에 접속할 수 없습니다.")},
                      testMessages().boxTexts());
            EXPECT_EQ(2026, client.err_no());
        }
    }
}

TEST_F(MySqlClientTest, LocalhostIsReachedOverTheNetworkNeverThroughTheLocalSocket)
{
    cMySQL client;
    // On Unix the MySQL client library takes the name localhost as a request for the local socket
    // and ignores the port. The host info tells which way was taken.
    ASSERT_TRUE(client.real_connect(QStringLiteral("localhost"), QStringLiteral("equip_test"), server.password, QString(),
                                    server.port, QString(), 0, false))
        << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(client.get_host_info().contains(QStringLiteral("TCP/IP"))) << client.get_host_info().toStdString();
}

TEST_F(MySqlClientTest, ColumnsThatShareANameGiveTheErrorBoxInsteadOfAResult)
{
    admin.query(QStringLiteral("CREATE TABLE a (id INT)"));
    admin.query(QStringLiteral("INSERT INTO a VALUES (1)"));
    // Adding the table name does not part these columns: id and id both become a.id, and two
    // columns without a table both become .x. In the third statement the first two clash in the
    // same way.
    for (const char* sql : {"SELECT id, id FROM a", "SELECT 1 AS x, 2 AS x", "SELECT id, a.id, id FROM a"}) {
        SCOPED_TRACE(sql);
        testMessages().clear();
        EXPECT_EQ(nullptr, admin.query(QString::fromLatin1(sql)));
        EXPECT_EQ(QStringList{QStringLiteral("Error 3367 (Object is already in collection. Cannot append.)")},
                  testMessages().boxTexts());
    }
}

TEST_F(MySqlClientTest, EscapeCountsCodePageBytesAndNeverHalfACharacter)
{
    struct Case {
        const char* from;
        int length;
        const char* escaped;
    };
    // The length counts bytes of the source text, before any backslash is added: 3 takes O'B and
    // gives O\'B. A Hangul syllable counts as two bytes, so 4 ends before the quote in 한글' and 5
    // includes it. Where the limit falls inside a syllable, the whole syllable is left out: 3
    // bytes of 한글 give 한, and 2 bytes of a한 give a.
    const Case cases[] = {
        {"O'Brien", 3, "O\\'B"}, {"한글'", 4, "한글"}, {"한글'", 5, "한글\\'"},
        {"한글", 3, "한"},       {"a한", 2, "a"},      {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " / " + std::to_string(c.length));
        QString to;
        admin.escape_string(to, QString::fromUtf8(c.from), c.length);
        EXPECT_EQ(QString::fromUtf8(c.escaped), to);
    }
}

TEST_F(MySqlClientTest, TextTheCodePageCannotCarryIsNamedInWords)
{
    testMessages().clear();
    // The message quotes just the character that cannot be sent, not the kim before it, so the
    // user knows what to remove.
    EXPECT_EQ(nullptr, admin.query(QStringLiteral("SELECT ?"), {QStringLiteral("kim😀")}));
    EXPECT_EQ(QStringList{QStringLiteral("서버로 보낼 수 없는 글자(😀)가 들어 있습니다.\r\n이 글자를 빼고 다시 입력해 주십시오.")},
              testMessages().boxTexts());
    cMySQL client;
    testMessages().clear();
    EXPECT_FALSE(client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), QStringLiteral("pass\u0101"),
                                     QString(), server.port, QString(), 0, false));
    // The account's password is configured, not typed: none of its characters is shown.
    EXPECT_EQ(QStringList{QStringLiteral(
                  "서버 계정의 암호에 서버로 보낼 수 없는 글자가 들어 있습니다.\r\n관리자에게 서버 계정 설정을 요청하세요.")},
              testMessages().boxTexts());
}

TEST_F(MySqlClientTest, LostConnectionRunsAReadAgainAndAWriteOnlyOnce)
{
    admin.query(QStringLiteral("CREATE TABLE t (v INT)"));
    cMySQL client;
    // The database is given at connect, not selected later; the query after the lost connection
    // has to find table t again.
    ASSERT_TRUE(client.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), server.password, m_db, server.port,
                                    QString(), 0, false));
    const qint32 firstThread = client.thread_id();
    // The server ends the client's thread from outside; the client object is not told and meets
    // the loss at its next statement.
    admin.query(QStringLiteral("KILL ") + QString::number(firstThread));
    testMessages().clear();
    std::unique_ptr<TextRecordset> rs = client.query(QStringLiteral("SELECT COUNT(*) FROM t"));
    ASSERT_NE(nullptr, rs) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("0"), rs->field(0));
    // The read was repeated on a new connection without showing a box, so the user notices
    // nothing.
    EXPECT_TRUE(testMessages().records().empty());
    // Connecting again records the new thread id just as a first connect does.
    EXPECT_EQ(QString::number(client.thread_id()), configValue("LPID"));

    // The id is asked for again, because the thread remembered in firstThread is already gone.
    admin.query(QStringLiteral("KILL ") + QString::number(client.thread_id()));
    client.query(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
    // One row means that the insert was neither lost with the killed connection nor run twice.
    EXPECT_EQ(QStringLiteral("1"), admin.query(QStringLiteral("SELECT COUNT(*) FROM t"))->field(0));
}

// The library's operations the class offers one to one run through the same waits as a statement and
// still give the server's answers.
TEST_F(MySqlClientTest, TheLibrarysOwnOperationsAnswerAsTheServerDoes)
{
    admin.query(QStringLiteral("CREATE TABLE kept (id INT, name VARCHAR(10))"));
    EXPECT_NO_THROW(admin.ping());
    // The argument is a LIKE pattern, in which the underscore in m_db matches any one character;
    // the process id and random number still leave a single match.
    const std::unique_ptr<TextRecordset> dbs = admin.list_dbs(m_db);
    ASSERT_NE(nullptr, dbs);
    ASSERT_EQ(1, dbs->recordCount());
    EXPECT_EQ(m_db, dbs->field(0));
    const std::unique_ptr<TextRecordset> tables = admin.list_tables(QStringLiteral("ke%"));
    ASSERT_NE(nullptr, tables);
    ASSERT_EQ(1, tables->recordCount());
    EXPECT_EQ(QStringLiteral("kept"), tables->field(0));
    const std::unique_ptr<TextRecordset> fields = admin.list_fields(QStringLiteral("kept"), QString());
    ASSERT_NE(nullptr, fields);
    // The table's columns come back as the fields of the recordset, not as its rows, so their
    // names are read with fieldAt.
    EXPECT_EQ((QStringList{QStringLiteral("id"), QStringLiteral("name")}),
              (QStringList{fields->fieldAt(0).name, fields->fieldAt(1).name}));
    const std::unique_ptr<TextRecordset> processes = admin.list_processes();
    ASSERT_NE(nullptr, processes);
    // Only a lower bound: admin's own connection is listed, and others may be open on the server
    // at the same time.
    EXPECT_GE(processes->recordCount(), 1);
    EXPECT_TRUE(admin.stat().contains(QStringLiteral("Uptime"))) << admin.stat().toStdString();
    // The first bytes of the statement only.
    const std::unique_ptr<TextRecordset> cut = admin.real_query(QStringLiteral("SELECT 42 AND 0"), 9);
    ASSERT_NE(nullptr, cut);
    // The first nine bytes are SELECT 42. The whole text would have given 0, because 42 AND 0 is
    // false.
    EXPECT_EQ(QStringLiteral("42"), cut->field(0));
    // Selecting a database reports failure by throwing, unlike query, which shows a box and gives
    // null.
    EXPECT_THROW(admin.select_db(QStringLiteral("no_such_database_here")), MySqlError);
}

}  // namespace
