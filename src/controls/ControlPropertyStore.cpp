/*
 * Keeps only the settings that differ from their default in one map, so defaults always come from
 * the caller.
 */
#include "controls/ControlPropertyStore.h"

QVariant ControlPropertyStore::read(const QString& key, const QVariant& defaultValue) const
{
    return m_values.value(key, defaultValue);
}

void ControlPropertyStore::write(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    if (value == defaultValue)
        m_values.remove(key);
    else
        m_values.insert(key, value);
}
