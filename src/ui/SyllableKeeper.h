#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class InputClock;
class QWidget;

/// Keeps the syllable a box was composing when the focus leaves the program for another one.
///
/// When the user gives the focus to another program that also uses the input method (ibus), the input
/// method moves its own focus there first, and ends the syllable this program was composing by clearing
/// it, without committing it: 최영호 typed into a box and the focus given to another program left 최영.
/// The box loses the focus a moment later. A syllable cleared so is told apart by what came before it:
/// it was shown being composed, no key was pressed since (a key that clears the syllable, Backspace on its
/// last jamo, comes first), the box's text is as it was, and the box is the next to lose the focus, to
/// another program. It is then committed into the box, as it would have been had the box lost the focus
/// first (Qt commits what is being composed as the program's window loses the focus).
class SyllableKeeper final : public QObject {
    Q_OBJECT

public:
    explicit SyllableKeeper(InputClock& clock, QObject* parent = nullptr);

    /// Installs one on the application, on the program's input clock.
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Composing {
        QPointer<QWidget> box;
        QString syllable;
        /// The box's text around what is being composed.
        QString text;
        /// The last key press when the syllable was shown.
        std::optional<quint32> keyPress;
    };
    bool unchanged(const Composing& composing) const;

    InputClock& m_clock;
    /// The syllable shown being composed last.
    std::optional<Composing> m_composing;
    /// A syllable the input method cleared on its own, until its box loses the focus or anything else
    /// comes.
    std::optional<Composing> m_cleared;
};
