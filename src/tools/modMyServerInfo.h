#pragma once
#include <QList>
#include <QSslCertificate>
#include <QString>

/// The address of the maker's management server (the MySQL server of the points and the mail log):
/// stored in "config.ini" ("manageserver" / "ip"), cached for the process, and published by the maker
/// as the file "cs_manageip.txt" under "/download/" of its web server (title / "Config" /
/// "WebServerURL"). The published file is fetched over HTTPS with the server's certificate checked,
/// fresh every time, within a time-out of 10 seconds. Only a 200 answer counts, and no more of it is read
/// than its first line (at most 1 KB is taken in); that line, read whole (at most 255 bytes), is taken
/// only when it is a host name or an IP address in its plain form.
namespace modMyServerInfo {

QString GetManageDBHostName();
void SetManageDBHostName(const QString& address);
QString GetCSManageIP();
QString GetCSManageDBIP(const QString& fileName);

/// Forgets the cached address (tests).
void resetCache();
/// The fetch's time-out in milliseconds (10,000; tests shorten it).
void setFetchTimeout(int milliseconds);
/// Certificate authorities trusted besides the system's (tests).
void setExtraCertificateAuthorities(const QList<QSslCertificate>& authorities);
/// True when the text is a host name (whose last label is not all digits) or an IP address in its plain
/// form (dotted decimal IPv4 without leading zeros, IPv6 without a zone), and nothing else.
bool isHostAddress(const QString& text);

}  // namespace modMyServerInfo
