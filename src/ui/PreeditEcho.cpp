/*
 * Watches the input method events of the whole application and swallows a commit that repeats the
 * one before. Two remembered texts carry the state between events: what was last composed, and
 * what was last committed out of it.
 */
#include "ui/PreeditEcho.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

namespace {

void installOnApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new PreeditEcho(app));
}

}  // namespace

PreeditEcho::PreeditEcho(QObject* parent) : QObject(parent)
{
}

void PreeditEcho::install()
{
    static bool added = false;
    if (!added)
        qAddPreRoutine(installOnApplication);
    added = true;
}

bool PreeditEcho::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::InputMethod)
        return false;
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    const QString& commit = input->commitString();
    const QString& preedit = input->preeditString();
    // An event that changes no text (the input method clearing a box it has nothing composed in) tells
    // nothing.
    if (commit.isEmpty() && preedit.isEmpty() && input->replacementLength() == 0)
        return false;
    const bool commitOnly = !commit.isEmpty() && preedit.isEmpty() && input->replacementLength() == 0;
    // Composing "비" and committing it sets m_committed to "비"; a second bare commit of "비" is
    // dropped here, and a third would pass.
    if (commitOnly && commit == m_committed) {
        m_committed.clear();
        return true;
    }
    // Must come before m_composing is overwritten, as it compares with the previous text.
    m_committed = commitOnly && commit == m_composing ? commit : QString();
    m_composing = preedit;
    return false;
}
