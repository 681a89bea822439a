/*
 * Shows a request as a modal Qt box and translates the button clicked into the program's answer
 * codes. Each box gets its buttons first, then a guard against keys typed ahead, and only then
 * runs. Floating messages go straight to their own window.
 */
#include "ui/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/FrmFloatMsg.h"
#include "ui/TypedAheadGuard.h"

namespace {

QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Box texts use CR LF line breaks; the box shows plain line feeds.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

QtMessageService::QtMessageService(InputClock& clock) : m_clock(clock)
{
}

int QtMessageService::showMessage(const MessageRequest& request)
{
    QMessageBox box(toIcon(request.icon), request.title, displayText(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (request.buttons == MsgButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole);
        // Any default answer other than vbYes puts the default on No.
        box.setDefaultButton(request.defaultAnswer == vbYes ? yes : no);
        // Esc or closing the box then counts as No.
        box.setEscapeButton(no);
        // Declared after the box, so it is destroyed before the box it refers to; it has to exist
        // before exec() starts taking input.
        const TypedAheadGuard guard(box, m_clock);
        box.exec();
        return box.clickedButton() == yes ? vbYes : vbNo;
    }
    QPushButton* ok = box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    const TypedAheadGuard guard(box, m_clock);
    box.exec();
    // With a single button, however the box is closed, the answer is the same.
    return vbOK;
}

void QtMessageService::showFloatMessage(const QString& text, int delayMs)
{
    FrmFloatMsg::showMessage(text, delayMs);
}
