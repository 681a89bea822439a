#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/UpdateMode.h"

class QWidget;

/// How the list, edit, search and entry windows call each other. A callee knows its caller only as a
/// window: it compares the caller's window name (objectName), without regard to case, with a fixed list
/// of its own (CallerNames) and calls an operation back only on a caller in that list that offers it.

/// A list or search window that re-reads one saved record into its grid.
class SyncUpdateTarget {
public:
    virtual ~SyncUpdateTarget() = default;
    /// eUpdateMode UpdateModeNew appends the record as the new last row, any other value rewrites the
    /// active row; nCode is the record's key.
    virtual void SyncUpdate(qint32 eUpdateMode, qint64 nCode) = 0;
};

/// An entry window that takes a picked or newly saved record into the lookup box whose lookup it
/// started.
class InputDataTarget {
public:
    virtual ~InputDataTarget() = default;
    /// frmTemp is the window that answers (a search or edit window), nCode the record's key, sName its
    /// name; sStand the standard of a product (empty for other records).
    virtual void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) = 0;
};

/// A fixed list of window names, compared without regard to case.
class CallerNames {
public:
    CallerNames() = default;
    CallerNames(std::initializer_list<QString> names) : m_names(names) {}
    explicit CallerNames(QStringList names) : m_names(std::move(names)) {}

    /// True when the window is given and its name is in the list.
    bool contains(const QWidget* window) const;
    bool contains(const QString& windowName) const { return m_names.contains(windowName, Qt::CaseInsensitive); }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
};

/// Calls SyncUpdate on the caller when it is in the list and offers it; true when called.
bool CallSyncUpdate(QWidget* caller, const CallerNames& accepted, qint32 eUpdateMode, qint64 nCode);

/// Calls InputData(self, nCode, sName, sStand) on the caller when it is in the list and offers it;
/// true when called.
bool CallInputData(QWidget* caller, const CallerNames& accepted, QWidget* self, qint64 nCode, const QString& sName,
                   const QString& sStand = {});
