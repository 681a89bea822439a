#include "tools/modMyServerInfo.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

#include <optional>

#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"
#include "grid/PrivateProfile.h"
#include "tools/WaitBudget.h"
#include "tools/modGoURL.h"

namespace modMyServerInfo {
namespace {

QString g_cache;
int g_timeoutMs = 10000;
QList<QSslCertificate> g_extraAuthorities;

// The address is the answer's first line, of at most kLineLimit bytes; no more than kReadLimit bytes of
// the answer are ever taken in, whatever the server sends.
constexpr qint64 kLineLimit = 255;
constexpr qint64 kReadLimit = 1024;

QString configFile()
{
    return ProgramFolder::filePath(QStringLiteral("config.ini"));
}

}  // namespace

void resetCache()
{
    g_cache.clear();
}

void setFetchTimeout(int milliseconds)
{
    g_timeoutMs = milliseconds;
}

void setExtraCertificateAuthorities(const QList<QSslCertificate>& authorities)
{
    g_extraAuthorities = authorities;
}

bool isHostAddress(const QString& text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    QHostAddress address;
    if (address.setAddress(text)) {
        // An address only in its one plain form: a resolver reads "999", "0x7f.1" or "017.0.0.1" as
        // other addresses than they seem, and a zone ("%eth0") names a local interface.
        return address.scopeId().isEmpty() && address.toString().compare(text, Qt::CaseInsensitive) == 0;
    }
    // A host name: labels of letters, digits and inner hyphens; the last one not all digits, so that no
    // name is read as a number.
    static const QRegularExpression name(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)*(?=[A-Za-z0-9-]*[A-Za-z])[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    return name.match(text).hasMatch();
}

QString GetManageDBHostName()
{
    if (!g_cache.isEmpty())
        return g_cache;
    g_cache =
        PrivateProfile::GetPrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), QString(), configFile())
            .left(99)
            .trimmed();
    const qsizetype nul = g_cache.indexOf(QChar(0));
    if (nul >= 0)
        g_cache.truncate(nul);
    return g_cache;
}

void SetManageDBHostName(const QString& address)
{
    g_cache = address;
    PrivateProfile::WritePrivateProfileString(QStringLiteral("manageserver"), QStringLiteral("ip"), address, configFile());
}

QString GetCSManageIP()
{
    return GetCSManageDBIP(QStringLiteral("cs_manageip.txt"));
}

QString GetCSManageDBIP(const QString& fileName)
{
    const QString server = modGoURL::webServerAddress();
    const QUrl url(server + QStringLiteral("/download/") + fileName);
    // Only an encrypted, checked connection may tell the program which server to send a password to.
    if (server.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https")) {
        MsgPlain(QStringLiteral("InternetOpen() 실패!"));
        return QString();
    }
    // Within the time the user action has left for waiting (and never longer than the fetch's own
    // time-out); with none left nothing is fetched.
    std::optional<WaitBudget::Wait> wait;
    wait.emplace();
    if (wait->exhausted())
        return QString();
    const int timeout = int(qMin<qint64>(g_timeoutMs, wait->milliseconds()));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeout);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!g_extraAuthorities.isEmpty())
        tls.addCaCertificates(g_extraAuthorities);
    request.setSslConfiguration(tls);
    QNetworkReply* reply = manager.get(request);
    // Qt takes in no more of the answer than is read from it.
    reply->setReadBufferSize(kReadLimit);
    QByteArray body;
    bool enough = false;
    const auto take = [&] {
        if (enough || !reply->isOpen())
            return;
        body += reply->read(kReadLimit - body.size());
        // The first line is here, or it cannot be an address: nothing more is fetched.
        if (body.contains('\n') || body.size() > kLineLimit) {
            enough = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // The window is served meanwhile, and the wait window offers to cancel (WaitBudget).
    if (!reply->isFinished()) {
        const ServedWait::End end = wait->serve([&](ServedWait& served) {
            QObject::connect(reply, &QNetworkReply::finished, &served, &ServedWait::finish);
            // The transfer time-out ends a silent server; this one a server that answers too slowly in all.
            QTimer::singleShot(timeout, &served, [reply] { reply->abort(); });
        });
        if (end != ServedWait::End::Finished)
            reply->abort();
    }
    take();
    const bool cancelled = wait->cancelled();
    wait.reset();
    if (cancelled) {
        reply->deleteLater();
        return QString();
    }
    const QNetworkReply::NetworkError error = enough ? QNetworkReply::NoError : reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (error != QNetworkReply::NoError && status == 0) {
        MsgPlain(QStringLiteral("InternetOpenUrl() 실패!"));
        return QString();
    }
    // Only the file itself: an error page (404, 401, 500, ...) is no address.
    if (status != 200)
        return QString();
    if (error != QNetworkReply::NoError) {
        MsgPlain(QStringLiteral("InternetReadFile() 실패!"));
        return QString();
    }
    if (body.startsWith("<!"))
        return QString();
    // The first line, whole: a name cut short is another host.
    const qsizetype lineEnd = body.indexOf('\n');
    const QByteArray line = lineEnd >= 0 ? body.left(lineEnd) : body;
    if (line.size() > kLineLimit)
        return QString();
    const QString text = QString::fromLatin1(line).trimmed();
    return isHostAddress(text) ? text : QString();
}

}  // namespace modMyServerInfo
