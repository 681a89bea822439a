#pragma once
#include <QtGlobal>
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

    /// Notes a key press, the last one the program took in.
    void noteKeyPress(quint32 stamp);
    /// The stamp of the last key press the program took in, if any was noted.
    std::optional<quint32> lastKeyPress() const { return m_lastKeyPress; }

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
    Span m_current;
    Span m_previous;
    std::optional<quint32> m_lastKeyPress;

    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};
