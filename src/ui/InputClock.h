#pragma once
#include <QtGlobal>
#include <deque>
#include <memory>
#include <optional>

/// When the user pressed a key, on the program's own clock.
///
/// The window system stamps every key and mouse event with the time it was made, in milliseconds on a
/// clock of its own, 32 bits wide and wrapping (on a local X server it happens to be the monotonic
/// clock, on another one it is not). The clock learns the difference between that clock and the
/// program's monotonic one from the events that arrive: each event arrives after it was made, so the
/// smallest difference seen is the one of the events that arrived with the least delay, the closest to
/// the true one. Differences older than a few minutes are let go, so that a window-system clock that runs
/// at a slightly different rate is followed.
class InputClock {
public:
    InputClock();
    ~InputClock();
    InputClock(const InputClock&) = delete;
    InputClock& operator=(const InputClock&) = delete;

    /// The program's monotonic clock in milliseconds (while a test holds it, the time held).
    static qint64 localNow();

    /// Tests: while one lives, the program's clock stands at the time it was made, moved on only by
    /// advance(), so that cases of keys stamped apart by a pause need not wait for it.
    class Held {
    public:
        Held();
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        /// Moves the clock a test holds on.
        static void advance(qint64 ms);
        /// Whether a test holds the clock.
        static bool active();
    };
    /// Whether a stamp is the same as or earlier than another, across the wrap of the 32-bit stamps.
    static bool notAfter(quint32 stamp, quint32 other);

    /// Notes an event stamped stamp that arrived at local time local.
    void note(quint32 stamp, qint64 local);
    /// The stamp of an event made at local time local; nothing before any event was noted.
    std::optional<quint32> stampAt(qint64 local) const;

    /// A break in the typing shorter than this is never a pause, at any pace: typing at 200 ms a key, a
    /// slow typist's pace, is one burst with room to spare for an uneven hand.
    static constexpr quint32 kLeastPauseMs = 350;
    /// A break longer than this is a pause at any pace, and the rhythm starts afresh after it.
    static constexpr quint32 kFreshStartMs = 5000;
    /// How many gaps between key presses, the last ones it kept, make the rhythm.
    static constexpr int kRhythmGaps = 8;
    /// How many gaps after a fresh start make the rhythm whatever their length.
    static constexpr int kStartingGaps = 3;

    /// Notes a key press, the last one the program took in. A key that is no part of the typing (a
    /// modifier alone, the Hangul key: inRhythm false) is not counted in the rhythm.
    void noteKeyPress(quint32 stamp, bool inRhythm = true);
    /// The stamp of the last key press the program took in, if any was noted.
    std::optional<quint32> lastKeyPress() const { return m_lastKeyPress; }
    /// Leaves the gap before the key pressed at stamp, noted already, out of the rhythm: a key that a window
    /// dropped went nowhere, and the time the clerk took over it tells nothing of the typing's pace. The
    /// key still ends the gap before the next one.
    void leaveOutOfRhythm(quint32 stamp);

    /// Whether the key pressed at stamp came after a pause of the user's: a break in the user's own
    /// rhythm, a gap after the key press before it (in the rhythm) at least as long as pauseAfter() that
    /// press. Whether the key itself was noted already or not; true when no key was pressed before it.
    bool pausedBefore(quint32 stamp) const;
    /// Whether the key pressed at stamp came after a look away from the keys: a gap after the key press
    /// before it (in the rhythm) at least as long as a pause and twice the longest of the last kRhythmGaps
    /// gaps of the rhythm, the break the rhythm leaves out as no part of the typing. An uneven hand's gap
    /// that passes for a pause by a little (half as long again as the longest before it) is none: a window
    /// that only such a gap showed the clerk was not read. True when no key was pressed before it.
    bool lookedBefore(quint32 stamp) const;
    /// How long a gap after the last key press noted in the rhythm is a look away (lookedBefore).
    quint32 lookAfterLastKey() const;
    /// How long a gap after the last key press noted in the rhythm is a pause: kLeastPauseMs, or half as
    /// long again as the longest of the last kRhythmGaps gaps of the rhythm, whichever is longer. The rhythm
    /// leaves out a gap at least twice as long as the longest before it (a look away from the keys), but
    /// keeps one that was a pause by less (an uneven hand's), and the first kStartingGaps after a fresh
    /// start whatever their length.
    quint32 pauseAfterLastKey() const;

    /// Notes from now on every key and mouse event that the window system hands to the program (as it
    /// takes them in, before any input method sees a key: behind the key pacer) until the clock is
    /// destroyed.
    void watch();

    /// The clock the program's windows read, watching from its first use on.
    static InputClock& program();

private:
    struct Span {
        /// Local time minus stamp, modulo 2^32: the least seen in the span.
        quint32 offset = 0;
        qint64 start = 0;
        bool valid = false;
    };
    /// A key press of the rhythm, the gap after the one before it (none: the rhythm started afresh with
    /// it), and whether the rhythm leaves that gap out.
    struct Press {
        quint32 stamp = 0;
        std::optional<quint32> gap;
        bool leftOut = false;
    };
    /// The longest gap of the rhythm up to the press at index in m_presses, and the pause after that press.
    quint32 longestGap(size_t index) const;
    quint32 pauseAfter(size_t index) const;
    quint32 lookAfter(size_t index) const;
    /// The index in m_presses of the press before the key pressed at stamp, whether that key was noted
    /// already or not; none when no press came before it.
    std::optional<size_t> pressBefore(quint32 stamp) const;
    /// Whether the gap before the key pressed at stamp is at least `breakAfter` the press before it (or the
    /// rhythm starts afresh); true when no key was pressed before it.
    bool brokeBefore(quint32 stamp, quint32 (InputClock::*breakAfter)(size_t) const) const;

    Span m_current;
    Span m_previous;
    std::optional<quint32> m_lastKeyPress;
    /// The last key presses of the rhythm, oldest first.
    std::deque<Press> m_presses;

    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};
