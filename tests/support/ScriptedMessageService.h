#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "core/MessageService.h"

/// A message service for tests: records every box and floating message and answers questions from a
/// script, in order. A question with no scripted answer fails the running test and answers the box's
/// default.
class ScriptedMessageService final : public MessageService {
public:
    struct Record {
        bool floating = false;
        QString text;
        QString title;
        MsgIcon icon = MsgIcon::None;
        MsgButtons buttons = MsgButtons::Ok;
        int defaultAnswer = vbOK;
        int delayMs = 0;
    };

    /// Queues the answer (vbYes or vbNo) for the next question.
    void answer(int code) { m_answers.push_back(code); }
    int pendingAnswers() const { return int(m_answers.size()); }

    const std::vector<Record>& records() const { return m_records; }
    /// The texts of the boxes (not the floating messages), in order.
    QStringList boxTexts() const;
    /// The texts of the floating messages, in order.
    QStringList floatTexts() const;
    /// The last box; fails the test when there is none.
    Record lastBox() const;
    void clear()
    {
        m_records.clear();
        m_answers.clear();
    }

    int showMessage(const MessageRequest& request) override;
    void showFloatMessage(const QString& text, int delayMs) override;

private:
    std::vector<Record> m_records;
    std::deque<int> m_answers;
};

/// The scripted service installed for the running test (a fresh one for each test).
ScriptedMessageService& testMessages();
