/*
 * Keeps one process-wide pointer to the active message service and hands out a console fallback
 * for as long as that pointer is null.
 */
#include "core/MessageService.h"

#include <cstdio>

namespace {

class ConsoleMessageService final : public MessageService {
public:
    int showMessage(const MessageRequest& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(r.title), qUtf8Printable(r.text));
        return r.defaultAnswer;
    }
    void showFloatMessage(const QString& text, int) override { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); }
};

MessageService*& installed()
{
    // A static inside the function is ready even when another file's static initialiser installs a
    // service first.
    static MessageService* service = nullptr;
    return service;
}

}  // namespace

MessageService& messageService()
{
    static ConsoleMessageService fallback;
    return installed() ? *installed() : fallback;
}

MessageService* setMessageService(MessageService* service)
{
    MessageService* previous = installed();
    installed() = service;
    return previous;
}
