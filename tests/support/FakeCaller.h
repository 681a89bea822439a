#pragma once
#include <QList>
#include <QWidget>
#include <utility>

#include "shell/WindowCalls.h"

/// A window standing in for a caller of the window under test (a list, a bill window), named as the
/// caller is, recording the SyncUpdate calls it gets.
class FakeCaller : public QWidget, public SyncUpdateTarget {
public:
    explicit FakeCaller(const QString& name) { setObjectName(name); }
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override { calls.append({eUpdateMode, nCode}); }
    QList<std::pair<qint32, qint64>> calls;
};
