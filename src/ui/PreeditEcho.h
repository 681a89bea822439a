#pragma once
#include <QObject>
#include <QString>

/// Drops the input method's second commit of a syllable that Qt has already committed.
///
/// When the focus leaves a box while a syllable is being composed in it (a click on the next box or
/// cell), Qt commits the syllable to the box it leaves, then tells the input method to reset. The Korean
/// input method commits the syllable it was composing once more as it resets, a moment later, into
/// whatever has the focus by then: 경비 typed in a cell and a click on the next one gave that cell "비"
/// ahead of what was typed in it. That second commit is told apart by what came before it: the same text
/// committed just before, as it was shown being composed, and nothing composed since. The input method
/// composes every syllable it commits, so that a commit of the same syllable twice in a row with nothing
/// composed between is never typed.
class PreeditEcho final : public QObject {
    Q_OBJECT

public:
    explicit PreeditEcho(QObject* parent = nullptr);

    /// Installs one on the application being made.
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The text shown as being composed last.
    QString m_composing;
    /// The text committed last as it was shown being composed, until something else comes.
    QString m_committed;
};
