#pragma once
#include <QString>
#include <stdexcept>

/// A run-time failure with the number and description that the error boxes show.
/// Thrown inside a procedure and caught by the procedure's own guard; it never crosses a module's
/// public boundary unless the operation says so (such as a statement run "with raise").
class AppError : public std::runtime_error {
public:
    /// Whose words the description is.
    enum class Words {
        /// The words of what failed (the engine, a peer, the runtime): a box shows them after the failure's
        /// number ("Error 3011: no such table: ...").
        Failure,
        /// The program's own text for the clerk (what happened, to which file, and what to do): a box shows it
        /// alone, the number telling the clerk nothing more. Set where such a text is made.
        Own,
    };

    AppError(long number, const QString& description, Words words = Words::Failure)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_words(words)
    {
    }
    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    Words words() const { return m_words; }
    /// Whether the description is the program's own text for the clerk (Words::Own).
    bool inOwnWords() const { return m_words == Words::Own; }

private:
    long m_number;
    QString m_description;
    Words m_words;
};
