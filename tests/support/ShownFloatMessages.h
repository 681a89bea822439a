#pragma once
#include "core/MessageService.h"

/// While it lives, floating messages are shown by the program's own floating window (for delayMs each,
/// whatever delay the caller asks for) and recorded by the test's scripted service, which still answers
/// every box: for tests of what the user meets while such a message shows.
class ShownFloatMessages final : public MessageService {
public:
    explicit ShownFloatMessages(int delayMs);
    ~ShownFloatMessages() override;
    ShownFloatMessages(const ShownFloatMessages&) = delete;
    ShownFloatMessages& operator=(const ShownFloatMessages&) = delete;

    int showMessage(const MessageRequest& request) override;
    void showFloatMessage(const QString& text, int delayMs) override;

private:
    int m_delayMs;
    MessageService* m_previous;
};
