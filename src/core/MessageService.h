#pragma once
#include <QString>

/// Answer codes of message boxes, as the platform numbers them.
inline constexpr int vbOK = 1;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

enum class MsgIcon { None, Information, Warning, Question };
enum class MsgButtons { Ok, YesNo };

/// One message box as the caller asks for it; the title is already resolved.
struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    /// The answer Enter gives at once: vbOK, vbYes or vbNo.
    int defaultAnswer = vbOK;
};

/// Shows message boxes and floating messages. The program installs the real one at start-up;
/// tests install a scripted one that records each message and answers questions in order.
class MessageService {
public:
    virtual ~MessageService() = default;
    /// Shows a modal box and returns the answer code (vbOK, vbYes or vbNo).
    virtual int showMessage(const MessageRequest& request) = 0;
    /// Shows the floating message and returns at once.
    virtual void showFloatMessage(const QString& text, int delayMs) = 0;
};

/// The installed service. Before one is installed, a plain fallback writes to the error output and
/// gives the default answer.
MessageService& messageService();
/// Installs a service (not owned); nullptr returns to the fallback. Returns the previous one.
MessageService* setMessageService(MessageService* service);
