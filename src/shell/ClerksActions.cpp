#include "shell/ClerksActions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include "db/SaveWait.h"

namespace ClerksActions {

namespace {

/// Sees every event the program delivers: a key or a click begins an action.
class ActionFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: SaveWait::clerkActs(); break;
        default: break;
        }
        return false;
    }
};

}  // namespace

void follow()
{
    static bool following = false;
    QAbstractEventDispatcher* const loop = qApp ? QAbstractEventDispatcher::instance(qApp->thread()) : nullptr;
    if (following || !loop)
        return;
    following = true;
    qApp->installEventFilter(new ActionFilter(qApp));
    // Every turn of an event loop begins by telling whether it may wait for events: the events of the turn
    // before, and what their handlers did, are over then.
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, qApp, [] { SaveWait::loopGoesOn(); });
    QObject::connect(loop, &QAbstractEventDispatcher::awake, qApp, [] { SaveWait::loopGoesOn(); });
}

}  // namespace ClerksActions
