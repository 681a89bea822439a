#pragma once
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

/// The host window's store of one control's design-time settings: keys named after the
/// properties, each with a default. A value equal to its default is not stored, and a missing key
/// reads as its default. Keys are compared as given.
class ControlPropertyStore {
public:
    /// The stored value, or `defaultValue` when the key is missing.
    QVariant read(const QString& key, const QVariant& defaultValue) const;
    /// Stores `value`, or removes the key when `value` equals `defaultValue`.
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue);
    bool contains(const QString& key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }
    void clear() { m_values.clear(); }

private:
    QVariantMap m_values;
};
