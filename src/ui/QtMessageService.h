#pragma once
#include "core/MessageService.h"
#include "ui/InputClock.h"

/// The program's message service: application-modal message boxes and the floating message window.
///
/// A box takes only the keys pressed once the clerk has seen it (TypedAheadGuard, on the clock given): what
/// the user typed ahead of it, or typed on without looking, is dropped, never taken as an answer nor
/// passed to another window.
class QtMessageService final : public MessageService {
public:
    explicit QtMessageService(InputClock& clock = InputClock::program());
    int showMessage(const MessageRequest& request) override;
    void showFloatMessage(const QString& text, int delayMs) override;

private:
    InputClock& m_clock;
};
