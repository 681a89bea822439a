/*
 * Follows the input-method, focus and key events of the program's widgets as an application event
 * filter. Preedit text is recorded in m_composing; an event that clears it with nothing else
 * changed moves the record to m_cleared, and a focus loss to another program commits it from
 * there. The filter returns false throughout, so the widgets still receive every event.
 */
#include "ui/SyllableKeeper.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QWidget>

#include "ui/InputClock.h"

namespace {

QString textAround(QWidget& box)
{
    QInputMethodQueryEvent query(Qt::ImSurroundingText);
    QCoreApplication::sendEvent(&box, &query);
    return query.value(Qt::ImSurroundingText).toString();
}

}  // namespace

SyllableKeeper::SyllableKeeper(InputClock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void SyllableKeeper::install()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The application object must exist by now; as the parent it owns the keeper.
    app->installEventFilter(new SyllableKeeper(InputClock::program(), app));
}

bool SyllableKeeper::unchanged(const Composing& composing) const
{
    // The box pointer turns null when the widget is deleted, so it is tested before textAround
    // uses it.
    return composing.box && m_clock.lastKeyPress() == composing.keyPress && textAround(*composing.box) == composing.text;
}

bool SyllableKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::InputMethod: {
        const auto* input = static_cast<const QInputMethodEvent*>(event);
        // An event that replaces existing text is an edit, even with both strings empty, and does
        // not count as clearing.
        const bool clears =
            input->commitString().isEmpty() && input->preeditString().isEmpty() && input->replacementLength() == 0;
        if (clears && m_composing && m_composing->box == widget && unchanged(*m_composing))
            m_cleared = m_composing;
        else if (clears && m_cleared && m_cleared->box == widget)
            return false;  // the input method clears the box more than once
        else
            m_cleared.reset();
        m_composing.reset();
        if (!input->preeditString().isEmpty())
            m_composing = Composing{widget, input->preeditString(), textAround(*widget), m_clock.lastKeyPress()};
        return false;
    }
    case QEvent::FocusOut: {
        // Taken out whatever the outcome: a cleared syllable has one chance, at the first focus
        // loss that follows.
        const std::optional<Composing> cleared = std::exchange(m_cleared, std::nullopt);
        m_composing.reset();
        // The program's window lost the focus, and none of the program's has it.
        const bool toAnotherProgram =
            static_cast<const QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason && !QApplication::activeWindow();
        if (cleared && toAnotherProgram && cleared->box == widget && unchanged(*cleared)) {
            // With 최영 in the box and 호 cleared, this commits 호 and the box holds 최영호.
            QInputMethodEvent commit;
            commit.setCommitString(cleared->syllable);
            QCoreApplication::sendEvent(widget, &commit);
        }
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::KeyPress: m_cleared.reset(); return false;
    default: return false;
    }
}
