#include "support/TypeAhead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

namespace {

const QEvent::Type kStroke = QEvent::Type(QEvent::registerEventType());

}  // namespace

TypeAhead& TypeAhead::text(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            key(Qt::Key_Return);
        } else if (c == QLatin1Char('\t')) {
            key(Qt::Key_Tab);
        } else if (c.unicode() < 0x80) {
            const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            m_strokes.push_back({code, true, QString(c)});
            m_strokes.push_back({code, false, QString(c)});
        } else {
            m_strokes.push_back({0, true, QString(c)});
        }
    }
    return *this;
}

TypeAhead& TypeAhead::key(Qt::Key key)
{
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Tab ? QStringLiteral("\t") : QString();
    m_strokes.push_back({key, true, text});
    m_strokes.push_back({key, false, text});
    return *this;
}

void TypeAhead::type()
{
    if (!m_strokes.empty())
        QCoreApplication::postEvent(this, new QEvent(kStroke));
}

void TypeAhead::typeAtOnce()
{
    while (!m_strokes.empty()) {
        const Stroke stroke = m_strokes.front();
        m_strokes.pop_front();
        deliver(stroke);
    }
}

bool TypeAhead::event(QEvent* event)
{
    if (event->type() != kStroke)
        return QObject::event(event);
    next();
    return true;
}

void TypeAhead::next()
{
    if (m_strokes.empty())
        return;
    const Stroke stroke = m_strokes.front();
    m_strokes.pop_front();
    // The next stroke is on its way before this one is handled: a key that runs an event loop of its own
    // (a message, a dialog) is followed by the keys typed after it while that loop runs.
    type();
    deliver(stroke);
}

void TypeAhead::deliver(const Stroke& stroke)
{
    if (stroke.key == 0) {
        if (QObject* focus = QGuiApplication::focusObject()) {
            QInputMethodEvent commit;
            commit.setCommitString(stroke.text);
            QCoreApplication::sendEvent(focus, &commit);
        }
        return;
    }
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return;
    QKeyEvent key(stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key, Qt::NoModifier, stroke.text);
    QCoreApplication::sendEvent(window, &key);
}
