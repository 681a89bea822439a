#pragma once
#include "core/MessageService.h"

/// The program's message service: application-modal message boxes and the floating message window.
class QtMessageService final : public MessageService {
public:
    int showMessage(const MessageRequest& request) override;
    void showFloatMessage(const QString& text, int delayMs, bool modal) override;
};
