/*
 * Puts together the text, title, icon and buttons of each message and hands them to
 * messageService(). The box functions meet in show(), which uses the title exactly as given, so an
 * empty one must pass through resolvedTitle() first. ShowFloatMsg goes to the service directly.
 */
#include "core/modMsgBox.h"

#include "core/AppState.h"

namespace {

QString resolvedTitle(const QString& title)
{
    return title.isEmpty() ? g_sAppTitle : title;
}

int show(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, int defaultAnswer)
{
    return messageService().showMessage(MessageRequest{text, title, icon, buttons, defaultAnswer});
}

}  // namespace

void MsgInfo(const QString& prompt, const QString& title)
{
    show(prompt, resolvedTitle(title), MsgIcon::Information, MsgButtons::Ok, vbOK);
}

void MsgWarn(const QString& prompt, const QString& title)
{
    show(prompt, resolvedTitle(title), MsgIcon::Warning, MsgButtons::Ok, vbOK);
}

void MsgPlain(const QString& prompt, const QString& title)
{
    show(prompt, resolvedTitle(title), MsgIcon::None, MsgButtons::Ok, vbOK);
}

int MsgYesNo(const QString& prompt, const QString& title, bool defaultYes)
{
    const int answer = show(prompt, resolvedTitle(title), MsgIcon::Question, MsgButtons::YesNo, defaultYes ? vbYes : vbNo);
    // Any answer other than vbYes counts as No, so callers have just two values to handle.
    return answer == vbYes ? vbYes : vbNo;
}

void MsgError(const QString& prompt, long errorNumber, const QString& errorDescription)
{
    const QString text = prompt + QStringLiteral("\r\n오류번호 : ") + QString::number(errorNumber)
                         + QStringLiteral("\r\n오류내용 : ") + errorDescription;
    show(text, QStringLiteral("오류"), MsgIcon::Warning, MsgButtons::Ok, vbOK);
}

void MsgError(const QString& prompt, const AppError& error)
{
    // The number is left out here; other failures take the numbered three-line form.
    if (error.inOwnWords())
        show(prompt + QStringLiteral("\r\n") + error.description(), QStringLiteral("오류"), MsgIcon::Warning, MsgButtons::Ok,
             vbOK);
    else
        MsgError(prompt, error.number(), error.description());
}

void ShowProcedureError(long errorNumber, const QString& errorDescription, const QString& closingText)
{
    // The parenthesis opened here is closed by closingText: 91, "x" and ") in procedure P" give
    // "Error 91 (x) in procedure P".
    const QString text =
        QStringLiteral("Error ") + QString::number(errorNumber) + QStringLiteral(" (") + errorDescription + closingText;
    MsgPlain(text);
}

void ShowProcedureError(const AppError& error, const QString& closingText)
{
    if (error.inOwnWords())
        MsgPlain(error.description());
    else
        ShowProcedureError(error.number(), error.description(), closingText);
}

void ShowFloatMsg(const QString& strMsg, int lDelay, int /*modal*/, quint32 /*bkColor*/)
{
    messageService().showFloatMessage(strMsg, lDelay);
}
