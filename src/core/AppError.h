#pragma once
#include <QString>
#include <stdexcept>

/// A run-time failure with the number and description that the error boxes show.
/// Thrown inside a procedure and caught by the procedure's own guard; it never crosses a module's
/// public boundary unless the operation says so (such as a statement run "with raise").
class AppError : public std::runtime_error {
public:
    AppError(long number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }
    long number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    long m_number;
    QString m_description;
};
