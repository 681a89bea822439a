#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

/// The settings of the maker's paid mail service (title / "Config"), none built in:
///   "EmailSenderAddress"   the service's sender address, shown locked in the sending window;
///   "EmailRefusedDomains"  sender domains the service refuses, separated by "," ";" or blanks;
///   "EmailRefusedProvider" the name of the mail provider of the first refused domain, for the notes;
///   "SupportPhone"         the maker's support telephone number;
///   "EmailWebUser"         the read-only account of the web-account database (on the web server's
///                          host, port "EmailWebDBPort", 3306 unless set), with its password as the
///                          password setting "EmailWebPassword";
///   "EmailLogUser"         the account of the mail-log database on the management server, with its
///                          password as the password setting "EmailLogPassword";
///   "EmailPictureField"    the form field name under which the mail page takes the picture;
///   "EmailPageAnswer"      the text the mail page's answer (status 200) contains when it has sent the
///                          mail: nothing else counts as sent, so without it the service is not set up.
/// A password setting lives in the keyring, else in the user-only secret file (core/SecretSetting.h); one
/// written in clear into the settings under its key is moved there at its first use. The web server is
/// modGoURL::webServerAddress(); the points account is modTLCashManage's.
namespace modEmailService {

QString setting(const char* key);
QString senderAddress();
QStringList refusedDomains();
QString refusedProvider();
QString supportPhone();
QString pictureField();
QString pageAnswer();
QString webUser();
QString webPassword();
qint32 webDbPort();
QString logUser();
QString logPassword();

/// The mail page: "/manage/sendmailpro3.php" on the web server.
QUrl mailPage();
/// What keeps the mail page from being used (a web server that is not "https://", a control character
/// or a quote in the picture's field name), in sentences for the user; "" for nothing.
QString pageProblem();
/// True when every address, account, password and text the service needs is set up.
bool isSetUp();
/// The domain of the refused list the address ends with (compared without regard to case), "" for
/// none.
QString refusedDomainOf(const QString& address);

}  // namespace modEmailService
