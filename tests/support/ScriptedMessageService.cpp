/*
 * Boxes and floating messages share one list in the order shown, and the readers filter it by the
 * floating flag; a question also takes the front answer of the queue.
 */
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

QStringList ScriptedMessageService::boxTexts() const
{
    QStringList texts;
    for (const Record& r : m_records) {
        if (!r.floating)
            texts << r.text;
    }
    return texts;
}

QStringList ScriptedMessageService::floatTexts() const
{
    QStringList texts;
    for (const Record& r : m_records) {
        if (r.floating)
            texts << r.text;
    }
    return texts;
}

ScriptedMessageService::Record ScriptedMessageService::lastBox() const
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (!it->floating)
            return *it;
    }
    // ADD_FAILURE does not end the test, so the caller still gets a Record, with its default
    // values.
    ADD_FAILURE() << "no message box was shown";
    return {};
}

int ScriptedMessageService::showMessage(const MessageRequest& r)
{
    m_records.push_back(Record{false, r.text, r.title, r.icon, r.buttons, r.defaultAnswer, 0});
    // A box with only OK uses up no scripted answer, so the queue stays in step with the real
    // questions.
    if (r.buttons == MsgButtons::Ok)
        return vbOK;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << r.text.toStdString();
        return r.defaultAnswer;
    }
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

void ScriptedMessageService::showFloatMessage(const QString& text, int delayMs)
{
    m_records.push_back(Record{true, text, {}, MsgIcon::None, MsgButtons::Ok, vbOK, delayMs});
}
