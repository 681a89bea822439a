#pragma once
#include <QString>
#include <QUrl>

#include <functional>

/// The links of the main window to the maker's web pages: "홈페이지(&H)" opens the home page,
/// "원격지원(&E)" the remote-support page, each after a question. The pages lie on the maker's web
/// server, the setting title / "Config" / "WebServerURL" (such as "https://www.example.com"), else
/// "https://" and the setting title / "Config" / "HomePageHost". Without either the links say that the
/// address is not set up and open nothing.
namespace modGoURL {

/// Opens an address in the desktop's browser; true when it was handed over.
using UrlOpener = std::function<bool(const QUrl&)>;
/// Replaces the opener (tests); an empty one returns to the desktop's browser.
void setUrlOpener(UrlOpener opener);

/// The web server's root address without a trailing "/", or "" when none is set up.
QString webServerAddress();

void GoHomePage();
void GoRemoteSupport();
/// Asks the question (Yes is the default) and opens the address on Yes.
void AskOpenURL(const QString& sURL, const QString& sQuestion);
/// Opens the address in a browser; a failure is not reported, as a browser start is not looked at.
void OpenURL(const QString& sURL);

}  // namespace modGoURL
