/*
 * Both calls check the caller's name first, which also turns away a null caller, and then look for
 * the operation on it; false means that nothing was called.
 */
#include "shell/WindowCalls.h"

#include <QWidget>

bool CallerNames::contains(const QWidget* window) const
{
    return window && contains(window->objectName());
}

bool CallSyncUpdate(QWidget* caller, const CallerNames& accepted, qint32 eUpdateMode, qint64 nCode)
{
    if (!accepted.contains(caller))
        return false;
    // The target interface is no base of QWidget, so only a run-time cast gets across to it.
    auto* target = dynamic_cast<SyncUpdateTarget*>(caller);
    if (!target)
        return false;
    target->SyncUpdate(eUpdateMode, nCode);
    return true;
}

bool CallInputData(QWidget* caller, const CallerNames& accepted, QWidget* self, qint64 nCode, const QString& sName,
                   const QString& sStand)
{
    if (!accepted.contains(caller))
        return false;
    auto* target = dynamic_cast<InputDataTarget*>(caller);
    if (!target)
        return false;
    target->InputData(self, nCode, sName, sStand);
    return true;
}
