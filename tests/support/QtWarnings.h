#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Records the warnings Qt writes (qWarning and Qt's own) while the object lives, and passes them on to
/// the handler that was there before. One at a time.
class QtWarnings {
public:
    QtWarnings() : m_previous(qInstallMessageHandler(&QtWarnings::handle)) { current() = this; }
    ~QtWarnings()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    /// The warnings recorded so far that contain the text.
    QStringList containing(const QString& text) const { return m_messages.filter(text); }

private:
    static QtWarnings*& current()
    {
        static QtWarnings* recorder = nullptr;
        return recorder;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtWarnings* self = current();
        if (self && type == QtWarningMsg)
            self->m_messages << message;
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    QtMessageHandler m_previous;
    QStringList m_messages;
};
