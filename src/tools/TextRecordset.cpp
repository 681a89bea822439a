/*
 * Keeps a table of text values, finds fields by a linear, case-sensitive name search, and reads
 * values only from the row at the current position, so a caller checks eof() before reading and
 * moves on with moveNext().
 */
#include "tools/TextRecordset.h"

#include "core/AppError.h"

void TextRecordset::appendField(const QString& name, int definedSize)
{
    if (fieldIndex(name) >= 0)
        throw AppError(3367, QStringLiteral("Object is already in collection. Cannot append."));
    m_fields.push_back({name, definedSize});
}

int TextRecordset::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name)
            return int(i);
    }
    return -1;
}

QString TextRecordset::field(int index) const
{
    if (eof())
        throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= fieldCount())
        throw AppError(3265,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    const QStringList& row = m_rows[size_t(m_position)];
    // Rows are not measured against the fields when added, so a short one reads as empty: with 3
    // fields and 2 values, index 2 gives QString().
    return index < row.size() ? row[index] : QString();
}

QString TextRecordset::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw AppError(3265,
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return field(index);
}
