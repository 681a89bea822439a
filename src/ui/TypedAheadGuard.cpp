#include "ui/TypedAheadGuard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include "ui/InputClock.h"
#include "ui/WindowParts.h"

namespace {

// The stamps and the clock count whole milliseconds, and the clock learns the window system's time from
// events that arrived with some delay: a key stamped this little after the box became active may have
// been pressed before. No one answers a question that fast.
constexpr quint32 kUncertainMs = 2;

}  // namespace

TypedAheadGuard::TypedAheadGuard(QWidget& box, InputClock& clock) : m_box(&box), m_clock(clock)
{
    if (box.isActiveWindow())
        m_shown = InputClock::localNow();
    QCoreApplication::instance()->installEventFilter(this);
}

TypedAheadGuard::~TypedAheadGuard() = default;

bool TypedAheadGuard::inBox(QObject* object) const
{
    return m_box && partOfWindow(object, *m_box->window());
}

bool TypedAheadGuard::typedAhead(const QEvent& event)
{
    const auto& key = static_cast<const QKeyEvent&>(event);
    const quint32 stamp = quint32(key.timestamp());
    if (stamp == 0)
        // No stamp: handed on by the input method (typed into a box below), or made by a program that
        // stands for the user (a test) and is taken as typed now.
        return !event.spontaneous();
    if (event.spontaneous())
        m_clock.note(stamp, InputClock::localNow());
    if (!m_shown)
        return true;
    const std::optional<quint32> shown = m_clock.stampAt(*m_shown);
    return shown && InputClock::notAfter(stamp, *shown + kUncertainMs);
}

bool TypedAheadGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() && !watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!m_shown && m_box && watched == m_box->window())
            m_shown = InputClock::localNow();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (inBox(watched) && !typedAhead(*event))
            return false;
        // Claimed, so that no shortcut runs on a dropped key.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    case QEvent::InputMethod: {
        if (inBox(watched))
            return false;
        // What the input method composed from keys typed ahead; an event that only ends a composition
        // passes, so that no box is left showing half a syllable.
        const auto* input = static_cast<const QInputMethodEvent*>(event);
        return !input->commitString().isEmpty() || !input->preeditString().isEmpty();
    }
    default: return false;
    }
}
