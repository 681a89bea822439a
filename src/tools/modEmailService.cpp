/*
 * Reads the mail service's settings from "Config" under g_sAppTitle and derives from them the mail
 * page, the refused domains and whether the service can be used. No value is kept here between
 * calls; each call asks the settings again. Passwords come through modTLCashManage and the web
 * server's address from modGoURL.
 */
#include "tools/modEmailService.h"

#include <QRegularExpression>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "tools/MailUpload.h"
#include "tools/modGoURL.h"
#include "tools/modTLCashManage.h"

namespace modEmailService {

QString setting(const char* key)
{
    return GetSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key)).trimmed();
}

QString senderAddress()
{
    return setting("EmailSenderAddress");
}

QStringList refusedDomains()
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList domains;
    // "@a.com; b.com,,c.com" gives "a.com", "b.com" and "c.com", as a run of separators counts as
    // one.
    for (QString domain : setting("EmailRefusedDomains").split(separators, Qt::SkipEmptyParts)) {
        while (domain.startsWith(QLatin1Char('@')))
            domain.remove(0, 1);
        // An entry of nothing but "@" is dropped: every address ends with an empty text, so
        // refusedDomainOf() would stop at it and return "" without trying the domains after it.
        if (!domain.isEmpty())
            domains << domain;
    }
    return domains;
}

QString refusedProvider()
{
    return setting("EmailRefusedProvider");
}

QString supportPhone()
{
    return setting("SupportPhone");
}

QString pictureField()
{
    // Only blanks are cut: a line break or another control character stays, so that it is refused.
    QString name = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("EmailPictureField"));
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString pageAnswer()
{
    return setting("EmailPageAnswer");
}

QString webUser()
{
    return setting("EmailWebUser");
}

QString webPassword()
{
    return modTLCashManage::servicePassword(QStringLiteral("EmailWebPassword"));
}

qint32 webDbPort()
{
    bool ok = false;
    const int port = setting("EmailWebDBPort").toInt(&ok);
    // Text that is no number, an empty setting, 0 and 70000 all fall back to 3306.
    return ok && port > 0 && port < 65536 ? port : 3306;
}

QString logUser()
{
    return setting("EmailLogUser");
}

QString logPassword()
{
    return modTLCashManage::servicePassword(QStringLiteral("EmailLogPassword"));
}

QUrl mailPage()
{
    return QUrl(modGoURL::webServerAddress() + QStringLiteral("/manage/sendmailpro3.php"));
}

QString pageProblem()
{
    const QString problem = MailUpload::requestProblem(mailPage(), pictureField());
    if (problem.isEmpty())
        return problem;
    return problem + QStringLiteral("\r\n관리자에게 서비스 설정을 요청하세요.");
}

// Looks only at whether each value is present; pageProblem() judges the page's address and the
// field name. The port has a default, and the refused domains, provider and support phone may be
// empty, so none of these is asked for.
bool isSetUp()
{
    return !modGoURL::webServerAddress().isEmpty() && !senderAddress().isEmpty() && !pictureField().isEmpty()
           && !pageAnswer().isEmpty() && !webUser().isEmpty() && !webPassword().isEmpty() && !logUser().isEmpty()
           && !logPassword().isEmpty() && !setting("TLCashUser").isEmpty()
           && !modTLCashManage::servicePassword(QStringLiteral("TLCashPassword")).isEmpty();
}

// The first match in the setting's order is returned, spelled as in the setting but without a
// leading "@".
QString refusedDomainOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    for (const QString& domain : refusedDomains()) {
        if (trimmed.endsWith(domain, Qt::CaseInsensitive))
            return domain;
    }
    return QString();
}

}  // namespace modEmailService
