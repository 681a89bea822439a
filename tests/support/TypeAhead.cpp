/*
 * Turns text into a queue of key, preedit and commit strokes, then delivers them to whatever has
 * the focus at that moment. The queueing calls only fill the queue and compose syllables; type()
 * posts a single event, and each event handled posts the next, while typeAtOnce() empties the
 * queue in a plain loop. Both first close the syllable still being composed, so its commit isn't
 * lost.
 */
#include "support/TypeAhead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

namespace {

// A registered type of its own keeps the stroke events apart from the other events this object
// receives.
const QEvent::Type kStroke = QEvent::Type(QEvent::registerEventType());

// The leading consonants of the Hangul syllables as the compatibility jamo an input method shows alone.
const char16_t kLeads[] = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";

bool isSyllable(QChar c)
{
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
}

}  // namespace

TypeAhead& TypeAhead::throughInputMethod()
{
    m_inputMethod = true;
    return *this;
}

TypeAhead& TypeAhead::text(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            key(Qt::Key_Return);
        } else if (c == QLatin1Char('\t')) {
            key(Qt::Key_Tab);
        } else if (c.unicode() < 0x80) {
            commitComposed();
            // Qt's letter key codes are the capitals: 'a' goes as key 65 with the text "a".
            const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            m_strokes.push_back({Kind::Key, code, true, QString(c), m_inputMethod});
            m_strokes.push_back({Kind::Key, code, false, QString(c), m_inputMethod});
        } else if (m_inputMethod && isSyllable(c)) {
            syllable(c);
        } else {
            commitComposed();
            m_strokes.push_back({Kind::Commit, 0, true, QString(c)});
        }
    }
    return *this;
}

TypeAhead& TypeAhead::key(Qt::Key key)
{
    // The commit is queued ahead of the key, so the syllable is in the box before Enter or Tab
    // acts.
    commitComposed();
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Tab ? QStringLiteral("\t") : QString();
    m_strokes.push_back({Kind::Key, key, true, text, m_inputMethod});
    m_strokes.push_back({Kind::Key, key, false, text, m_inputMethod});
    return *this;
}

void TypeAhead::syllable(QChar syllable)
{
    commitComposed();
    // One key a jamo: the leading consonant alone, then with its vowel, then with the final consonant.
    const int index = syllable.unicode() - 0xAC00;
    // Syllables are ordered by lead, then 21 vowels, then 28 tails (0 is none). For 한, 0xD55C -
    // 0xAC00 = 10588: lead 18 is ㅎ, tail 4, and taking 4 off the code gives 하, so the preedits are
    // ㅎ, 하, 한.
    const int lead = index / (21 * 28);
    const int tail = index % 28;
    m_strokes.push_back({Kind::Preedit, 0, true, QString(QChar(kLeads[lead]))});
    m_strokes.push_back({Kind::Preedit, 0, true, QString(QChar(char16_t(syllable.unicode() - tail)))});
    if (tail != 0)
        m_strokes.push_back({Kind::Preedit, 0, true, QString(syllable)});
    // Held back until the next syllable, key or start of typing commits it.
    m_composed = QString(syllable);
}

void TypeAhead::commitComposed()
{
    if (m_composed.isEmpty())
        return;
    m_strokes.push_back({Kind::Commit, 0, true, m_composed});
    m_composed.clear();
}

void TypeAhead::type()
{
    commitComposed();
    if (!m_strokes.empty())
        QCoreApplication::postEvent(this, new QEvent(kStroke));
}

void TypeAhead::typeAtOnce()
{
    commitComposed();
    while (!m_strokes.empty()) {
        // Copied and removed before delivery, since handling a stroke may run an event loop that
        // comes back to this queue.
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
    if (!m_strokes.empty())
        QCoreApplication::postEvent(this, new QEvent(kStroke));
    deliver(stroke);
}

void TypeAhead::deliver(const Stroke& stroke)
{
    if (stroke.kind != Kind::Key || stroke.forwarded) {
        QObject* focus = QGuiApplication::focusObject();
        if (!focus)
            return;
        if (stroke.kind == Kind::Key) {
            QKeyEvent key(stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key, Qt::NoModifier, stroke.text);
            QCoreApplication::sendEvent(focus, &key);
            return;
        }
        // A commit carries an empty preedit, which replaces the composed syllable with the final
        // text.
        QInputMethodEvent input(stroke.kind == Kind::Preedit ? stroke.text : QString(), {});
        if (stroke.kind == Kind::Commit)
            input.setCommitString(stroke.text);
        QCoreApplication::sendEvent(focus, &input);
        return;
    }
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return;
    QKeyEvent key(stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, stroke.key, Qt::NoModifier, stroke.text);
    QCoreApplication::sendEvent(window, &key);
}
