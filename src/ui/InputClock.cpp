#include "ui/InputClock.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <xcb/xcb.h>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "ui/KeyKinds.h"
#include "ui/KeyPacer.h"

namespace {

/// How long the least difference of a span is kept after the span has ended (two spans are read).
constexpr qint64 kSpanMs = 5 * 60 * 1000;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

/// The time a test holds the clock at.
std::optional<qint64>& heldTime()
{
    static std::optional<qint64> held;
    return held;
}

/// How far a test moved the clock ahead of the monotonic clock: kept once it lets the clock go, so that
/// the clock never runs back.
qint64& heldLead()
{
    static qint64 lead = 0;
    return lead;
}

qint64 monotonicNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr unsigned char kXKeyPress = 2;

// The stamp of an X event as the X server sends it: key presses and releases, button presses and
// releases and pointer motion carry it in the four bytes after the type, detail and sequence number.
std::optional<quint32> xEventStamp(const void* message)
{
    const auto* bytes = static_cast<const unsigned char*>(message);
    switch (bytes[0] & 0x7F) {
    case 2:  // KeyPress
    case 3:  // KeyRelease
    case 4:  // ButtonPress
    case 5:  // ButtonRelease
    case 6:  // MotionNotify
    {
        quint32 stamp = 0;
        std::memcpy(&stamp, bytes + 4, sizeof stamp);
        return stamp;
    }
    default: return std::nullopt;
    }
}

}  // namespace

// Notes the stamps of the input as the window system hands it over: on X as the events are read (the
// keys an input method takes never become events of the program), elsewhere from the events the
// platform delivers.
class InputClock::Watcher final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit Watcher(InputClock& clock) : m_clock(clock)
    {
        QCoreApplication::instance()->installEventFilter(this);
        KeyPacer::installBehind(*this);
    }
    ~Watcher() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t") {
            if (const std::optional<quint32> stamp = xEventStamp(message)) {
                m_clock.note(*stamp, localNow());
                if ((static_cast<const unsigned char*>(message)[0] & 0x7F) == kXKeyPress) {
                    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
                    XKeyboardMap* map = XKeyboardMap::program();
                    m_clock.noteKeyPress(*stamp, !map || map->kindOf(key->detail, key->state) != KeyKind::Neutral);
                }
            }
        }
        return false;
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->spontaneous() && isInput(event->type())) {
            if (const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp()) {
                m_clock.note(quint32(stamp), localNow());
                if (event->type() == QEvent::KeyPress)
                    m_clock.noteKeyPress(quint32(stamp), keyKindOf(*static_cast<QKeyEvent*>(event)) != KeyKind::Neutral);
            }
        }
        return false;
    }

private:
    InputClock& m_clock;
};

InputClock::InputClock() = default;

InputClock::~InputClock() = default;

qint64 InputClock::localNow()
{
    if (heldTime())
        return *heldTime();
    return monotonicNow() + heldLead();
}

InputClock::Held::Held()
{
    heldTime() = localNow();
}

InputClock::Held::~Held()
{
    heldLead() = std::max(heldLead(), *heldTime() - monotonicNow());
    heldTime().reset();
}

void InputClock::Held::advance(qint64 ms)
{
    *heldTime() += ms;
}

bool InputClock::Held::active()
{
    return heldTime().has_value();
}

bool InputClock::notAfter(quint32 stamp, quint32 other)
{
    return qint32(stamp - other) <= 0;
}

void InputClock::note(quint32 stamp, qint64 local)
{
    const quint32 offset = quint32(local) - stamp;
    if (!m_current.valid || local - m_current.start >= kSpanMs) {
        m_previous = m_current;
        m_current = {offset, local, true};
        return;
    }
    // A smaller difference is an event that arrived with less delay.
    if (qint32(offset - m_current.offset) < 0)
        m_current.offset = offset;
}

void InputClock::noteKeyPress(quint32 stamp, bool inRhythm)
{
    m_lastKeyPress = stamp;
    // The same press seen again (the window system's event, then Qt's), or one noted after a later one.
    if (!inRhythm || (!m_presses.empty() && notAfter(stamp, m_presses.back().stamp)))
        return;
    Press press{stamp, std::nullopt, false};
    if (!m_presses.empty()) {
        const quint32 gap = stamp - m_presses.back().stamp;
        if (gap <= kFreshStartMs) {
            press.gap = gap;
            // The first gaps after a fresh start make the rhythm, however long: at a slow pace each would
            // otherwise be a pause against the least one, and no rhythm would ever form.
            int gapsBefore = 0;
            for (auto i = m_presses.rbegin(); i != m_presses.rend() && i->gap && gapsBefore < kStartingGaps; ++i)
                ++gapsBefore;
            // A gap at least twice the longest of the rhythm (a look away) is left out of it; one that is a
            // pause by less (an uneven hand's) goes into it, so that the rhythm follows an uneven pace.
            const quint32 longest = longestGap(m_presses.size() - 1);
            press.leftOut = gapsBefore >= kStartingGaps && gap >= std::max(kLeastPauseMs, 2 * longest);
        }
    }
    m_presses.push_back(press);
    // Enough presses to find the last gaps of the rhythm behind a few left out.
    constexpr size_t kKept = 4 * kRhythmGaps;
    while (m_presses.size() > kKept)
        m_presses.pop_front();
}

void InputClock::leaveOutOfRhythm(quint32 stamp)
{
    for (auto press = m_presses.rbegin(); press != m_presses.rend(); ++press) {
        if (press->stamp == stamp) {
            press->leftOut = true;
            return;
        }
        if (notAfter(press->stamp, stamp))
            return;
    }
}

quint32 InputClock::longestGap(size_t index) const
{
    quint32 longest = 0;
    int gaps = 0;
    for (size_t i = index + 1; i-- > 0 && gaps < kRhythmGaps;) {
        const Press& press = m_presses[i];
        if (!press.gap)
            break;
        if (press.leftOut)
            continue;
        longest = std::max(longest, *press.gap);
        ++gaps;
    }
    return longest;
}

quint32 InputClock::pauseAfter(size_t index) const
{
    const quint32 longest = longestGap(index);
    return std::max(kLeastPauseMs, longest + longest / 2);
}

quint32 InputClock::lookAfter(size_t index) const
{
    return std::max(pauseAfter(index), 2 * longestGap(index));
}

std::optional<size_t> InputClock::pressBefore(quint32 stamp) const
{
    // The last noted, or the one before it when this one is noted already.
    size_t index = m_presses.size();
    while (index > 0 && notAfter(stamp, m_presses[index - 1].stamp))
        --index;
    if (index == 0)
        return std::nullopt;
    return index - 1;
}

bool InputClock::brokeBefore(quint32 stamp, quint32 (InputClock::*breakAfter)(size_t) const) const
{
    const std::optional<size_t> before = pressBefore(stamp);
    if (!before)
        return true;
    const quint32 gap = stamp - m_presses[*before].stamp;
    return gap > kFreshStartMs || gap >= (this->*breakAfter)(*before);
}

bool InputClock::pausedBefore(quint32 stamp) const
{
    return brokeBefore(stamp, &InputClock::pauseAfter);
}

bool InputClock::lookedBefore(quint32 stamp) const
{
    return brokeBefore(stamp, &InputClock::lookAfter);
}

quint32 InputClock::pauseAfterLastKey() const
{
    return m_presses.empty() ? kLeastPauseMs : pauseAfter(m_presses.size() - 1);
}

quint32 InputClock::lookAfterLastKey() const
{
    return m_presses.empty() ? kLeastPauseMs : lookAfter(m_presses.size() - 1);
}

std::optional<quint32> InputClock::stampAt(qint64 local) const
{
    if (!m_current.valid)
        return std::nullopt;
    quint32 offset = m_current.offset;
    if (m_previous.valid && qint32(m_previous.offset - offset) < 0)
        offset = m_previous.offset;
    return quint32(local) - offset;
}

void InputClock::watch()
{
    if (!m_watcher && QCoreApplication::instance())
        m_watcher = std::make_unique<Watcher>(*this);
}

InputClock& InputClock::program()
{
    static InputClock clock;
    clock.watch();
    return clock;
}
