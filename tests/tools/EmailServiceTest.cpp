/*
 * Runs the mail feature end to end: the login window, the sending window, the upload class and the
 * preview's mail entry work against a loopback HTTPS page and a real MySQL server described by the
 * environment. The fixture fills settings, secrets and the static fields of FrmSendMail before a
 * test, so a test can open the sender without logging in first. Windows are driven by keys and
 * clicks, and the outcome is read from the recorded message boxes, the uploads the page kept, the
 * mail log rows and the point balance. Those static fields and the page's switches outlive a
 * single case, so loops over cases set again what they change.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <optional>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/modHostInfo.h"
#include "core/SettingsStore.h"
#include "grid/print/FrmPrintPreview.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/TypeText.h"
#include "tools/EmailPageMail.h"
#include "tools/FrmEmailLogin.h"
#include "tools/FrmSendMail.h"
#include "tools/MailUpload.h"
#include "tools/MemorySecrets.h"
#include "tools/MySqlDripper.h"
#include "tools/MySqlServer.h"
#include "tools/PublishedFile.h"
#include "support/TestCertificates.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"
#include "tools/modGoURL.h"
#include "tools/modMyServerInfo.h"

namespace {

// The mail page on loopback, over HTTPS with the test certificate: records each upload whole and
// answers as told, stays silent, or drops the connection once the whole upload is in. Every other
// address of the web server is not found.
class MailPage {
public:
    MailPage()
    {
        // The configuration with the test certificate has to be in place before the first client
        // arrives, because each TLS handshake uses it.
        m_server.setSslConfiguration(TestCertificates::instance().serverConfiguration());
        // pendingConnectionAvailable is used rather than newConnection because it comes when the
        // socket is in the queue. With TLS that is after the handshake, so nextPendingConnection()
        // really has something to hand out.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // One buffer per connection, on the heap, because the readyRead handler runs once
                // per arriving piece and must find the earlier pieces again. It is freed with its
                // socket.
                auto* buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                // deleteLater and not delete: the signal can be emitted from inside the socket's
                // own abort() or disconnectFromHost(), called by the handler below, which still
                // returns through that socket.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // Collects pieces until one whole request is there, then picks one reaction in a
                // fixed order: not found for other paths, drop, silence, the raw answer, and last
                // the answer built from status and text. The first that applies ends the handler.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Lower case only for the search, since header names may come in any case. The
                    // recorded request keeps its own spelling.
                    const QByteArray head = buffer->left(end).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    // The 15 is the length of "content-length:". From "content-length: 1000" it
                    // cuts " 1000", trims it and gets 1000. A request without this header counts
                    // as having no body.
                    const qsizetype length =
                        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    // The 4 is the blank line after the header block. With a header block of 200
                    // bytes and a length of 1000, the handler waits until 1204 bytes are in.
                    // Acting earlier would record half a picture and answer before the upload is
                    // over.
                    if (buffer->size() < end + 4 + length)
                        return;
                    const QByteArray request = *buffer;
                    buffer->clear();
                    // Other requests are answered but not recorded, so the size of requests counts
                    // uploads and nothing else the program may ask of this server.
                    if (!request.startsWith("POST /manage/sendmailpro3.php ")) {
                        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                        return;
                    }
                    // Recorded before any of the switches is looked at, so a dropped or unanswered
                    // upload is counted like an answered one.
                    requests << request;
                    // Called directly, so whatever it changes on the database or the proxy is in
                    // force before the client can read an answer.
                    if (onUpload)
                        onUpload();
                    // abort() closes at once without a byte of answer. The client knows that its
                    // upload left but not what became of it.
                    if (dropAfterUpload) {
                        s->abort();
                        return;
                    }
                    // The connection stays open, so the client's own time-out or the closing of
                    // its window has to end the wait.
                    if (silent)
                        return;
                    // Written without adding any header. Closing afterwards is part of the answer:
                    // it marks the end for a body without a length, and the cut for one that
                    // announced more.
                    if (!raw.isEmpty()) {
                        s->write(raw);
                        s->disconnectFromHost();
                        return;
                    }
                    // The answer is a byte array in UTF-8, so size() is the number of bytes that
                    // Content-Length asks for, not the number of characters.
                    s->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(answer.size())
                             + "\r\nConnection: close\r\n\r\n" + answer);
                    s->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one and address() reads it back. The server
        // listens from construction on, which lets the fixture write the address into the
        // settings.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

    // The value of one form field of a recorded request.
    static QByteArray part(const QByteArray& request, const QByteArray& name)
    {
        // Searches for name="tomail" with its quotes, so a field whose name merely begins the same
        // way does not match. The value runs from the blank line after that part's headers to the
        // line break and two dashes of the next boundary, so it must not hold that sequence
        // itself.
        const qsizetype at = request.indexOf("name=\"" + name + "\"");
        // A marker instead of an empty result, so that a field left out differs from a field sent
        // empty.
        if (at < 0)
            return "<missing>";
        const qsizetype start = request.indexOf("\r\n\r\n", at) + 4;
        return request.mid(start, request.indexOf("\r\n--", start) - start);
    }

    // Together with the answer below this is a success as the program understands it: status 200
    // and the text that the fixture stores under EmailPageAnswer. Tests of failures change one or
    // both.
    QByteArray status = "200 OK";
    QByteArray answer = QStringLiteral("<html><body>메일 발송 완료</body></html>").toUtf8();
    QByteArray raw;                  // when set, the whole answer as it stands
    std::function<void()> onUpload;  // runs once an upload is in, before the answer
    // Takes the upload and keeps the connection open without answering.
    bool silent = false;
    // Looked at before silent and raw, so it wins when several switches are set.
    bool dropAfterUpload = false;
    QList<QByteArray> requests;

private:
    QSslServer m_server;
};

// A TCP proxy on loopback in front of the MariaDB server without TLS, on a thread of its own (the client
// waits for the server on the test's thread). It passes the first statement holding dropText on, lets
// the server answer it, and then drops the client's connection instead of handing the answer over: the
// statement ran and its answer was lost. An empty text drops nothing.
class AnswerDroppingProxy {
public:
    // The context object is moved to the thread first and listen() is then run through it, so the
    // listener and its sockets belong to the proxy's thread. The call blocks, so port() is valid
    // as soon as the constructor returns.
    AnswerDroppingProxy(qint32 serverPort, const QByteArray& dropText)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context, [this, serverPort, dropText] { listen(serverPort, dropText); }, Qt::BlockingQueuedConnection);
    }
    // The listener is deleted on the thread it lives on while that thread still runs, and the
    // client sockets go with it as its children. Only then is the thread ended and waited for,
    // because a QThread must not be destroyed while running.
    ~AnswerDroppingProxy()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    // Set on the proxy's thread and read on the test's, hence the atomic behind it.
    bool dropped() const { return m_dropped; }
    /// New connections are refused from now on; open ones go on.
    void stopListening()
    {
        // Blocks until the port is closed, so a connection tried after this call returns is
        // refused with no race against the proxy's thread.
        QMetaObject::invokeMethod(
            &m_context, [this] { m_listener->close(); }, Qt::BlockingQueuedConnection);
    }

private:
    void listen(qint32 serverPort, const QByteArray& dropText)
    {
        m_listener = new QTcpServer;
        QObject::connect(m_listener, &QTcpServer::newConnection, [this, serverPort, dropText] {
            while (QTcpSocket* client = m_listener->nextPendingConnection()) {
                // A child of the client socket, so both ends of a forwarded connection disappear
                // together.
                auto* server = new QTcpSocket(client);
                // Marks this one connection as the one to cut. It lives on the heap because two
                // handlers share it, and it goes when the client socket does.
                auto* dropOnAnswer = new bool(false);
                QObject::connect(client, &QObject::destroyed, [dropOnAnswer] { delete dropOnAnswer; });
                // Looks for the text in each piece as it arrives, so a match needs the whole text
                // within one read. The mark is set before the statement is passed on, so the
                // answer cannot overtake it. After the first match m_dropped stays true and later
                // statements pass untouched.
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, server, dropOnAnswer, dropText] {
                    const QByteArray data = client->readAll();
                    if (!dropText.isEmpty() && !m_dropped && data.contains(dropText))
                        m_dropped = *dropOnAnswer = true;
                    server->write(data);
                });
                // An answer on the marked connection proves that the server has dealt with the
                // statement. Cutting both sides here, and not when the statement came in, is what
                // separates a lost answer from a statement that never ran.
                QObject::connect(server, &QTcpSocket::readyRead, client, [client, server, dropOnAnswer] {
                    const QByteArray data = server->readAll();
                    if (*dropOnAnswer) {
                        server->abort();
                        client->abort();
                        return;
                    }
                    client->write(data);
                });
                // An ordinary close is passed on in both directions, so neither the database
                // client nor the server is left with a half-open connection.
                QObject::connect(client, &QTcpSocket::disconnected, client, [client, server] {
                    server->disconnectFromHost();
                    client->deleteLater();
                });
                QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
                // Started after the handlers are connected. The database server speaks first in
                // this protocol, so the client has nothing to send before its greeting has come
                // through here.
                server->connectToHost(QHostAddress::LocalHost, quint16(serverPort));
            }
        });
        // Listens on a free port. m_port is written here, while the constructor is still blocked,
        // so the test's thread can read it later without a lock.
        m_listener->listen(QHostAddress::LocalHost);
        m_port = m_listener->serverPort();
    }

    QThread m_thread;
    QObject m_context;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    std::atomic<bool> m_dropped = false;
};

// The common ground of these tests: a scratch program folder, a secret store in memory, the mail
// page, a direct database connection and helpers to set up and read members, points and log rows.
class EmailTest : public testing::Test {
protected:
    // Leaving early, by a skip or a failed assertion, does not keep TearDown() from running, so
    // what is changed here is either harmless to undo or guarded by a flag.
    void SetUp() override
    {
        REQUIRE_MYSQL_SERVER(server);
        // Without the certificates the page could not speak HTTPS, and the uploads would fail for
        // a reason that has nothing to do with the program.
        if (!TestCertificates::instance().ok)
            GTEST_SKIP() << "openssl could not make the test certificates";
        // The test authority is trusted like one of the system's.
        m_trust.emplace();
        // The store in use before is kept for TearDown(). The flag beside it tells a store that
        // was replaced from a setup that ended before this line, where m_previous is still null
        // and must not be installed.
        m_previous = setSecretStore(&secrets);
        m_installed = true;
        modMyServerInfo::resetCache();
        // A direct connection past the program's own settings, so the helpers can still read the
        // truth when a test points the program at a server that does not answer.
        ASSERT_TRUE(admin.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), server.password, QString(),
                                       server.port, QString(), 0, false));
        prepare(admin);
        // The tables outlive a run and nothing here deletes rows, so names carry the process id
        // and a random number, as in "4711-82345-user". Runs at the same time or one after the
        // other do not meet, and a new user starts without log rows.
        m_prefix =
            QStringLiteral("%1-%2-").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
        // The account port and the management port both lead to the one test server. Tests that
        // need a slow or unreachable server overwrite single keys after this, before they open a
        // window.
        const QList<QPair<const char*, QString>> settings = {
            {"WebServerURL", page.address()},
            {"EmailWebDBPort", QString::number(server.port)},
            {"EmailWebUser", QStringLiteral("equip_test")},
            {"EmailLogUser", QStringLiteral("equip_test")},
            {"TLCashUser", QStringLiteral("equip_test")},
            {"ManageServerPort", QString::number(server.port)},
            {"ManageServerDefault", QStringLiteral("127.0.0.1")},
            {"EmailSenderAddress", QStringLiteral("noreply@service.example")},
            {"EmailRefusedDomains", QStringLiteral("hanmail.net, daum.net")},
            {"EmailRefusedProvider", QStringLiteral("다음")},
            {"SupportPhone", QStringLiteral("02-123-4567")},
            {"EmailPictureField", QStringLiteral("upfile")},
            {"EmailPageAnswer", QStringLiteral("메일 발송 완료")},
        };
        for (const auto& [key, value] : settings)
            SaveSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), value);
        // The passwords go to the secret store and not among the settings above.
        for (const char* key : {"EmailWebPassword", "EmailLogPassword", "TLCashPassword"})
            secrets.values.insert(QString::fromLatin1(key), server.password);
        // These are static and would carry over from the test before, so each one a test may rely
        // on is given a known value here.
        FrmSendMail::g_sSendName = QStringLiteral("본사 자재과");
        FrmSendMail::g_sRecName.clear();
        FrmSendMail::g_sRecMail.clear();
        FrmSendMail::g_sSubject = QStringLiteral("거래명세표");
        FrmSendMail::g_sEmailUserID = id(QStringLiteral("user"));
        FrmSendMail::g_sEmailUserName = QStringLiteral("대한건설");
        // Stands in the window as the remaining count without any login. The balance on the server
        // is a separate value that a test sets through points().
        FrmSendMail::g_nRestCnt = 5;
        // A real JPEG file, small enough to compare byte by byte with what the page received.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        FrmSendMail::g_sFilePath = pictureDir.filePath(QStringLiteral("prtimg.jpg"));
        ASSERT_TRUE(picture.save(FrmSendMail::g_sFilePath, "JPG"));
        // Short, because tests with a silent page have to sit through it. TearDown() sets 10000
        // again, as the value is shared by all uploads of the process.
        MailUpload::setTimeoutMs(1500);
    }
    // Runs after skipped and failed tests too. The shared log connection is closed because a test
    // that stopped halfway may have left it open.
    void TearDown() override
    {
        MailUpload::setTimeoutMs(10000);
        FrmSendMail::EMAILDBClose();
        if (m_installed)
            setSecretStore(m_previous);
        m_trust.reset();
        modMyServerInfo::resetCache();
    }
    // The databases and tables of the maker's servers, as far as the program uses them.
    static void prepare(cMySQL& db)
    {
        // The order matters, databases before their tables. IF NOT EXISTS lets this run before
        // each test and on a second server without touching existing rows. curpoint is text, which
        // is why balances are compared as strings.
        for (const char* sql :
             {"CREATE DATABASE IF NOT EXISTS webhost", "CREATE DATABASE IF NOT EXISTS tl_cash",
              "CREATE DATABASE IF NOT EXISTS businesslog",
              "CREATE TABLE IF NOT EXISTS webhost.member (Mid VARCHAR(64) PRIMARY KEY, Mpassword VARCHAR(64), "
              "Mcompany VARCHAR(64) NULL, Mname VARCHAR(64) NULL)",
              "CREATE TABLE IF NOT EXISTS tl_cash.cust_cash (id VARCHAR(64) PRIMARY KEY, curpoint VARCHAR(20))",
              "CREATE TABLE IF NOT EXISTS businesslog.emaillog (seq INT AUTO_INCREMENT PRIMARY KEY, regdate VARCHAR(10), "
              "regtime VARCHAR(5), gubun INT, inprice INT, appcnt INT, ucode INT, recuserid VARCHAR(64), "
              "recusername VARCHAR(64), bigo VARCHAR(1000))"})
            db.query(QString::fromLatin1(sql));
    }
    // The name as it stands in the database, such as "4711-82345-user". The other helpers take the
    // short name and add the prefix themselves.
    QString id(const QString& name) const { return m_prefix + name; }
    // Writes one account, replacing an earlier one of the same name. A null variant becomes SQL
    // NULL and an empty string stays an empty string, a difference the login tests depend on.
    void member(const QString& name, const QString& password, const QVariant& company, const QVariant& person)
    {
        // NULL is written into the statement text and its value left out of the list, so that
        // placeholders and values stay equal in number. A null company with a person gives "VALUES
        // (?, ?, NULL, ?)" and three values: id, password, person.
        admin.query(QStringLiteral("REPLACE INTO webhost.member VALUES (?, ?, %1, %2)")
                        .arg(company.isNull() ? QStringLiteral("NULL") : QStringLiteral("?"),
                             person.isNull() ? QStringLiteral("NULL") : QStringLiteral("?")),
                    [&] {
                        QStringList v{id(name), password};
                        if (!company.isNull())
                            v << company.toString();
                        if (!person.isNull())
                            v << person.toString();
                        return v;
                    }());
    }
    // Sets the balance whether or not a row exists. It goes through manage, so it reaches the
    // server that the current test treats as the points server.
    void points(const QString& name, const QString& value)
    {
        manage->query(QStringLiteral("REPLACE INTO tl_cash.cust_cash (id, curpoint) VALUES (?, ?)"), {id(name), value});
    }
    QString balance(const QString& name)
    {
        auto rs = manage->query(QStringLiteral("SELECT curpoint FROM tl_cash.cust_cash WHERE id = ?"), {id(name)});
        return rs && !rs->eof() ? rs->field(0) : QStringLiteral("<none>");
    }
    // Rows of the current mail user in the order they were written. The columns come as selected:
    // date at 0, time at 1, then gubun, inprice, appcnt, ucode, recusername and bigo at 2 to 7. A
    // failed query gives an empty list.
    QList<QStringList> logRows()
    {
        QList<QStringList> rows;
        auto rs = manage->query(QStringLiteral("SELECT regdate, regtime, gubun, inprice, appcnt, ucode, recusername, bigo "
                                               "FROM businesslog.emaillog WHERE recuserid = ? ORDER BY seq"),
                                {FrmSendMail::g_sEmailUserID});
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << rs->field(i);
            rows << row;
        }
        return rows;
    }

    TestProgramFolder folder;
    QTemporaryDir pictureDir;
    MySqlServer server = MySqlServer::fromEnvironment();
    MemorySecrets secrets;
    SecretStore* m_previous = nullptr;
    bool m_installed = false;
    std::optional<TrustedTestAuthority> m_trust;
    cMySQL admin;
    cMySQL* manage = &admin;  // the server of the points and the mail log
    QString m_prefix;
    MailPage page;
};

// Finds a widget by object name and type. A miss is reported with the name but does not stop the
// test, and null is returned, so callers that use the result at once rely on the widget being
// there.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(nullptr, found) << name;
    return found;
}

// ---------------------------------------------------------------- login

TEST_F(EmailTest, ARememberedIdIsLeftOutOfTheTabOrder)
{
    struct Case {
        const char* remembered;
        const char* firstFocus;
    };
    // With an empty ID the cursor belongs in the ID box, with a remembered one in the password
    // box.
    for (const Case c : {Case{"", "txtUserID"}, Case{"someone", "txtPassword"}}) {
        SCOPED_TRACE(c.remembered);
        // Saved before the window is built, so that the window finds it when it fills its boxes.
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_userid"), QString::fromUtf8(c.remembered));
        FrmEmailLogin login;
        login.show();
        // Without an active window there is no focus widget, and the keys below would have no
        // receiver.
        QApplication::setActiveWindow(&login);
        QApplication::processEvents();
        ASSERT_NE(nullptr, QApplication::focusWidget());
        EXPECT_EQ(QString::fromLatin1(c.firstFocus), QApplication::focusWidget()->objectName());
        bool reached = false;
        // Follows the focus through eight Tabs and notes whether the ID box came up on the way,
        // not where the round ends.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = reached || QApplication::focusWidget() == child<QLineEdit>(login, "txtUserID");
        }
        // The left side is true for an empty remembered ID: then Tab must reach the box, otherwise
        // it must not.
        EXPECT_EQ(*c.remembered == 0, reached);
    }
}

// Follows one password through its life: kept from the tick on, absent from the files on disk,
// shown again by a second window, and forgotten when the box is unticked.
TEST_F(EmailTest, TheRememberedPasswordLivesOnlyInTheSecretStore)
{
    // The quotes show that the text is stored unchanged. The tail "ss1" has none, so the search
    // through the files below finds it even where quotes would be written in an escaped form.
    const QString password = QStringLiteral("p'a\"ss1");
    {
        FrmEmailLogin login;
        login.show();
        QApplication::setActiveWindow(&login);
        QApplication::processEvents();
        TypeText(child<QLineEdit>(login, "txtUserID"), QStringLiteral("kim"));
        // Typed in two halves around the tick: p'a before it and "ss1 after it. The first half
        // must be stored by the tick itself, the second by typing while the box is ticked.
        TypeText(child<QLineEdit>(login, "txtPassword"), password.left(3));
        QTest::keyClick(child<QCheckBox>(login, "chkpwdSave"), Qt::Key_Space);  // ticked: what is typed so far is kept
        EXPECT_EQ(password.left(3), secrets.values.value(QStringLiteral("email_passwd")));
        TypeText(child<QLineEdit>(login, "txtPassword"), password.mid(3));
        EXPECT_EQ(password, secrets.values.value(QStringLiteral("email_passwd")));
        EXPECT_EQ(QStringLiteral("kim"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_userid")));
        EXPECT_EQ(QStringLiteral("1"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_passwdsave")));
        // The window is left without a login, and what was remembered has to survive that.
        login.reject();
    }
    // Goes through hidden files and subfolders as well, reading raw bytes, so the password would
    // be noticed in whatever file of the program folder it had been written to.
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("ss1")) << qPrintable(f.fileName());
    }
    {
        // The next login shows it again; unticking forgets it at once and empties the box on the next show.
        FrmEmailLogin login;
        login.show();
        QApplication::processEvents();
        // This is a new window object, so the text can only have come from what was stored.
        EXPECT_EQ(password, child<QLineEdit>(login, "txtPassword")->text());
        child<QCheckBox>(login, "chkpwdSave")->click();
        EXPECT_FALSE(secrets.values.contains(QStringLiteral("email_passwd")));
        EXPECT_EQ(QStringLiteral("0"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_passwdsave")));
        login.hide();
        login.show();
        EXPECT_EQ(QString(), child<QLineEdit>(login, "txtPassword")->text());
    }
}

// Building the window is enough for the move, it is not shown here. The password must turn up in
// the box and in the store, and the setting keeps the marker "@keyring" in place of the clear
// text.
TEST_F(EmailTest, AClearPasswordOfAnEarlierInstallationIsTakenOnceAndMoved)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_passwdsave"), QStringLiteral("1"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_passwd"), QStringLiteral("oldpass"));
    FrmEmailLogin login;
    EXPECT_EQ(QStringLiteral("oldpass"), child<QLineEdit>(login, "txtPassword")->text());
    EXPECT_EQ(QStringLiteral("oldpass"), secrets.values.value(QStringLiteral("email_passwd")));
    EXPECT_EQ(QStringLiteral("@keyring"), GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("email_passwd")));
}

// Works through pairs of ID and password by keyboard and checks the name, the user and the balance
// handed to the sender, or the box shown and the values left empty.
TEST_F(EmailTest, LoginChecksThePairAndTheBalance)
{
    // These rows fix the order for the display name: the company if there is one, else the person,
    // else "Unknown". An empty company and a NULL company must both fall through to the person.
    member(QStringLiteral("company"), QStringLiteral("pw"), QStringLiteral("대한건설"), QStringLiteral("홍길동"));
    member(QStringLiteral("person"), QStringLiteral("pw"), QString(""), QStringLiteral("홍길동"));
    member(QStringLiteral("nullco"), QStringLiteral("pw"), QVariant(), QStringLiteral("이순신"));
    member(QStringLiteral("nameless"), QStringLiteral("pw"), QString(""), QString(""));
    // A password with quotes and a backslash must match as typed, which holds only if it reaches
    // the server as a value and not as part of the statement.
    member(QStringLiteral("quote"), QStringLiteral("it's \"x\"\\"), QStringLiteral("따옴표"), QVariant());
    // Gets no points row at all, unlike "zero", whose row holds 0. The first is turned away and
    // told to charge, the second gets in with a balance of 0.
    member(QStringLiteral("nopoints"), QStringLiteral("pw"), QStringLiteral("무포인트"), QVariant());
    for (const char* name : {"company", "person", "nullco", "nameless", "quote"})
        points(QString::fromLatin1(name), QStringLiteral("3"));
    points(QStringLiteral("zero"), QStringLiteral("0"));
    member(QStringLiteral("zero"), QStringLiteral("pw"), QStringLiteral("영"), QVariant());

    const QString wrong = QStringLiteral("ID 또는 비밀번호가 맞지 않습니다.\r\n확인후 다시 시도하여 주시기 바랍니다.");
    const QString noPoints = QStringLiteral("통합포인트를 충전후 사용가능합니다.");
    struct Case {
        const char* id;
        const char* password;
        const char* name;  // the display name handed on, "" when the login fails
        QString message;   // the box shown, "" for none
        double balance;
    };
    // "PW" against "pw" pins down that upper and lower case differ. The password with OR in it has
    // to be compared like any other wrong one. An empty ID gets the same message as a wrong
    // password.
    const Case cases[] = {
        {"company", "pw", "대한건설", {}, 3}, {"person", "pw", "홍길동", {}, 3},          {"nullco", "pw", "이순신", {}, 3},
        {"nameless", "pw", "Unknown", {}, 3}, {"quote", "it's \"x\"\\", "따옴표", {}, 3}, {"zero", "pw", "영", {}, 0},
        {"company", "PW", "", wrong, 0},      {"company", "pw' OR '1'='1", "", wrong, 0}, {"", "pw", "", wrong, 0},
        {"nopoints", "pw", "", noPoints, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " / " + c.password);
        testMessages().clear();
        // Cleared so that a value left by the case before cannot pass for the result of this one.
        // -1 is a count that none of the cases expects.
        FrmSendMail::g_sEmailUserID.clear();
        FrmSendMail::g_nRestCnt = -1;
        FrmEmailLogin login;
        login.show();
        QApplication::setActiveWindow(&login);
        auto* user = child<QLineEdit>(login, "txtUserID");
        user->clear();
        // For the empty ID nothing is typed, since id("") would still give the prefix and the box
        // would not be empty.
        if (*c.id)
            TypeText(user, id(QString::fromUtf8(c.id)));
        auto* password = child<QLineEdit>(login, "txtPassword");
        password->setFocus();
        password->clear();
        TypeText(password, QString::fromUtf8(c.password));
        // Return in the password box stands for the login button. The outcome can be read right
        // after it, because the check runs within the key press.
        QTest::keyClick(password, Qt::Key_Return);
        const bool succeeds = *c.name != 0;
        EXPECT_EQ(succeeds, login.LoginSucceeded());
        EXPECT_EQ(succeeds, login.isHidden());
        if (succeeds) {
            EXPECT_TRUE(testMessages().records().empty());
            EXPECT_EQ(QString::fromUtf8(c.name), FrmSendMail::g_sEmailUserName);
            EXPECT_EQ(id(QString::fromUtf8(c.id)), FrmSendMail::g_sEmailUserID);
            EXPECT_EQ(c.balance, FrmSendMail::g_nRestCnt);
        } else {
            EXPECT_EQ(c.message, testMessages().lastBox().text);
            EXPECT_EQ(QString(), FrmSendMail::g_sEmailUserID);
            // After a wrong pair the cursor must be back in the password box, ready for another
            // try.
            if (c.message == wrong) {
                EXPECT_TRUE(password->hasFocus());
            }
        }
    }
}

TEST_F(EmailTest, ThePageButtonsAskBeforeOpeningTheirPages)
{
    QList<QUrl> opened;
    // The opener records the address instead of starting a browser, and returning true reports the
    // page as opened.
    modGoURL::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    FrmEmailLogin login;
    // Each answer is for the next question. Three questions with yes, no and yes must give three
    // boxes but two opened pages.
    testMessages().answer(vbYes);
    child<QPushButton>(login, "btnCharge")->click();
    testMessages().answer(vbNo);
    child<QPushButton>(login, "btnPointCharge")->click();
    testMessages().answer(vbYes);
    child<QPushButton>(login, "btnPointCharge")->click();
    // Has to go before the test ends, because the lambda refers to the local list.
    modGoURL::setUrlOpener({});
    EXPECT_EQ((QStringList{QStringLiteral("이용요금 안내 페이지로 이동하시겠습니까?"),
                           QStringLiteral("포인트 충전을 위한 웹페이지로 이동하시겠습니까?"),
                           QStringLiteral("포인트 충전을 위한 웹페이지로 이동하시겠습니까?")}),
              testMessages().boxTexts());
    EXPECT_EQ((QList<QUrl>{QUrl(page.address() + QStringLiteral("/html/halcyon/buyservice2.php")),
                           QUrl(page.address() + QStringLiteral("/html/halcyon/pointbuynow.php"))}),
              opened);
}

// Runs the step on the modal window of that name once it shows. The watch ends then; deleting the
// returned timer ends it before.
QPointer<QTimer> onNextModal(const char* name, std::function<void(QWidget*)> step)
{
    // A modal window keeps its caller waiting in its own event loop, so the steps inside it must
    // come from a timer that this loop serves. It looks every 5 ms.
    auto* poll = new QTimer;
    // The step is copied into the timer, but the locals it refers to are not. They must live until
    // the step has run or the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, [poll, step, name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == QLatin1String(name)) {
            // Stopped before the step runs, because the step may open another modal window whose
            // event loop would let this timer fire again.
            poll->stop();
            poll->deleteLater();
            // Makes the window active, so that the focus widget the steps send their keys to
            // exists.
            QApplication::setActiveWindow(modal);
            step(modal);
        }
    });
    poll->start(5);
    return poll;
}

// Presses the preview's mail button; a login window that opens is closed. Whether it opened.
bool pressMailButton()
{
    bool loginShown = false;
    // Armed before the call, since showLogin() does not come back while a login window is open.
    // Escape closes the window and lets it return.
    const QPointer<QTimer> watch = onNextModal("FrmEmailLogin", [&](QWidget* login) {
        loginShown = true;
        QTest::keyClick(login, Qt::Key_Escape);
    });
    EmailPageMail service;
    FrmPrintPreview preview;
    service.showLogin(preview);
    // If no login came up the timer is still looking and refers to loginShown, so it must go
    // before this function returns. If it has fired and is already gone, the pointer is null and
    // delete does nothing.
    delete watch.data();
    return loginShown;
}

// ---------------------------------------------------------------- sender

struct Sender {
    // Declared before the window, which keeps a pointer to it. Members are destroyed in reverse
    // order, so the preview outlives the window.
    FrmPrintPreview preview;
    FrmSendMail window{&preview};

    // Shows and activates the window as a user would find it. The static fields and settings have
    // to be set before this, as the window takes its values from them.
    Sender()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(Readiness::active(&window));
    }
    // Skips the two seconds for which the send button stays locked after opening.
    void ready() { window.findChild<QPushButton*>(QStringLiteral("BtnSend"))->setEnabled(true); }
    QLineEdit* box(const char* name) { return window.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // 전송 by the keyboard: the button takes the focus and Space presses it (a disabled one takes neither).
    void send() { pressByKey(window.findChild<QPushButton*>(QStringLiteral("BtnSend"))); }
    // Static so that it also serves a sending window that this struct did not create, as in the
    // test that goes through the login.
    static void pressByKey(QPushButton* button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // An upload goes on after send() returns and needs the event loop, so results are to be read
    // after this has come back true.
    bool waitDone()
    {
        return Readiness::until([&] { return !window.sending(); });
    }
};

TEST_F(EmailTest, TheSenderOpensWithItsValuesAndSendIsLockedForTwoSeconds)
{
    // A sender address set beforehand must lose against the one in the settings, which the
    // read-only box is to show.
    FrmSendMail::g_sSendMail = QStringLiteral("preset@elsewhere.kr");
    FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
    Sender s;
    EXPECT_EQ(QStringLiteral("본사 자재과"), s.box("TxtSendName")->text());
    EXPECT_EQ(QStringLiteral("noreply@service.example"), s.box("TxtSendMail")->text());
    EXPECT_TRUE(s.box("TxtSendMail")->isReadOnly());
    EXPECT_EQ(QStringLiteral("site@example.kr"), s.box("TxtRecMail")->text());
    EXPECT_EQ(QStringLiteral("5"), child<QLabel>(s.window, "LabRestCnt")->text());
    EXPECT_EQ(QStringLiteral("대한건설"), child<QLabel>(s.window, "LabName")->text());
    // The notice is put together from two settings: the provider name and the first entry of the
    // list "hanmail.net, daum.net".
    EXPECT_EQ(QStringLiteral("※ 다음(hanmail.net)로 전송은 지양해 주시기 바랍니다. [스팸설정]"),
              child<QLabel>(s.window, "lblRecNote")->text());

    auto* send = child<QPushButton>(s.window, "BtnSend");
    auto* timer = s.window.findChild<QTimer*>(QStringLiteral("Timer3"));
    ASSERT_NE(nullptr, timer);
    EXPECT_FALSE(send->isEnabled());
    // 1500 of the 2000 ms leaves half a second for a slow start of the window.
    EXPECT_GT(timer->remainingTime(), 1500);
    // A press during the lock must have no effect at all, neither a message nor an upload.
    s.send();
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_TRUE(page.requests.isEmpty());
    timer->setInterval(5);  // the rest of the two seconds
    timer->start();
    EXPECT_TRUE(Readiness::until([&] { return send->isEnabled(); }));
}

// Each case must end at exactly one box, with nothing uploaded, logged or charged and the window
// still open and ready.
TEST_F(EmailTest, RefusalsComeInOrderAndLeaveTheWindowAsItWas)
{
    // The server holds 5 points throughout, so the refusals for a count of 0 or -3 come from the
    // count the window was given.
    points(QStringLiteral("user"), QStringLiteral("5"));
    const QString noBalance =
        QStringLiteral("잔여건수가 남아있지 않아서 E-Mail 발송 할 수 없습니다.\r\n\r\n충전 후 사용 부탁드립니다.\r\n\r\n"
                       "충전 문의 탈보소프트(02-123-4567)");
    struct Case {
        const char* name;
        double restCnt;
        const char* blank;  // the field left blank (blanks only), "" for none
        bool noPicture;
        const char* sender;  // the service's sender address
        QString message;
        const char* focus;
    };
    // The first case has two faults at once, no balance and a blank sender name, and expects the
    // balance message: that is what fixes the order of the checks. An empty focus means that the
    // focus is not checked.
    const Case cases[] = {
        {"no balance", 0, "TxtSendName", false, "a@b.kr", noBalance, ""},
        {"negative balance", -3, "", false, "a@b.kr", noBalance, ""},
        {"sender name", 1, "TxtSendName", false, "a@b.kr", QStringLiteral("보내는 사람 명을 입력하세요."), "TxtSendName"},
        {"recipient name", 1, "TxtReceName", false, "a@b.kr", QStringLiteral("받는 사람 명을 입력하세요."), "TxtReceName"},
        {"recipient address", 1, "TxtRecMail", false, "a@b.kr", QStringLiteral("받는 사람 메일을 입력하세요."), "TxtRecMail"},
        {"subject of blanks", 1, "TxtSubject", false, "a@b.kr", QStringLiteral("제목을 입력하세요."), "TxtSubject"},
        {"no picture", 1, "", true, "a@b.kr", QStringLiteral("첨부파일 설정 오류!!!"), ""},
        {"refused domain in capitals", 1, "", false, "MAIL@HANMAIL.NET", {}, ""},
        {"no sender address", 1, "", false, "", QStringLiteral("보내는 사람 메일을 입력하세요."), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        FrmSendMail::g_nRestCnt = c.restCnt;
        FrmSendMail::g_sRecName = QStringLiteral("현장");
        FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
        const QString picture = FrmSendMail::g_sFilePath;
        // Taken away for this case and put back right after the send, so the next case has its
        // picture again.
        if (c.noPicture)
            FrmSendMail::g_sFilePath.clear();
        // Written before the window is built, because the sender address is read from the settings
        // and cannot be typed.
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("EmailSenderAddress"), QString::fromUtf8(c.sender));
        Sender s;
        s.ready();
        // Three blanks and not an empty text, so a field counts as filled only by something other
        // than blanks.
        if (*c.blank)
            s.box(c.blank)->setText(QStringLiteral("   "));
        s.send();
        FrmSendMail::g_sFilePath = picture;
        ASSERT_EQ(1u, testMessages().records().size());
        // An empty message stands for the refused domain. That box is checked by its beginning and
        // its end only, and the address in capitals shows that the domain is compared without
        // regard to case.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(testMessages().lastBox().text.startsWith(
                QStringLiteral("보내는 사람 메일 주소가 다음 메일(hanmail.net)입니다.")));
            EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral("보내는 사람 메일 주소를 변경 후 사용 하세요.")));
        } else {
            EXPECT_EQ(c.message, testMessages().lastBox().text);
        }
        if (*c.focus) {
            EXPECT_EQ(QString::fromLatin1(c.focus), QApplication::focusWidget()->objectName());
        }
        EXPECT_TRUE(s.window.isVisible());
        EXPECT_FALSE(s.window.sending());
        EXPECT_TRUE(page.requests.isEmpty());
        EXPECT_TRUE(logRows().isEmpty());
        EXPECT_EQ(QStringLiteral("5"), balance(QStringLiteral("user")));
    }
}

// The whole path with everything in order: one upload with the right fields, one log row, one
// point less, and the window closed with the preview informed.
TEST_F(EmailTest, ASuccessfulSendLogsAndTakesExactlyOnePoint)
{
    points(QStringLiteral("user"), QStringLiteral("1"));
    // A second user whose balance must stay at 9, which shows that the charge is tied to the
    // sender's ID.
    points(QStringLiteral("other"), QStringLiteral("9"));
    FrmSendMail::g_nRestCnt = 1;
    FrmSendMail::g_sRecName = QStringLiteral("A&B 건설");
    FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
    // These characters have a meaning in web addresses and encoded forms. They must reach the page
    // as they are, so no such encoding may be applied to the multipart fields.
    FrmSendMail::g_sSubject = QStringLiteral("명세서 #1 a=b&c+d");
    Sender s;
    s.ready();
    s.send();
    ASSERT_TRUE(s.waitDone());
    EXPECT_EQ(QStringList(), testMessages().boxTexts());
    ASSERT_EQ(1, page.requests.size());
    const QByteArray& r = page.requests.first();
    EXPECT_TRUE(r.startsWith("POST /manage/sendmailpro3.php "));
    EXPECT_TRUE(r.contains("multipart/form-data"));
    EXPECT_EQ(QStringLiteral("본사 자재과").toUtf8(), MailPage::part(r, "fromname"));
    EXPECT_EQ("noreply@service.example", MailPage::part(r, "frommail"));
    EXPECT_EQ(QStringLiteral("A&B 건설").toUtf8(), MailPage::part(r, "toname"));
    EXPECT_EQ("site@example.kr", MailPage::part(r, "tomail"));
    EXPECT_EQ(QStringLiteral("명세서 #1 a=b&c+d").toUtf8(), MailPage::part(r, "subject"));
    EXPECT_EQ(FrmSendMail::replyNotice().toUtf8(), MailPage::part(r, "memo"));  // an empty body is sent
    QFile picture(FrmSendMail::g_sFilePath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), MailPage::part(r, "upfile"));
    EXPECT_TRUE(r.contains("name=\"upfile\"; filename=\"prtimg.jpg\""));

    const QList<QStringList> rows = logRows();
    ASSERT_EQ(1, rows.size());
    // Date and time differ from run to run, so just their lengths are checked, 10 and 5
    // characters.
    EXPECT_EQ(10, rows[0][0].size());
    EXPECT_EQ(5, rows[0][1].size());
    // What follows date and time: the four numbers with appcnt at -1 for the one mail taken, the
    // name of the user, and the details joined by "//" with the computer name at the end.
    EXPECT_EQ((QStringList{"0", "0", "-1", "0", QStringLiteral("대한건설"),
                           QStringLiteral("본사 자재과//noreply@service.example//A&B 건설//site@example.kr//명세서 #1 a=b&c+d//")
                               + GetMyComputerName()}),
              rows[0].mid(2));
    EXPECT_EQ(QStringLiteral("0"), balance(QStringLiteral("user")));
    EXPECT_EQ(QStringLiteral("9"), balance(QStringLiteral("other")));
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_TRUE(s.preview.EmailSand());
    // The connection to the log database is shared through the class, so a finished send must not
    // leave it open.
    EXPECT_FALSE(FrmSendMail::dbOpened());
}

// In all three cases the mail has gone out before the charge goes wrong. So the preview must count
// it as sent, the log must have its row and the window must close, whatever happened to the point.
TEST_F(EmailTest, AChargeThatFailsAfterTheMailWentOutSaysSoAndTheCountFollowsTheServer)
{
    // The points and the mail log on the server reached through the proxy, where statements can be read.
    cMySQL plainAdmin;
    ASSERT_TRUE(plainAdmin.real_connect(QStringLiteral("127.0.0.1"), QStringLiteral("equip_test"), server.password, QString(),
                                        server.plainPort, QString(), 0, false));
    prepare(plainAdmin);
    // From here on points(), balance() and logRows() speak to this server directly, past the
    // proxy. The pointer is good until this test body ends, and TearDown() does not use it.
    manage = &plainAdmin;
    enum class Meanwhile { AnswerLost, LastPointUsedElsewhere, ServerGone };
    struct Case {
        const char* name;
        Meanwhile meanwhile;  // what happens while the page takes the mail or after
        const char* balance;  // on the server and in the window afterwards
        QString message;      // the last box, "" for none (the floating message only)
        int boxes;            // all boxes shown (the points server's own ones before it)
    };
    // Worked from 5 points. Answer lost: the charge ran, 5 - 1 = 4, and the window has to read the
    // 4 back. Last point used: the balance became 0 meanwhile and must stay 0, not turn into -1.
    // Server gone: the charge never arrives and 5 remains.
    const Case cases[] = {
        {"the charge's answer lost", Meanwhile::AnswerLost, "4",
         QStringLiteral(
             "E-Mail을 전송하였습니다.\r\n\r\n다만 포인트 서버의 응답이 끊어져 이번 전송의 포인트가 차감되었는지 알 수 "
             "없습니다.\r\n서버에서 다시 읽은 잔여건수는 4건입니다."),
         1},
        {"the last point used by another PC", Meanwhile::LastPointUsedElsewhere, "0", {}, 0},
        {"the points server gone", Meanwhile::ServerGone, "5",
         QStringLiteral("E-Mail을 전송하였습니다.\r\n\r\n포인트 서버에 접속하지 못해 이번 전송의 포인트는 차감되지 않았습니다."),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        page.requests.clear();
        // A new proxy for each case, since one proxy drops a single answer in its life. It is
        // built before the sending window and so outlives it.
        AnswerDroppingProxy proxy(server.plainPort, c.meanwhile == Meanwhile::AnswerLost ? "UPDATE cust_cash" : "");
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerPort"), QString::number(proxy.port()));
        points(QStringLiteral("user"), QStringLiteral("5"));
        // Runs when the page has the whole upload and has not yet answered. The balance was in
        // order when the send began and is changed before the charge.
        page.onUpload = [&] {
            if (c.meanwhile == Meanwhile::LastPointUsedElsewhere)
                points(QStringLiteral("user"), QStringLiteral("0"));
            else if (c.meanwhile == Meanwhile::ServerGone)
                proxy.stopListening();
        };
        // The cases share one user, so log rows pile up. The count before the send makes exactly
        // one new row visible.
        const qsizetype logged = logRows().size();
        FrmSendMail::g_nRestCnt = 5;
        FrmSendMail::g_sRecName = QStringLiteral("현장");
        FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
        Sender s;
        s.ready();
        s.send();
        ASSERT_TRUE(s.waitDone());
        // The function refers to this round's case and proxy, so it is removed before they go out
        // of scope.
        page.onUpload = {};
        // Proves that the case really happened: the charge must have come by in the first case,
        // and nothing may be dropped in the others.
        EXPECT_EQ(c.meanwhile == Meanwhile::AnswerLost, proxy.dropped());
        EXPECT_EQ(1, page.requests.size());
        EXPECT_EQ(logged + 1, logRows().size());
        // At most one point went; the window shows what the server holds, and the user reads what happened.
        EXPECT_EQ(QString::fromLatin1(c.balance), balance(QStringLiteral("user")));
        EXPECT_EQ(QString::fromLatin1(c.balance), child<QLabel>(s.window, "LabRestCnt")->text());
        EXPECT_EQ(QString::fromLatin1(c.balance).toDouble(), FrmSendMail::g_nRestCnt);
        const QStringList boxes = testMessages().boxTexts();
        EXPECT_EQ(c.boxes, boxes.size()) << qPrintable(boxes.join(QStringLiteral("\n--\n")));
        if (!c.message.isEmpty() && !boxes.isEmpty()) {
            EXPECT_EQ(c.message, boxes.last());
        }
        EXPECT_TRUE(s.preview.EmailSand());
        EXPECT_FALSE(s.window.isVisible());
    }
}

// Covers answers that mean the mail was refused and those that leave it open. In both kinds
// nothing is logged or charged, and the window keeps the text for another try.
TEST_F(EmailTest, AFailedOrUnknownSendIsSentOnceLogsAndChargesNothingAndKeepsTheMail)
{
    const QString failed = QStringLiteral("E-Mail을 전송하지 못했습니다.");
    const QString unknown = QStringLiteral("E-Mail 전송 결과를 알 수 없습니다.");
    struct Case {
        const char* name;
        QByteArray status;
        bool silent;
        bool dropAfterUpload;
        QString message;  // how the message begins
    };
    const Case cases[] = {
        {"error status", "500 Internal Server Error", false, false, failed},
        {"not found", "404 Not Found", false, false, failed},
        {"200 without the page's answer", "200 OK", false, false, failed},
        // Neither sent nor refused: another status, though with the page's answer.
        {"201", "201 Created", false, false, unknown},
        {"redirect", "302 Found", false, false, unknown},
        // The page took the whole upload and said nothing: it may have sent the mail. The upload is never
        // sent again by itself.
        {"silent page", "200 OK", true, false, unknown},
        {"connection dropped after the upload", "200 OK", false, true, unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        points(QStringLiteral("user"), QStringLiteral("4"));
        page.status = c.status;
        // Each answering case lacks exactly one half of a success. With status 200 the page's text
        // is missing, with another status the text is there. So neither the status nor the text
        // alone may count as sent.
        page.answer = c.status == "200 OK" ? QByteArray("<html>잘못된 주소</html>") : QByteArray("메일 발송 완료");
        page.silent = c.silent;
        page.dropAfterUpload = c.dropAfterUpload;
        page.requests.clear();
        FrmSendMail::g_sRecName = QStringLiteral("현장");
        FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
        Sender s;
        s.ready();
        // Typed into the window so that the check further down can tell whether the text survived
        // the failure.
        s.window.findChild<QPlainTextEdit*>(QStringLiteral("TxtDetail"))->setPlainText(QStringLiteral("본문"));
        s.send();
        // Holds right after the key press, because no answer can be taken in before the event loop
        // runs again. While it holds the close button is locked.
        EXPECT_TRUE(s.window.sending());
        EXPECT_FALSE(child<QPushButton>(s.window, "BtnClose")->isEnabled());
        ASSERT_TRUE(s.waitDone());
        // Also looked at after the time-out and the dropped connection, where a repeated upload
        // could deliver the mail twice.
        EXPECT_EQ(1, page.requests.size());
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_TRUE(testMessages().lastBox().text.startsWith(c.message)) << qPrintable(testMessages().lastBox().text);
        EXPECT_TRUE(testMessages().lastBox().text.contains(QStringLiteral("잔여건수는 차감되지 않았습니다.")));
        EXPECT_TRUE(logRows().isEmpty());
        EXPECT_EQ(QStringLiteral("4"), balance(QStringLiteral("user")));
        EXPECT_TRUE(s.window.isVisible());
        EXPECT_EQ(QStringLiteral("본문"), s.window.findChild<QPlainTextEdit*>(QStringLiteral("TxtDetail"))->toPlainText());
        EXPECT_TRUE(child<QPushButton>(s.window, "BtnSend")->isEnabled());
        EXPECT_FALSE(s.preview.EmailSand());
    }
}

// The window starts with 5 from the login while the server already says 0. Sending must ask the
// server again, refuse before the upload and correct the count on display.
TEST_F(EmailTest, ABalanceUsedUpSinceTheLoginRefuses)
{
    points(QStringLiteral("user"), QStringLiteral("0"));
    FrmSendMail::g_nRestCnt = 5;
    FrmSendMail::g_sRecName = QStringLiteral("현장");
    FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
    Sender s;
    s.ready();
    s.send();
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("잔여건수가 남아있지 않아서")));
    EXPECT_EQ(QStringLiteral("0"), child<QLabel>(s.window, "LabRestCnt")->text());
    EXPECT_TRUE(page.requests.isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
}

// Uses the upload class without a window, to check how it reads the bytes of an answer: a complete
// 200 answer with the text is sent, a complete one without it is not, and an incomplete or
// unreadable one is unknown.
TEST_F(EmailTest, APageAnswerCountsAsSentOnlyWithStatus200AndThePagesText)
{
    // Framings of one answer: a length, chunks that split the text, or the end of the connection.
    const QByteArray text = QStringLiteral("메일 발송 완료").toUtf8();
    struct Case {
        const char* name;
        QByteArray raw;
        MailUpload::Outcome outcome;
    };
    // The text is 20 bytes in UTF-8: six syllables of three bytes and two blanks. The chunks hold
    // 4 and 16 bytes, the second size written as hexadecimal 10, so the cut falls inside the
    // second syllable and the text is found only after joining the bytes. In the last case "c"
    // announces 12 bytes and all 12 arrive, but the closing chunk of size 0 is missing.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(text.size() + 6) + "\r\n\r\n<b>" + text + "</b>",
         MailUpload::Outcome::Sent},
        {"chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n" + text.left(4) + "\r\n"
             + QByteArray::number(text.size() - 4, 16) + "\r\n" + text.mid(4) + "\r\n0\r\n\r\n",
         MailUpload::Outcome::Sent},
        {"chunks without the text", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nERROR\r\n0\r\n\r\n",
         MailUpload::Outcome::NotSent},
        {"until the end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + text, MailUpload::Outcome::Sent},
        {"after an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + text,
         MailUpload::Outcome::Sent},
        {"until the end without the text", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nERROR", MailUpload::Outcome::NotSent},
        {"no status line", "<html>" + text + "</html>", MailUpload::Outcome::Unknown},
        // Cut off before the end its framing announced: the text may have been in the part that never came.
        {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n<html><body>", MailUpload::Outcome::Unknown},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc\r\n<html><body>\r\n",
         MailUpload::Outcome::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.raw = c.raw;
        page.requests.clear();
        MailUpload upload;
        // Empty until the signal comes, so the wait below can tell no result yet from each of the
        // possible results.
        std::optional<MailUpload::Outcome> outcome;
        QObject::connect(&upload, &MailUpload::finished, [&](MailUpload::Outcome o) { outcome = o; });
        ASSERT_TRUE(upload.start(QUrl(page.address() + QStringLiteral("/manage/sendmailpro3.php")), MailFields{},
                                 QStringLiteral("upfile"), FrmSendMail::g_sFilePath, QStringLiteral("메일 발송 완료")));
        ASSERT_TRUE(Readiness::until([&] { return outcome.has_value(); }));
        EXPECT_EQ(c.outcome, *outcome);
        EXPECT_EQ(1, page.requests.size());
    }
}

// Wrong settings of the mail page must be noticed from both entrances, the sending window and the
// preview, with one box that names the fault and no traffic to any server.
TEST_F(EmailTest, APageThatIsNotHttpsOrAHeaderWithAControlCharacterIsRefusedBeforeAnythingIsContacted)
{
    points(QStringLiteral("user"), QStringLiteral("3"));
    // A plain web server that counts who knocks; the management server cannot be reached, so any
    // attempt to log or to read the balance would show its own messages.
    QTcpServer plain;
    // Counts connections, not requests: even opening one to the plain server would be a contact.
    int knocks = 0;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            ++knocks;
            socket->abort();
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.2"));
    const QString plainAddress = QStringLiteral("http://127.0.0.1:%1").arg(plain.serverPort());
    const QString notHttps =
        QStringLiteral("메일 페이지 주소가 https:// 로 시작하지 않습니다. (%1)\r\n"
                       "메일은 암호화된 연결(https://)로만 보냅니다.\r\n관리자에게 서비스 설정을 요청하세요.")
            .arg(plainAddress);
    const QString badField = QStringLiteral("메일 페이지의 첨부파일 필드 이름에 줄바꿈 같은 제어 문자나 따옴표, 역슬래시가 들어 "
                                            "있습니다.\r\n관리자에게 서비스 설정을 요청하세요.");
    struct Case {
        const char* name;
        QString server;
        QString field;
        QString message;
    };
    // The field name becomes part of a header line, as in name="upfile". A line break would begin
    // a header line of its own, and a quote would end the name early, so both must be turned down,
    // also when the break is the last character.
    const Case cases[] = {
        {"http", plainAddress, QStringLiteral("upfile"), notHttps},
        {"line break in the field", page.address(), QStringLiteral("upfile\r\nX-Extra: 1"), badField},
        {"line feed at the end of the field", page.address(), QStringLiteral("upfile\n"), badField},
        {"tab in the field", page.address(), QStringLiteral("up\tfile"), badField},
        {"quote in the field", page.address(), QStringLiteral("up\"file"), badField},
        {"line break in the address", page.address() + QStringLiteral("/x\r\nX-Extra: 1"), QStringLiteral("upfile"),
         QStringLiteral("메일 페이지 주소에 줄바꿈 같은 제어 문자가 들어 있습니다.\r\n관리자에게 서비스 설정을 요청하세요.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), c.server);
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("EmailPictureField"), c.field);

        // From the sending window.
        testMessages().clear();
        FrmSendMail::g_sRecName = QStringLiteral("현장");
        FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
        {
            // The block destroys the sending window before the preview's entry is tried, so the
            // second half starts without it.
            Sender s;
            s.ready();
            s.send();
            EXPECT_EQ(QStringList{c.message}, testMessages().boxTexts());
            EXPECT_FALSE(s.window.sending());
            EXPECT_TRUE(s.window.isVisible());
            EXPECT_FALSE(FrmSendMail::dbOpened());
        }

        // From the preview's mail button: said before the login, which does not open.
        testMessages().clear();
        const bool loginShown = pressMailButton();
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(QStringList{c.message}, testMessages().boxTexts());

        // The plain server lives on this thread and reports a connection only when the event loop
        // runs. Without this short wait a knock could go unseen and the count of 0 would prove
        // nothing.
        QTest::qWait(20);
        EXPECT_EQ(0, knocks);
        EXPECT_TRUE(page.requests.isEmpty());
        EXPECT_TRUE(logRows().isEmpty());
        EXPECT_EQ(QStringLiteral("3"), balance(QStringLiteral("user")));
    }
}

// Closing in the middle of an upload has to end the send, the timers and the database connection
// at once, and nothing may follow later when the time-out would have struck.
TEST_F(EmailTest, ClosingWhileSendingStopsEverythingAndChargesNothing)
{
    points(QStringLiteral("user"), QStringLiteral("2"));
    page.silent = true;
    FrmSendMail::g_sRecName = QStringLiteral("현장");
    FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
    Sender s;
    s.ready();
    s.send();
    // Waits until the page holds the whole mail. Closed before that point, the situation would be
    // another one than the message below describes.
    ASSERT_TRUE(Readiness::until([&] { return !page.requests.isEmpty(); }));
    EXPECT_TRUE(FrmSendMail::dbOpened());
    EXPECT_TRUE(child<QWidget>(s.window, "SSPnlTop4")->isVisible());
    // close() asks the window itself to close, which the locked close button does not prevent.
    s.window.close();  // the close box
    EXPECT_FALSE(s.window.sending());
    EXPECT_FALSE(FrmSendMail::dbOpened());
    for (const char* name : {"Timer3", "Timer4", "Timer5"})
        EXPECT_FALSE(s.window.findChild<QTimer*>(QString::fromLatin1(name))->isActive()) << name;
    // The page has the mail and may send it: the user is told so, lest the mail be sent again unknowingly.
    EXPECT_EQ(QStringList{QStringLiteral(
                  "E-Mail 전송 결과를 알 수 없습니다.\r\n메일 서버가 메일을 받은 뒤 전송 창이 닫혔습니다.\r\n\r\n"
                  "잔여건수는 차감되지 않았습니다. 받는 사람에게 메일이 도착했는지 확인한 후에 다시 전송하여 "
                  "주십시오.")},
              testMessages().boxTexts());
    testMessages().clear();
    // 1500 + 1200 = 2700 ms, well past the moment at which the upload would have given up. A late
    // result would show itself as a box, a log row or a missing point.
    QTest::qWait(MailUpload::timeoutMs() + 1200);  // past the time-out: nothing comes back
    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(QStringLiteral("2"), balance(QStringLiteral("user")));
}

// The log database is opened before the upload, so when it cannot be reached the mail must not
// leave and the typed text must stay.
TEST_F(EmailTest, TheLogDatabaseUnreachableAtBothAddressesKeepsTheMail)
{
    points(QStringLiteral("user"), QStringLiteral("2"));
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ManageServerDefault"), QStringLiteral("127.0.0.2"));
    FrmSendMail::g_sRecName = QStringLiteral("현장");
    FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
    Sender s;
    s.ready();
    s.window.findChild<QPlainTextEdit*>(QStringLiteral("TxtDetail"))->setPlainText(QStringLiteral("본문"));
    s.send();
    // The web server publishes no address.
    EXPECT_EQ(QStringList{QStringLiteral("인증서버가 점검중입니다. 잠시후 다시 접속바랍니다.\r\nIP: / 127.0.0.2")},
              testMessages().boxTexts());
    EXPECT_TRUE(s.window.isVisible());
    EXPECT_EQ(QStringLiteral("본문"), s.window.findChild<QPlainTextEdit*>(QStringLiteral("TxtDetail"))->toPlainText());
    EXPECT_TRUE(page.requests.isEmpty());
    EXPECT_EQ(QStringLiteral("2"), balance(QStringLiteral("user")));
}

// The web-account and the management server accept the connection and then never answer, or drip their
// greeting a byte at a time, each byte well within the client library's own time-out of a read.
TEST_F(EmailTest, ASilentOrDrippingManagementServerHoldsEachClickNoLongerThanOneBudget)
{
    if (!TestCertificates::instance().ok)
        GTEST_SKIP() << "openssl could not make the test certificates";
    // The published address is another one, as slow: asked for only while time is left.
    PublishedFile published;
    // If this address were asked for and tried as well, it would lead to the same slow port and
    // cost a second wait.
    published.body = "localhost";
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL"), published.address());
    modMyServerInfo::setExtraCertificateAuthorities({TestCertificates::instance().ca});
    // One second for a whole click in place of ten. The limits below are measured against it.
    WaitBudget::setActionMilliseconds(1000);
    // Puts both shared values back however the test ends, also when an assertion returns early.
    // The pointer is there only because a unique_ptr runs its deleter for a non-null one. The
    // deleter does not use it.
    const std::unique_ptr<void, void (*)(void*)> restore(&published, [](void*) {
        WaitBudget::setActionMilliseconds(10000);
        modMyServerInfo::setExtraCertificateAuthorities({});
    });
    for (const bool dripping : {false, true}) {
        SCOPED_TRACE(dripping ? "dripping" : "silent");
        // Listens, so the client's connection is accepted by the system, but nothing ever reads
        // from it or writes to it.
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        MySqlDripper dripper(MySqlDripper::Drip::Greeting, 250);
        const quint16 port = dripping ? dripper.port() : silent.serverPort();
        // Both ports are turned to the slow server: the login asks the account database, the
        // sending window the log database.
        for (const char* key : {"ManageServerPort", "EmailWebDBPort"})
            SaveSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), QString::number(port));
        QElapsedTimer clock;

        // Logging in.
        {
            FrmEmailLogin login;
            login.show();
            child<QLineEdit>(login, "txtUserID")->setText(id(QStringLiteral("someone")));
            child<QLineEdit>(login, "txtPassword")->setText(QStringLiteral("pw"));
            testMessages().clear();
            clock.start();
            child<QPushButton>(login, "cmdOK")->click();
            // The limit lies above one budget of 1000 ms and below two. A click that gave each of
            // its waits a full second would take 2000 ms or more and fail here.
            EXPECT_LT(clock.elapsed(), 1800);
            const QStringList boxes = testMessages().boxTexts();
            ASSERT_EQ(2, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
            // 2013 is the MySQL client's code for a connection lost while waiting. The login
            // reports it first and then treats the pair as not confirmed.
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Error 2013 "))) << boxes[0].toStdString();
            EXPECT_EQ(QStringLiteral("ID 또는 비밀번호가 맞지 않습니다.\r\n확인후 다시 시도하여 주시기 바랍니다."), boxes[1]);
            login.reject();
        }
        // Sending: the log database at the stored address used up the time; nothing more was tried.
        FrmSendMail::g_sRecName = QStringLiteral("현장");
        FrmSendMail::g_sRecMail = QStringLiteral("site@example.kr");
        Sender s;
        s.ready();
        testMessages().clear();
        clock.start();
        s.send();
        EXPECT_LT(clock.elapsed(), 1800) << "each wait took a whole time of its own";
        // The stored address has used up the time, so the published one must not even be looked
        // up.
        EXPECT_EQ(0, published.requests);
        EXPECT_EQ(QStringList{QStringLiteral("인증서버가 점검중입니다. 잠시후 다시 접속바랍니다.\r\nIP: / 127.0.0.1")},
                  testMessages().boxTexts());
        EXPECT_TRUE(page.requests.isEmpty());
    }
}

// ---------------------------------------------------------------- the preview's mail button

TEST_F(EmailTest, WithoutItsSettingsTheServiceSaysSoAndOpensNothing)
{
    // The page's answer too: without it a sent mail cannot be told from a refused one.
    for (const char* key : {"EmailSenderAddress", "EmailPageAnswer"}) {
        // One key is missing at a time, so each of them must be enough on its own to keep the
        // service closed.
        SCOPED_TRACE(key);
        testMessages().clear();
        const QString kept = GetSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key));
        DeleteSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key));
        const bool loginShown = pressMailButton();
        // Put back before the checks, so the next round again lacks just its own key.
        SaveSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), kept);
        EXPECT_FALSE(loginShown);
        EXPECT_EQ(QStringList{QStringLiteral("e메일 발송 서비스가 설정되지 않았습니다.\r\n관리자에게 서비스 설정을 요청하세요.")},
                  testMessages().boxTexts());
    }
}

// Goes the way of a user from the preview through the login into the sending window, twice with
// the same service and preview: first without a point, then with one.
TEST_F(EmailTest, LoginThenSendByKeys)
{
    member(QStringLiteral("user"), QStringLiteral("secret"), QStringLiteral("대한건설"), QVariant());
    points(QStringLiteral("user"), QStringLiteral("0"));
    EmailPageMail service;
    FrmPrintPreview preview;
    service.setMailValues(QStringLiteral("본사"), QString(), QStringLiteral("현장"), QStringLiteral("site@example.kr"),
                          QStringLiteral("명세"));
    service.setFilePath(FrmSendMail::g_sFilePath);

    // A balance of 0 still opens the sender, which refuses; Esc closes it.
    QString shownBalance;
    // Armed before showLogin(), which blocks until the windows are done. Everything the user does
    // has to be laid out in these nested steps beforehand.
    onNextModal("FrmEmailLogin", [&](QWidget* login) {
        TypeText(login->findChild<QLineEdit*>(QStringLiteral("txtUserID")), id(QStringLiteral("user")));
        QTest::keyClick(login->findChild<QLineEdit*>(QStringLiteral("txtUserID")), Qt::Key_Tab);
        TypeText(QApplication::focusWidget(), QStringLiteral("secret"));
        // The watch for the second window is set up before Return is pressed, because the sending
        // window opens as a result of that key and then holds up its caller.
        onNextModal("FrmSendMail", [&](QWidget* sender) {
            shownBalance = sender->findChild<QLabel*>(QStringLiteral("LabRestCnt"))->text();
            auto* send = sender->findChild<QPushButton*>(QStringLiteral("BtnSend"));
            // Does not wait for the two seconds of the lock. The press that follows meets the
            // balance of 0 and brings the refusal, and Escape then closes the window.
            send->setEnabled(true);
            Sender::pressByKey(send);
            QTest::keyClick(sender, Qt::Key_Escape);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    service.showLogin(preview);
    EXPECT_EQ(QStringLiteral("0"), shownBalance);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts()[0].startsWith(QStringLiteral("잔여건수가 남아있지 않아서")));
    EXPECT_TRUE(page.requests.isEmpty());
    EXPECT_FALSE(preview.EmailSand());

    // With a point the same way sends the page.
    points(QStringLiteral("user"), QStringLiteral("1"));
    testMessages().clear();
    service.setFilePath(pictureDir.filePath(QStringLiteral("prtimg.jpg")));
    onNextModal("FrmEmailLogin", [&](QWidget* login) {
        auto* user = login->findChild<QLineEdit*>(QStringLiteral("txtUserID"));
        // ClickFocus takes the box out of the Tab order while a click still reaches it. The cursor
        // is therefore in the password box from the start, and the password can be typed without a
        // Tab.
        EXPECT_EQ(Qt::ClickFocus, user->focusPolicy());  // remembered from the first login
        TypeText(QApplication::focusWidget(), QStringLiteral("secret"));
        onNextModal("FrmSendMail", [&](QWidget* sender) {
            auto* send = sender->findChild<QPushButton*>(QStringLiteral("BtnSend"));
            send->setEnabled(true);
            Sender::pressByKey(send);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Comes back after the sending window has closed itself on success, so the upload, the charge
    // and the log row can be checked at once without waiting.
    service.showLogin(preview);
    EXPECT_EQ(1, page.requests.size());
    EXPECT_EQ(QStringLiteral("0"), balance(QStringLiteral("user")));
    EXPECT_EQ(1, logRows().size());
    EXPECT_TRUE(preview.EmailSand());
}

}  // namespace
