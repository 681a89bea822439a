#include "tools/EmailPageMail.h"

#include "core/modMsgBox.h"
#include "grid/print/FrmPrintPreview.h"
#include "tools/FrmEmailLogin.h"
#include "tools/FrmSendMail.h"
#include "tools/modEmailService.h"

void EmailPageMail::setMailValues(const QString& sendName, const QString& sendMail, const QString& recName,
                                  const QString& recMail, const QString& subject)
{
    FrmSendMail::g_sSendName = sendName;
    FrmSendMail::g_sSendMail = sendMail;
    FrmSendMail::g_sRecName = recName;
    FrmSendMail::g_sRecMail = recMail;
    FrmSendMail::g_sSubject = subject;
}

void EmailPageMail::setFilePath(const QString& path)
{
    FrmSendMail::g_sFilePath = path;
}

void EmailPageMail::showLogin(FrmPrintPreview& preview)
{
    if (!modEmailService::isSetUp()) {
        MsgInfo(QStringLiteral("e메일 발송 서비스가 설정되지 않았습니다.\r\n관리자에게 서비스 설정을 요청하세요."));
        return;
    }
    // Before the login: neither the account nor the page is contacted when the mail could not go out.
    if (const QString problem = modEmailService::pageProblem(); !problem.isEmpty()) {
        MsgInfo(problem);
        return;
    }
    FrmEmailLogin login(&preview);
    login.exec();
    if (login.LoginSucceeded()) {
        FrmSendMail sender(&preview, &preview);
        sender.exec();
    }
    // The picture is the preview's and goes with it: a later send needs a new one.
    FrmSendMail::g_sFilePath.clear();
}
