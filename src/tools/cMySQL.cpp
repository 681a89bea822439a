// cMySQL: the connection -- its record made and closed, the TLS and authentication asked of the server,
// the connect and the server thread ids it records.
#include "tools/cMySQL.h"

#include <QFileInfo>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQLShared.h"

using namespace cMySQLShared;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCannotConnect = QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.");
const QString kNoAnswerInTime = QStringLiteral("서버가 제한 시간 안에 응답하지 않았습니다.");

// The stack of the library's non-blocking calls, which run the TLS handshake and the authentication
// plugins on it.
constexpr size_t kCallStackBytes = 512 * 1024;

// No packet of the server's is taken in beyond this size: the program's statements read one row of a
// few short values (the rows and values of an answer are bounded with its reading).
constexpr unsigned long kMostPacketBytes = 1 << 20;

// Authentication that answers the server's challenge with a hash: the password itself never travels.
const char* const kHashingPlugins = "mysql_native_password,client_ed25519";
// These hand the password itself to the server (inside TLS, or encrypted to a key the server sends):
// allowed only towards a server whose certificate was verified. The clear-text plugins
// (mysql_clear_password, dialog) are never allowed.
const char* const kProvenPeerPlugins = "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password";

QByteArray passwordToAnsi(const QString& password)
{
    try {
        return toAnsi(password);
    } catch (const UnwritableText&) {
        throw UnwritableText::inPassword();
    }
}

QString settingText(const char* key)
{
    return GetSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key)).trimmed();
}

// A setting that switches something on or off, by the usual words (any case); nullopt for any other
// text.
std::optional<bool> switchSetting(const char* key)
{
    const QString value = settingText(key).toLower();
    for (const char* word : {"1", "true", "yes", "on", "y"}) {
        if (value == QLatin1String(word))
            return true;
    }
    for (const char* word : {"", "0", "false", "no", "off", "n"}) {
        if (value == QLatin1String(word))
            return false;
    }
    return std::nullopt;
}

}  // namespace

cMySQL::cMySQL()
{
    init();
}

cMySQL::~cMySQL()
{
    closeConnection();
}

void cMySQL::init()
{
    m_record = mysql_init(nullptr);
    if (!m_record)
        throw MySqlError(512, QStringLiteral("cMysql::Initialize"), QStringLiteral("Cannot Initialize a mysql record::Fatal"));
    // The program's text goes as code-page bytes, which the server keeps and gives back unchanged.
    mysql_options(m_record, MYSQL_SET_CHARSET_NAME, "latin1");
    // The calls that wait on the server run through the non-blocking interface, so that the program
    // decides how long they wait (runWithin).
    const size_t stack = kCallStackBytes;
    if (mysql_options(m_record, MYSQL_OPT_NONBLOCK, &stack) != 0)
        throw MySqlError(512, QStringLiteral("cMysql::Initialize"), QStringLiteral("Cannot Initialize a mysql record::Fatal"));
    // No packet of the server's is taken in beyond this size.
    const unsigned long packet = kMostPacketBytes;
    mysql_options(m_record, MYSQL_OPT_MAX_ALLOWED_PACKET, &packet);
    m_used = false;
    m_returnedRows.reset();
}

bool cMySQL::tlsRequired()
{
    return switchSetting("MySQLRequireTLS").value_or(true);
}

void cMySQL::applyPeerPolicy()
{
    // A word the setting does not know may have been meant to require TLS: nothing is contacted.
    if (!switchSetting("MySQLRequireTLS"))
        throw AppError(
            CR_SSL_CONNECTION_ERROR,
            QStringLiteral("설정 \"Config\"의 \"MySQLRequireTLS\" 값(%1)을 알 수 없습니다.").arg(settingText("MySQLRequireTLS"))
                + kCrLf
                + QStringLiteral(
                    "TLS를 요구하려면 1, true, yes, on 중 하나를, 요구하지 않으려면 0, false, no, off 중 하나를 입력하세요.")
                + kCrLf + kCrLf + kCannotConnect,
            AppError::Words::Own);
    // TLS whenever the server offers it. Where it is required, or a certificate authority is named, the
    // server must prove itself before anything of the account is sent: TLS is set up first, and its
    // certificate chain (the named authority's, else the system's) and host name are checked.
    const QString caFile = settingText("MySQLCAFile");
    // A named authority this PC cannot read is the setting's fault, not the server's.
    if (!caFile.isEmpty() && !(QFileInfo(caFile).isFile() && QFileInfo(caFile).isReadable()))
        throw AppError(CR_SSL_CONNECTION_ERROR,
                       QStringLiteral("인증기관 파일(Config / MySQLCAFile)을 읽을 수 없습니다.") + kCrLf
                           + QStringLiteral("파일) ") + caFile + kCrLf + kCrLf + kCannotConnect,
                       AppError::Words::Own);
    const QByteArray ca = caFile.toLocal8Bit();
    const bool verified = tlsRequired() || !ca.isEmpty();
    mysql_ssl_set(m_record, nullptr, nullptr, orNull(ca), nullptr, nullptr);
    const my_bool on = 1;
    if (verified
        && (mysql_options(m_record, MYSQL_OPT_SSL_ENFORCE, &on) != 0
            || mysql_options(m_record, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) != 0))
        throw AppError(CR_SSL_CONNECTION_ERROR,
                       QStringLiteral("TLS cannot be required with this client library.") + kCrLf + kCrLf + kCannotConnect);
    m_allowedAuth = verified ? kProvenPeerPlugins : kHashingPlugins;
    if (mysql_options(m_record, MARIADB_OPT_RESTRICTED_AUTH, m_allowedAuth) != 0)
        throw AppError(CR_PLUGIN_NOT_ALLOWED, QStringLiteral("The client library cannot restrict the authentication methods.")
                                                  + kCrLf + kCrLf + kCannotConnect);
    // Over the network always, "localhost" included: the service accounts never log in through the local
    // server's socket. Only a socket the caller names is used as one.
    const unsigned int protocol = unix_socket.isEmpty() ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
    mysql_options(m_record, MYSQL_OPT_PROTOCOL, &protocol);
}

void cMySQL::resetRecord()
{
    closeConnection();
    init();
}

void cMySQL::closeConnection()
{
    if (m_result) {
        mysql_free_result(m_result);
        m_result = nullptr;
    }
    if (m_record) {
        // Saying goodbye waits for nothing: a server that takes no more is left as it is.
        runWithin(
            m_record, nullptr, [this] { return mysql_close_start(m_record); },
            [this](int occurred) { return mysql_close_cont(m_record, occurred); });
        m_record = nullptr;
    }
    m_connected = false;
}

bool cMySQL::real_connect(const QString& host_, const QString& user_, const QString& passwd, const QString& dB_, qint32 port_,
                          const QString& unix_socket_, qint32 clientflag, bool NoErrMsg)
{
    if (!host_.isEmpty())
        host = host_;
    if (!user_.isEmpty())
        user = user_;
    if (!passwd.isEmpty())
        password = passwd;
    if (!dB_.isEmpty())
        dB = dB_;
    if (!unix_socket_.isEmpty())
        unix_socket = unix_socket_;
    if (port_ != 3306)
        port = port_;
    if (clientflag != 0)
        ClientFlags = clientflag;
    m_NoErrMsg = NoErrMsg;
    try {
        // A fresh connection record per attempt: nothing of an earlier attempt carries over.
        if (!m_record || m_used)
            resetRecord();
        m_used = true;
        m_connectErrNo = 0;
        m_connectError.clear();
        applyPeerPolicy();
        const QByteArray h = toAnsi(host), u = toAnsi(user), p = passwordToAnsi(password), d = toAnsi(dB),
                         s = toAnsi(unix_socket);
        bool connected = false;
        bool late = false;
        {
            // The connection waits no longer than the action has left, however slowly the server
            // answers; its statements wait on what is left after it.
            WaitBudget::Wait wait;
            throwIfEnded(wait);
            // The library's own time-outs serve only the calls made outside an action's waits.
            const unsigned int timeout = wait.seconds();
            mysql_options(m_record, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
            mysql_options(m_record, MYSQL_OPT_READ_TIMEOUT, &timeout);
            mysql_options(m_record, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
            MYSQL* made = nullptr;
            const Waited waited = runWithin(
                m_record, &wait,
                [&] {
                    return mysql_real_connect_start(&made, m_record, orNull(h), orNull(u), orNull(p), orNull(d), unsigned(port_),
                                                    orNull(s), (unsigned long)ClientFlags);
                },
                [&](int occurred) { return mysql_real_connect_cont(&made, m_record, occurred); });
            if (waited == Waited::Cancelled)
                throw Cancelled();
            late = waited == Waited::Late;
            connected = made != nullptr && !late;
        }
        if (late) {
            m_connectError = kNoAnswerInTime;
            throw AppError(CR_SERVER_LOST, kNoAnswerInTime + kCrLf + kCrLf + kCannotConnect);
        }
        // The library refuses a server without TLS before the login; should one still get through, its
        // connection is not kept.
        if (connected && tlsRequired() && !encrypted())
            throw AppError(CR_SSL_CONNECTION_ERROR,
                           QStringLiteral("TLS is required, but the server does not offer it.") + kCrLf + kCrLf + kCannotConnect);
        if (!connected) {
            long number = long(mysql_errno(m_record));
            // A server that cannot be reached over the network: the client library of the platform
            // reports it as 2003, this one as 2002 ("can't connect") for every transport.
            if (number == CR_CONNECTION_ERROR && unix_socket.isEmpty())
                number = CR_CONN_HOST_ERROR;
            QString message = kCannotConnect;
            if (number == CR_CONN_HOST_ERROR)
                message += kCrLf + kCrLf + QStringLiteral("인터넷이 연결되어 있는지 확인 해 주세요.") + kCrLf + kCrLf
                           + QStringLiteral(
                               "인터넷이 연결되어 있다면 방화벽이나 각종 스파이웨어 차단 프로그램이 가동중인지 확인해 주세요.")
                           + kCrLf + QStringLiteral("관련 프로그램이 데이터베이스 접속을 방해하는 경우 일 수도 있습니다.");
            else if (number == CR_SSL_CONNECTION_ERROR || number == CR_PLUGIN_NOT_ALLOWED)
                message += kCrLf + QStringLiteral("서버가 자신을 증명하지 못하여 계정을 보내지 않았습니다.");
            // The library's text of a refused method may name another method than the server asked for,
            // after bytes of a buffer it no longer holds: said in the program's own words.
            m_connectError = number == CR_PLUGIN_NOT_ALLOWED
                                 ? QStringLiteral("서버가 허용되지 않은 인증 방식을 요구했습니다. (허용하는 방식: %1)")
                                       .arg(QString::fromLatin1(m_allowedAuth).replace(QLatin1Char(','), QStringLiteral(", ")))
                                 : QString::fromLocal8Bit(mysql_error(m_record));
            throw AppError(number, m_connectError + kCrLf + kCrLf + message);
        }
        m_connected = true;
        recordThreadIds(user_);
        return true;
    } catch (const AppError& error) {
        // Not connected: nothing of a half-made connection stays open.
        try {
            resetRecord();
        } catch (const AppError&) {
        }
        m_connectErrNo = qint32(error.number());
        if (m_connectError.isEmpty())
            m_connectError = error.description();
        if (!m_NoErrMsg && !dynamic_cast<const Cancelled*>(&error))
            MsgPlain(boxText(error, QStringLiteral("Error ") + QString::number(error.number()) + QLatin1Char(' ')
                                        + error.description()));
        return false;
    }
}

void cMySQL::recordThreadIds(const QString& userKey)
{
    const QString file = ProgramFolder::filePath(QStringLiteral("config.ini"));
    const QString last = PrivateProfile::GetPrivateProfileString(QStringLiteral("LPID"), userKey, QString(), file).left(99);
    if (!PrivateProfile::WritePrivateProfileString(QStringLiteral("LPID2"), userKey, last, file)
        || !PrivateProfile::WritePrivateProfileString(QStringLiteral("LPID"), userKey, QString::number(mysql_thread_id(m_record)),
                                                      file))
        throw AppError(75, QStringLiteral("config.ini cannot be written."));
}

bool cMySQL::reconnect()
{
    // The same server again: its stored port, which a connect on the standard port leaves at 0.
    return real_connect(host, user, password, dB, port != 0 ? port : 3306, QString(), 0, m_NoErrMsg);
}
