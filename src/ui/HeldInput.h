#pragma once
#include <QtGlobal>

class QWidget;

/// Keeps what the user types while the program makes the user wait without giving anything the
/// keyboard (the floating message of a save), and hands it on afterwards as if it had been typed only
/// then.
///
/// While a HeldInput lives, every key press and release and every text of the input method that reaches
/// the program is kept instead of reaching its widget, and mouse presses, releases and wheel turns are
/// dropped except on the window given (as a modal window drops them); the release of a button pressed
/// before the hold began still reaches the widget pressed, so that no press is left without its end.
/// When the last HeldInput ends, the kept input goes, in the order typed and one piece per turn of the
/// event loop, to whatever has the keyboard then: the code that waited has gone on first (a save has
/// cleared its dialog and moved the focus), and a key that opens a window of its own is followed by the
/// next keys in that window. Input that arrives while kept input is still waiting joins the end of the
/// queue, so nothing overtakes it.
class HeldInput {
public:
    /// Starts holding; clicks still reach the window open (and its children), when given.
    explicit HeldInput(const QWidget* open = nullptr);
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    /// Kept input is still waiting to be handed on (or a hold is running).
    static bool pending();
    /// How many events the program's input has passed through the filter of the holds: it looks at
    /// events only while a hold runs or kept input waits.
    static quint64 filterCalls();

private:
    const QWidget* m_open;
};
