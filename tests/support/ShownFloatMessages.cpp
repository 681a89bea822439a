/*
 * Takes over as the message service and puts the previous one back when destroyed, so nested
 * instances must end in reverse order.
 */
#include "support/ShownFloatMessages.h"

#include "support/ScriptedMessageService.h"
#include "ui/FrmFloatMsg.h"

ShownFloatMessages::ShownFloatMessages(int delayMs) : m_delayMs(delayMs), m_previous(setMessageService(this))
{
}

ShownFloatMessages::~ShownFloatMessages()
{
    setMessageService(m_previous);
}

int ShownFloatMessages::showMessage(const MessageRequest& request)
{
    return testMessages().showMessage(request);
}

void ShownFloatMessages::showFloatMessage(const QString& text, int)
{
    // The record holds m_delayMs too, not the caller's delay.
    testMessages().showFloatMessage(text, m_delayMs);
    FrmFloatMsg::showMessage(text, m_delayMs);
}
