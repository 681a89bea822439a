#include "core/Clock.h"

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
    return fixedMoment() ? fixedMoment()->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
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
