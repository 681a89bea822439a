#include "db/EngineTotal.h"

#include <cmath>

#include "db/QueryRow.h"

namespace {

/// Whole numbers from this size on are added in two parts, as the engine adds them.
constexpr qint64 kLarge = 4503599627370496LL;

}  // namespace

EngineNumber EngineNumber::of(const QueryRow& row, int index)
{
    EngineNumber n;
    switch (row.fieldKind(index)) {
    case QueryRow::Kind::Null: break;
    case QueryRow::Kind::Integer:
        n.kind = Kind::Integer;
        n.integer = row.fieldInteger(index);
        break;
    default:
        n.kind = Kind::Other;
        n.real = row.fieldDouble(index);
        break;
    }
    return n;
}

void EngineTotal::step(double value)
{
    // volatile keeps the compiler from folding the compensation away.
    volatile double s = m_sum;
    volatile double r = value;
    volatile double t = s + r;
    if (std::fabs(s) > std::fabs(r))
        m_error += (s - t) + r;
    else
        m_error += (r - t) + s;
    m_sum = t;
}

void EngineTotal::stepInteger(qint64 value)
{
    if (value <= -kLarge || value >= kLarge) {
        const qint64 small = value % 16384;
        step(double(value - small));
        step(double(small));
    } else {
        step(double(value));
    }
}

void EngineTotal::start(qint64 value)
{
    if (value <= -kLarge || value >= kLarge) {
        const qint64 small = value % 16384;
        m_sum = double(value - small);
        m_error = double(small);
    } else {
        m_sum = double(value);
        m_error = 0;
    }
}

void EngineTotal::add(const EngineNumber& value)
{
    using Kind = EngineNumber::Kind;
    if (value.kind == Kind::Null)
        return;
    if (!m_approximate) {
        if (value.kind != Kind::Integer) {
            start(m_integer);
            m_approximate = true;
            step(value.real);
        } else if (qint64 sum = 0; !__builtin_add_overflow(m_integer, value.integer, &sum)) {
            m_integer = sum;
        } else {
            start(m_integer);
            m_approximate = true;
            stepInteger(value.integer);
        }
    } else if (value.kind == Kind::Integer) {
        stepInteger(value.integer);
    } else {
        step(value.real);
    }
}

double EngineTotal::value() const
{
    if (!m_approximate)
        return double(m_integer);
    double r = m_sum;
    if (!std::isinf(m_error) && !std::isnan(m_error))
        r += m_error;
    return r;
}
