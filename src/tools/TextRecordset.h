#pragma once
#include <QString>
#include <QStringList>
#include <vector>

/// The in-memory result of a MySQL statement: text fields with unique names, one record per row, a
/// null value read as "". It stands on its first record after filling (at its end when it has none)
/// and lives without any connection.
class TextRecordset {
public:
    struct Field {
        QString name;
        int definedSize = 0;
    };

    /// Adds a field. Throws AppError 3367 when a field of that name is there already (names are unique).
    void appendField(const QString& name, int definedSize);
    void addRecord(QStringList values) { m_rows.push_back(std::move(values)); }

    int fieldCount() const { return int(m_fields.size()); }
    const Field& fieldAt(int index) const { return m_fields.at(size_t(index)); }
    /// The position of a field by its name (exactly as made unique), -1 when there is none.
    int fieldIndex(const QString& name) const;

    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_position >= recordCount(); }
    void moveFirst() { m_position = 0; }
    void moveNext()
    {
        if (!eof())
            ++m_position;
    }
    int position() const { return m_position; }

    /// The value of the current record. Throws AppError 3021 at the end and 3265 for an unknown field.
    QString field(int index) const;
    QString field(const QString& name) const;

private:
    std::vector<Field> m_fields;
    std::vector<QStringList> m_rows;
    int m_position = 0;
};
