/*
 * Writes each SyncUpdate and InputData call as one line of text, such as "SyncUpdate(1,5)", into a
 * single list, so a test can compare the values and the order of the calls together.
 */
#pragma once
#include <QStringList>
#include <QWidget>

#include "shell/WindowCalls.h"

/// A window that calls the user windows: it records every call back it receives.
class FakeCaller : public QWidget, public SyncUpdateTarget, public InputDataTarget {
public:
    explicit FakeCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override
    {
        calls << QStringLiteral("SyncUpdate(%1,%2)").arg(eUpdateMode).arg(nCode);
    }
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override
    {
        // A null sender is written as an empty name. The two strings go in through one arg() call,
        // so a "%4" inside sName is not filled in by sStand.
        calls << QStringLiteral("InputData(%1,%2,%3,%4)")
                     .arg(frmTemp ? frmTemp->objectName() : QString())
                     .arg(nCode)
                     .arg(sName, sStand);
    }
    QStringList calls;
};
