#include "core/Clock.h"

#include <chrono>
#include <optional>

namespace {
std::optional<QDateTime>& fixedMoment()
{
    static std::optional<QDateTime> moment;
    return moment;
}
}  // namespace

namespace Clock {

QDate today()
{
    return now().date();
}

QDateTime now()
{
    return fixedMoment() ? *fixedMoment() : QDateTime::currentDateTime();
}

qint64 msecsSinceEpoch()
{
    if (fixedMoment())
        return fixedMoment()->toMSecsSinceEpoch();
    // The moment of the first look, then the steady clock's time since: a change of the system's clock
    // (a time server's step) never moves it back or on in the middle of a task.
    using Steady = std::chrono::steady_clock;
    static const qint64 firstLook = QDateTime::currentMSecsSinceEpoch();
    static const Steady::time_point firstSteady = Steady::now();
    return firstLook + std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - firstSteady).count();
}

void setNow(const QDateTime& moment)
{
    fixedMoment() = moment;
}

void advance(qint64 milliseconds)
{
    if (fixedMoment())
        *fixedMoment() = fixedMoment()->addMSecs(milliseconds);
}

void reset()
{
    fixedMoment().reset();
}

}  // namespace Clock
