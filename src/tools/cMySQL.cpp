#include "tools/cMySQL.h"

#include <mysql.h>
#include <errmsg.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/tcp.h>
#include <netinet/in.h>
#endif

#include "core/AppState.h"
#include "core/Cp949.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "tools/WaitBudget.h"
#include "tools/repo/OnlineStatements.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCannotConnect = QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.");
const QString kNoAnswerInTime = QStringLiteral("서버가 제한 시간 안에 응답하지 않았습니다.");

// The stack of the library's non-blocking calls, which run the TLS handshake and the authentication
// plugins on it.
constexpr size_t kCallStackBytes = 512 * 1024;

// The most a server's answer may hold: rows of a result, bytes of its values, bytes of one packet. The
// program's statements read one row of a few short values; a server that sends more is not believed,
// and what it sends beyond is never stored.
constexpr qint64 kMostRows = 1000;
constexpr qint64 kMostResultBytes = 1 << 20;
constexpr unsigned long kMostPacketBytes = 1 << 20;
// The most bytes the connection may receive for one statement's answer, all its packets together (its
// column descriptions too, which the library reads in one go).
constexpr qint64 kMostAnswerBytes = qint64(4) << 20;
constexpr qint64 kGuardGraceMs = 200;

// Authentication that answers the server's challenge with a hash: the password itself never travels.
const char* const kHashingPlugins = "mysql_native_password,client_ed25519";
// These hand the password itself to the server (inside TLS, or encrypted to a key the server sends):
// allowed only towards a server whose certificate was verified. The clear-text plugins
// (mysql_clear_password, dialog) are never allowed.
const char* const kProvenPeerPlugins = "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password";

// A text the code page cannot carry to the server: said in words, naming the character -- never one of
// the account's password, which the user neither typed nor may see.
class UnwritableText : public AppError {
public:
    explicit UnwritableText(const QString& character)
        : AppError(0, QStringLiteral("서버로 보낼 수 없는 글자(%1)가 들어 있습니다.").arg(character) + QStringLiteral("\r\n")
                          + QStringLiteral("이 글자를 빼고 다시 입력해 주십시오."))
    {
    }
    static UnwritableText inPassword()
    {
        return UnwritableText(QStringLiteral("서버 계정의 암호에 서버로 보낼 수 없는 글자가 들어 있습니다.")
                                  + QStringLiteral("\r\n") + QStringLiteral("관리자에게 서버 계정 설정을 요청하세요."),
                              0);
    }

private:
    UnwritableText(const QString& text, int) : AppError(0, text) {}
};

// The user action's time for waiting on the servers is used up: the step is not started.
class OutOfTime : public AppError {
public:
    OutOfTime()
        : AppError(CR_SERVER_LOST, QStringLiteral("서버의 응답을 기다릴 시간이 다 되었습니다.") + QStringLiteral("\r\n")
                                       + QStringLiteral("잠시후 다시 시도하여 주십시오."))
    {
    }
};

// The user stopped the action's waits: the step ends without a box of its own.
class Cancelled : public AppError {
public:
    Cancelled() : AppError(CR_SERVER_LOST, QStringLiteral("서버의 응답을 기다리지 않고 취소하였습니다.")) {}
};

// The server sent more than any answer of the program's statements holds.
class TooLarge : public AppError {
public:
    TooLarge()
        : AppError(CR_NET_PACKET_TOO_LARGE, QStringLiteral("서버의 응답이 너무 커서 받지 않았습니다.") + QStringLiteral("\r\n")
                                                + QStringLiteral("잠시후 다시 시도하여 주십시오."))
    {
    }
};

QString firstUnwritable(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, width);
        if (!Cp949::encode(character))
            return character;
        i += width;
    }
    return text;
}

QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    const std::optional<QByteArray> bytes = Cp949::encode(text);
    if (!bytes)
        throw UnwritableText(firstUnwritable(text));
    return *bytes;
}

QByteArray passwordToAnsi(const QString& password)
{
    try {
        return toAnsi(password);
    } catch (const UnwritableText&) {
        throw UnwritableText::inPassword();
    }
}

// A C string for an optional library argument: null for an empty text.
const char* orNull(const QByteArray& bytes)
{
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

bool isLostConnection(unsigned int number)
{
    // Over TLS a connection the server dropped reads as a TLS error; 1927: the server killed it.
    return number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST || number == CR_SSL_CONNECTION_ERROR || number == 1927;
}

// The connection is not there (never made, or dropped): what a step on it fails with.
MySqlError goneAway()
{
    return MySqlError(CR_SERVER_GONE_ERROR, QStringLiteral("cMysql::query"), QStringLiteral("MySQL server has gone away"));
}

// Throws when a wait may not start: the action cancelled, or no time left.
void throwIfEnded(const WaitBudget::Wait& wait)
{
    if (wait.cancelled())
        throw Cancelled();
    if (wait.exhausted())
        throw OutOfTime();
}

// A statement that only reads: run again after a lost connection without harm.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(?:\\(\\s*)*([A-Za-z]+)"));
    const QString word = first.match(sql).captured(1).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("SHOW") || word == QLatin1String("DESCRIBE")
           || word == QLatin1String("DESC") || word == QLatin1String("EXPLAIN");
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

// The bytes the connection has received so far; -1 where the system does not say.
qint64 receivedBytes(my_socket socket)
{
#ifdef Q_OS_LINUX
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && size >= offsetof(tcp_info, tcpi_bytes_received) + 8)
        return qint64(info.tcpi_bytes_received);
#else
    Q_UNUSED(socket);
#endif
    return -1;
}

// Keeps one statement's answer within its time and size while the library reads it, also where the
// library never has to wait and so never comes back to the program's own looks at the time: a server
// that sends its answer without a pause. A thread of its own looks every few milliseconds at the time
// and at the bytes the connection has received, and cuts the connection at the first bound passed, so
// that the library's read fails at once.
class AnswerGuard {
public:
    enum class Cut { None, Late, TooLarge };

    AnswerGuard(my_socket socket, qint64 milliseconds) : m_socket(socket), m_start(receivedBytes(socket))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax<qint64>(0, milliseconds));
        m_thread = std::thread([this, deadline] { watch(deadline); });
    }
    ~AnswerGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;

    Cut cut() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_cut;
    }

private:
    void watch(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            const auto next = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
            if (m_wake.wait_until(lock, next, [this] { return m_done; }))
                return;
            const qint64 received = receivedBytes(m_socket);
            if (std::chrono::steady_clock::now() >= deadline)
                m_cut = Cut::Late;
            else if (m_start >= 0 && received - m_start > kMostAnswerBytes)
                m_cut = Cut::TooLarge;
            if (m_cut != Cut::None) {
                ::shutdown(m_socket, 2 /* both ways */);
                return;
            }
        }
    }

    my_socket m_socket;
    qint64 m_start;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    Cut m_cut = Cut::None;
    std::thread m_thread;
};

// How a call of the library's non-blocking interface ended.
enum class Waited { Done, Late, Cancelled };

// Waits until the socket is ready for what the library waits for, serving the window meanwhile, within
// what the wait has left. Returns what occurred, as the library takes it: MYSQL_WAIT_TIMEOUT alone when
// the wait ended first (its outcome then says why).
int awaitSocket(my_socket socket, int waitFor, WaitBudget::Wait& wait, Waited& outcome)
{
    int occurred = 0;
    const ServedWait::End end = wait.serve([&](ServedWait& served) {
        const std::pair<int, QSocketNotifier::Type> kinds[] = {{MYSQL_WAIT_READ, QSocketNotifier::Read},
                                                                {MYSQL_WAIT_WRITE, QSocketNotifier::Write},
                                                                {MYSQL_WAIT_EXCEPT, QSocketNotifier::Exception}};
        for (const auto& [flag, type] : kinds) {
            if (!(waitFor & flag))
                continue;
            auto* notifier = new QSocketNotifier(qintptr(socket), type, &served);
            QObject::connect(notifier, &QSocketNotifier::activated, &served, [&occurred, &served, notifier, flag = flag] {
                occurred |= flag;
                notifier->setEnabled(false);
                served.finish();
            });
        }
    });
    if (end == ServedWait::End::Finished)
        return occurred;
    outcome = end == ServedWait::End::Cancelled ? Waited::Cancelled : Waited::Late;
    return MYSQL_WAIT_TIMEOUT;
}

// Runs one call of the library's non-blocking interface (its _start and _cont functions) to its end.
// While the call waits on the server the window is served, and it waits no longer than the wait has
// left, however the server spreads its bytes; past it, or on a cancel, the waits end as timed out, so
// the call fails and the library drops the connection. Without a wait nothing is waited for.
template <typename Start, typename Continue>
Waited runWithin(MYSQL* record, WaitBudget::Wait* wait, Start start, Continue resume)
{
    int status = start();
    Waited outcome = Waited::Done;
    while (status != 0) {
        int occurred = MYSQL_WAIT_TIMEOUT;
        if (!wait) {
            outcome = Waited::Late;
        } else if (outcome == Waited::Done) {
            if (status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT)) {
                occurred = awaitSocket(mysql_get_socket(record), status, *wait, outcome);
            } else {
                // A time-out of the library's own, without the socket.
                const qint64 own = qint64(mysql_get_timeout_value_ms(record));
                const ServedWait::End end =
                    wait->serve([own](ServedWait& served) { QTimer::singleShot(own, &served, [&served] { served.finish(); }); });
                if (end != ServedWait::End::Finished)
                    outcome = end == ServedWait::End::Cancelled ? Waited::Cancelled : Waited::Late;
            }
        }
        status = resume(occurred);
    }
    return outcome;
}

// The box of a failure that is not the library's: the text alone, without a number.
QString boxText(const AppError& error, const QString& numbered)
{
    return dynamic_cast<const UnwritableText*>(&error) || dynamic_cast<const OutOfTime*>(&error)
                   || dynamic_cast<const TooLarge*>(&error)
               ? error.description()
               : numbered;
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
                + kCrLf + kCrLf + kCannotConnect);
    // TLS whenever the server offers it. Where it is required, or a certificate authority is named, the
    // server must prove itself before anything of the account is sent: TLS is set up first, and its
    // certificate chain (the named authority's, else the system's) and host name are checked.
    const QString caFile = settingText("MySQLCAFile");
    // A named authority this PC cannot read is the setting's fault, not the server's.
    if (!caFile.isEmpty() && !(QFileInfo(caFile).isFile() && QFileInfo(caFile).isReadable()))
        throw AppError(CR_SSL_CONNECTION_ERROR, QStringLiteral("인증기관 파일(Config / MySQLCAFile)을 읽을 수 없습니다.") + kCrLf
                                                    + QStringLiteral("파일) ") + caFile + kCrLf + kCrLf + kCannotConnect);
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

QString cMySQL::cstr_to_text(const char* text, unsigned long length)
{
    if (!text || length == 0)
        return QString();
    const QByteArray bytes(text, qsizetype(length));
    QString result = Cp949::decode(bytes).value_or(QString::fromLatin1(bytes));
    qsizetype end = result.size();
    while (end > 0 && result.at(end - 1) == QLatin1Char(' '))
        --end;
    result.truncate(end);
    return result;
}

QStringList cMySQL::uniqueFieldNames(const QStringList& names, const QStringList& tables)
{
    QStringList current = names;
    auto qualified = [&](int i) { return tables.value(i) + QLatin1Char('.') + names[i]; };
    for (int i = 0; i < names.size(); ++i) {
        bool matched = false;
        for (int k = 0; k < i; ++k) {
            if (current[k] == names[i]) {
                matched = true;
                if (current[k] == names[k])
                    current[k] = qualified(k);
            }
        }
        if (matched)
            current[i] = qualified(i);
    }
    return current;
}

MySqlError cMySQL::lastError(const QString& source) const
{
    return MySqlError(long(mysql_errno(m_record)), source, QString::fromLocal8Bit(mysql_error(m_record)));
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

QByteArray cMySQL::bind(const QString& sql, const QStringList& values) const
{
    if (values.isEmpty())
        return toAnsi(sql);
    QString out;
    int next = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == QLatin1Char('\\') && i + 1 < sql.size())
                out += sql.at(++i);
            else if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            if (next >= values.size())
                throw MySqlError(0, QStringLiteral("cMysql::query"), QStringLiteral("A value is missing for a parameter."));
            out += QChar(0xE000 + next++);  // placeholder, replaced by bytes below
        } else {
            out += c;
        }
    }
    if (next != values.size())
        throw MySqlError(0, QStringLiteral("cMysql::query"), QStringLiteral("More values than parameters."));
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= out.size(); ++i) {
        if (i == out.size() || (out.at(i).unicode() >= 0xE000 && out.at(i).unicode() < 0xE000 + values.size())) {
            bytes += toAnsi(out.mid(start, i - start));
            if (i < out.size()) {
                const QByteArray value = toAnsi(values.at(out.at(i).unicode() - 0xE000));
                QByteArray escaped(value.size() * 2 + 1, '\0');
                const unsigned long n = mysql_real_escape_string(m_record, escaped.data(), value.constData(), value.size());
                escaped.truncate(qsizetype(n));
                bytes += '\'' + escaped + '\'';
            }
            start = i + 1;
        }
    }
    return bytes;
}

std::unique_ptr<TextRecordset> cMySQL::build_recordset(MYSQL_RES* result, WaitBudget::Wait& wait)
{
    const unsigned int n = mysql_num_fields(result);
    // The rows one at a time as they come: between two rows the time and the cancel are looked at, and
    // no more is taken in than an answer may hold. An answer ended early is never read further. The
    // whole answer is read before the recordset is made, so that a failure in making it leaves the
    // connection ready for the next statement.
    QList<QStringList> records;
    qint64 bytes = 0;
    try {
        for (;;) {
            if (wait.cancelled())
                throw Cancelled();
            if (wait.over())
                throw OutOfTime();
            MYSQL_ROW values = nullptr;
            waitWithin(
                wait, [&] { return mysql_fetch_row_start(&values, result); },
                [&](int occurred) { return mysql_fetch_row_cont(&values, result, occurred); });
            if (!values)
                break;
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned int j = 0; j < n; ++j)
                bytes += values[j] ? qint64(lengths[j]) : 0;
            if (records.size() >= kMostRows || bytes > kMostResultBytes)
                throw TooLarge();
            QStringList texts;
            for (unsigned int j = 0; j < n; ++j)
                texts << cstr_to_text(values[j], values[j] ? lengths[j] : 0);
            records.append(std::move(texts));
        }
        // A row that could not be read (a packet too large, a lost connection) ends the answer.
        if (mysql_errno(m_record) != 0)
            throw lastError(QStringLiteral("cMysql::query"));
    } catch (const AppError&) {
        cutOff(result);
        throw;
    }
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    QStringList names, tables;
    for (unsigned int i = 0; i < n; ++i) {
        names << cstr_to_text(fields[i].name, fields[i].name_length);
        tables << cstr_to_text(fields[i].table, fields[i].table_length);
    }
    const QStringList unique = uniqueFieldNames(names, tables);
    auto rs = std::make_unique<TextRecordset>();
    for (unsigned int i = 0; i < n; ++i)
        rs->appendField(unique[int(i)], int(fields[i].length));
    for (QStringList& texts : records)
        rs->addRecord(std::move(texts));
    rs->moveFirst();
    return rs;
}

void cMySQL::cutOff(MYSQL_RES* result)
{
    // The connection is cut first, so that letting go of the result reads nothing more from the server.
    ::shutdown(mysql_get_socket(m_record), 2 /* both ways */);
    mysql_free_result(result);
    if (m_result == result)
        m_result = nullptr;
    m_connected = false;
}

void cMySQL::waitWithin(WaitBudget::Wait& wait, const std::function<int()>& start, const std::function<int(int)>& resume)
{
    // Within the time the action has left, however slowly the server answers.
    switch (runWithin(m_record, &wait, start, resume)) {
    case Waited::Done: return;
    case Waited::Cancelled: m_connected = false; throw Cancelled();
    case Waited::Late: m_connected = false; throw OutOfTime();
    }
}

void cMySQL::runWithinBudget(const std::function<int()>& start, const std::function<int(int)>& resume)
{
    WaitBudget::Wait wait;
    startable(wait);
    waitWithin(wait, start, resume);
}

void cMySQL::startable(const WaitBudget::Wait& wait) const
{
    if (!m_record || !m_connected)
        throw goneAway();
    throwIfEnded(wait);
}

void cMySQL::runFailable(const QString& source, const std::function<int(int*)>& start,
                         const std::function<int(int*, int)>& resume)
{
    int failed = 0;
    runWithinBudget([&] { return start(&failed); }, [&](int occurred) { return resume(&failed, occurred); });
    if (failed != 0)
        throw lastError(source);
}

void cMySQL::pingWithinBudget(const QString& source)
{
    runFailable(
        source, [&](int* failed) { return mysql_ping_start(failed, m_record); },
        [&](int* failed, int occurred) { return mysql_ping_cont(failed, m_record, occurred); });
}

std::unique_ptr<TextRecordset> cMySQL::readAnswer(const std::function<MYSQL_RES*(WaitBudget::Wait&)>& send)
{
    // The request and its whole answer share one wait, and the guard holds the answer to it.
    WaitBudget::Wait wait;
    startable(wait);
    return guarded(wait, [&] {
        MYSQL_RES* result = send(wait);
        if (!result)
            return std::unique_ptr<TextRecordset>();
        if (m_result)
            mysql_free_result(m_result);
        m_result = result;
        return build_recordset(result, wait);
    });
}

std::unique_ptr<TextRecordset> cMySQL::runStatement(const QByteArray& statement, const QString& source)
{
    return readAnswer([&](WaitBudget::Wait& wait) {
        int failed = 0;
        waitWithin(
            wait,
            [&] { return mysql_real_query_start(&failed, m_record, statement.constData(), (unsigned long)statement.size()); },
            [&](int occurred) { return mysql_real_query_cont(&failed, m_record, occurred); });
        if (failed != 0)
            throw lastError(source);
        // The rows are read as they come (build_recordset), never stored by the library first.
        MYSQL_RES* result = mysql_use_result(m_record);
        if (!result && mysql_field_count(m_record) != 0)
            throw lastError(source);
        return result;
    });
}

std::unique_ptr<TextRecordset> cMySQL::guarded(WaitBudget::Wait& wait, const std::function<std::unique_ptr<TextRecordset>()>& read)
{
    // A little past the wait's own end, which the program's looks at the time meet first whenever the
    // library comes back to them.
    const AnswerGuard guard(mysql_get_socket(m_record), wait.milliseconds() + kGuardGraceMs);
    // Whatever the library made of a connection the guard cut, the answer ended at the guard's bound.
    const auto bounded = [&] {
        switch (guard.cut()) {
        case AnswerGuard::Cut::None: return;
        case AnswerGuard::Cut::Late: m_connected = false; throw OutOfTime();
        case AnswerGuard::Cut::TooLarge: m_connected = false; throw TooLarge();
        }
    };
    std::unique_ptr<TextRecordset> answer;
    try {
        answer = read();
    } catch (const AppError&) {
        bounded();
        throw;
    }
    bounded();
    return answer;
}

bool cMySQL::reconnect()
{
    // The same server again: its stored port, which a connect on the standard port leaves at 0.
    return real_connect(host, user, password, dB, port != 0 ? port : 3306, QString(), 0, m_NoErrMsg);
}

std::unique_ptr<TextRecordset> cMySQL::query(const QString& sql, const QStringList& values)
{
    const bool reads = onlyReads(sql);
    bool retried = false;
    m_statementErrNo = 0;
    for (;;) {
        try {
            if (!m_record || !m_connected)
                throw goneAway();
            const QByteArray statement = bind(sql, values);
            // A write goes only onto a connection that answers now, so that a lost connection found
            // afterwards means the statement may have run, and it is never sent again.
            if (!reads && !retried)
                pingWithinBudget(QStringLiteral("cMysql::query"));
            if (!reads)
                retried = true;  // sent from here on: never again
            return runStatement(statement, QStringLiteral("cMysql::query"));
        } catch (const AppError& error) {
            // A wait the program ended (its time, a cancel) is not run again, though its number is that
            // of a lost connection; an answer too large has a number of its own.
            const bool ended = dynamic_cast<const OutOfTime*>(&error) || dynamic_cast<const Cancelled*>(&error);
            if (isLostConnection(unsigned(error.number())) && !retried && !ended) {
                retried = true;
                if (!reconnect())
                    return nullptr;
                continue;
            }
            m_statementErrNo = qint32(error.number());
            if (!NoQueryErrMsg && !dynamic_cast<const Cancelled*>(&error))
                MsgPlain(boxText(error, QStringLiteral("Error ") + QString::number(error.number()) + QStringLiteral(" (")
                                            + error.description() + QLatin1Char(')')));
            return nullptr;
        }
    }
}

std::unique_ptr<TextRecordset> cMySQL::real_query(const QString& sql, int length)
{
    return runStatement(toAnsi(sql).left(length), QStringLiteral("cMysql::real_query"));
}

qint32 cMySQL::affected_rows() const
{
    return qint32(quint32(mysql_affected_rows(m_record) & 0xFFFFFFFFu));
}

void cMySQL::create_db(const QString& name)
{
    runStatement(toAnsi(OnlineStatements::createDatabase(name)), QStringLiteral("cMysql::create_db"));
}

void cMySQL::debug_push(const QString& dbugPush)
{
    mysql_debug(toAnsi(dbugPush).constData());
}

void cMySQL::dump_debug_info()
{
    runFailable(
        QStringLiteral("cMysql::dump_debug_info"), [&](int* failed) { return mysql_dump_debug_info_start(failed, m_record); },
        [&](int* failed, int occurred) { return mysql_dump_debug_info_cont(failed, m_record, occurred); });
}

bool cMySQL::eof() const
{
    return m_result && mysql_eof(m_result) != 0;
}

qint32 cMySQL::err_no() const
{
    // After a failed connect: the number its message showed.
    if (!m_connected && m_connectErrNo != 0)
        return m_connectErrNo;
    // After a failed query: the number of its failure, also of one the program ended (its time, a
    // cancel, an answer too large).
    if (m_statementErrNo != 0)
        return m_statementErrNo;
    return m_record ? qint32(mysql_errno(m_record)) : 0;
}

QString cMySQL::err_description() const
{
    if (!m_connected && m_connectErrNo != 0)
        return m_connectError;
    const char* text = m_record ? mysql_error(m_record) : nullptr;
    return cstr_to_text(text, text ? qstrlen(text) : 0);
}

void cMySQL::escape_string(QString& to_, const QString& from_, int fromLength) const
{
    // The length counts code-page bytes; a double-byte character the limit would cut in half is left out.
    const QByteArray value = toAnsi(Cp949::leftBytes(from_, fromLength));
    QByteArray escaped(value.size() * 2 + 1, '\0');
    const unsigned long n = mysql_real_escape_string(m_record, escaped.data(), value.constData(), value.size());
    to_ = cstr_to_text(escaped.constData(), n);
}

QString cMySQL::get_client_info() const
{
    const char* text = mysql_get_client_info();
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_client_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::get_host_info() const
{
    const char* text = mysql_get_host_info(m_record);
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_host_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::get_proto_info() const
{
    return QString::number(mysql_get_proto_info(m_record));
}

QString cMySQL::get_server_info() const
{
    const char* text = mysql_get_server_info(m_record);
    if (!text)
        throw lastError(QStringLiteral("cMysql::get_server_info"));
    return cstr_to_text(text, qstrlen(text));
}

QString cMySQL::info() const
{
    const char* text = mysql_info(m_record);
    return text ? cstr_to_text(text, qstrlen(text)) : QString();
}

qint32 cMySQL::insert_id() const
{
    return qint32(quint32(mysql_insert_id(m_record) & 0xFFFFFFFFu));
}

void cMySQL::Kill(qint32 pid)
{
    int failed = 0;
    // The library's status is not looked at; a wait the program ends still fails.
    runWithinBudget([&] { return mysql_kill_start(&failed, m_record, (unsigned long)pid); },
                    [&](int occurred) { return mysql_kill_cont(&failed, m_record, occurred); });
}

std::unique_ptr<TextRecordset> cMySQL::list_dbs(const QString& wild)
{
    return runStatement(bind(OnlineStatements::listDatabases(!wild.isEmpty()), wild.isEmpty() ? QStringList() : QStringList{wild}),
                        QStringLiteral("cMysql::list_dbs"));
}

std::unique_ptr<TextRecordset> cMySQL::list_fields(const QString& table, const QString& wild)
{
    const QByteArray t = toAnsi(table), w = toAnsi(wild);
    return readAnswer([&](WaitBudget::Wait& wait) {
        MYSQL_RES* result = nullptr;
        waitWithin(
            wait, [&] { return mysql_list_fields_start(&result, m_record, t.constData(), orNull(w)); },
            [&](int occurred) { return mysql_list_fields_cont(&result, m_record, occurred); });
        return result;
    });
}

std::unique_ptr<TextRecordset> cMySQL::list_processes()
{
    return runStatement(toAnsi(OnlineStatements::listProcesses()), QStringLiteral("cMysql::list_processes"));
}

std::unique_ptr<TextRecordset> cMySQL::list_tables(const QString& wild)
{
    return runStatement(bind(OnlineStatements::listTables(!wild.isEmpty()), wild.isEmpty() ? QStringList() : QStringList{wild}),
                        QStringLiteral("cMysql::list_tables"));
}

qint32 cMySQL::num_fields() const
{
    return m_result ? qint32(mysql_num_fields(m_result)) : 0;
}

qint32 cMySQL::num_rows() const
{
    return m_result ? qint32(quint32(mysql_num_rows(m_result) & 0xFFFFFFFFu)) : 0;
}

void cMySQL::ping()
{
    pingWithinBudget(QStringLiteral("cMysql::ping"));
}

void cMySQL::Refresh(quint32 refreshOptions)
{
    runFailable(
        QStringLiteral("cMysql::refresh"), [&](int* failed) { return mysql_refresh_start(failed, m_record, refreshOptions); },
        [&](int* failed, int occurred) { return mysql_refresh_cont(failed, m_record, occurred); });
}

void cMySQL::select_db(const QString& name)
{
    dB = name;
    const QByteArray d = toAnsi(name);
    runFailable(
        QStringLiteral("cMysql::select_db"), [&](int* failed) { return mysql_select_db_start(failed, m_record, d.constData()); },
        [&](int* failed, int occurred) { return mysql_select_db_cont(failed, m_record, occurred); });
}

void cMySQL::shutdown()
{
    runFailable(
        QStringLiteral("cMysql::shutdown"), [&](int* failed) { return mysql_shutdown_start(failed, m_record, SHUTDOWN_DEFAULT); },
        [&](int* failed, int occurred) { return mysql_shutdown_cont(failed, m_record, occurred); });
}

QString cMySQL::stat()
{
    const char* text = nullptr;
    runWithinBudget([&] { return mysql_stat_start(&text, m_record); },
                    [&](int occurred) { return mysql_stat_cont(&text, m_record, occurred); });
    if (!text)
        throw lastError(QStringLiteral("cMysql::stat"));
    return cstr_to_text(text, qstrlen(text));
}

qint32 cMySQL::thread_id() const
{
    const unsigned long id = mysql_thread_id(m_record);
    if (id == 0)
        throw lastError(QStringLiteral("cMysql::thread_id"));
    return qint32(id);
}

qint32 cMySQL::thread_safe() const
{
    return qint32(mysql_thread_safe());
}

bool cMySQL::encrypted() const
{
    return m_record && mysql_get_ssl_cipher(m_record) != nullptr;
}
