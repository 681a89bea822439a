/*
 * Finds the configured web server and opens its pages in the browser after a question. The menu
 * links pass their path to goTo(), which stops with a message when no server is set; otherwise
 * AskOpenURL() asks and OpenURL() hands the address to g_opener, or to the desktop when that is
 * empty.
 */
#include "tools/modGoURL.h"

#include <QDesktopServices>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"

namespace modGoURL {
namespace {

UrlOpener g_opener;

// Opens the page below the web server, or says that the server is not set up.
void goTo(const QString& path, const QString& question)
{
    const QString server = webServerAddress();
    if (server.isEmpty()) {
        MsgInfo(QStringLiteral("웹 서버 주소가 설정되지 않았습니다.\r\n환경설정의 \"WebServerURL\" 또는 \"HomePageHost\" 값을 "
                               "설정하세요."));
        return;
    }
    AskOpenURL(server + path, question);
}

}  // namespace

void setUrlOpener(UrlOpener opener)
{
    g_opener = std::move(opener);
}

QString webServerAddress()
{
    QString server = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("WebServerURL")).trimmed();
    if (server.isEmpty()) {
        const QString host = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost")).trimmed();
        if (host.isEmpty())
            return QString();
        // Only a bare host gets a scheme put in front; "WebServerURL" is used with the scheme it
        // was given.
        server = QStringLiteral("https://") + host;
    }
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

void GoHomePage()
{
    goTo(QStringLiteral("/"), QStringLiteral("고객지원센터 홈페이지로 이동하시겠습니까?"));
}

void GoRemoteSupport()
{
    goTo(QStringLiteral("/support.php"), QStringLiteral("원격지원서비스를 실행하시겠습니까?"));
}

void AskOpenURL(const QString& sURL, const QString& sQuestion)
{
    if (MsgYesNo(sQuestion, QString(), true) == vbYes)
        OpenURL(sURL);
}

void OpenURL(const QString& sURL)
{
    const QUrl url(sURL);
    // Only web pages are opened: an address is never a program or a local file.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    if (g_opener)
        g_opener(url);
    else
        QDesktopServices::openUrl(url);
}

}  // namespace modGoURL
