/*
 * Adds up column values as the engine's own sum does: exactly in 64-bit integers at first, then in
 * floating point with a running error term. EngineNumber::of turns a field into a number, and
 * EngineTotal::add takes these one at a time. The first number that is no integer, or an integer
 * overflow, moves the total over to floating point for good, and value() gives the result as a
 * double in either state.
 */
#include "db/EngineTotal.h"

#include <sqlite3.h>

#include <cmath>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/QueryRow.h"

namespace {

/// Whole numbers from this size on are added in two parts, as the engine adds them.
constexpr qint64 kLarge = 4503599627370496LL;

}  // namespace

EngineNumber EngineNumber::ofInteger(qint64 value)
{
    EngineNumber n;
    n.m_kind = Kind::Integer;
    n.m_value.integer = value;
    return n;
}

EngineNumber EngineNumber::ofReal(double value)
{
    EngineNumber n;
    n.m_kind = Kind::Other;
    n.m_value.real = value;
    return n;
}

EngineNumber EngineNumber::of(const QueryRow& row, int index)
{
    switch (row.fieldKind(index)) {
    case QueryRow::Kind::Null: return {};
    case QueryRow::Kind::Integer: return ofInteger(row.fieldInteger(index));
    case QueryRow::Kind::Text: {
        // The engine's own reading of a text as a number, on a copy of the field: a text that is wholly a
        // whole number counts as one.
        sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(row.m_stmt, index));
        // The copy is null where memory ran out; past this point it is owned here and must be
        // freed after the number is read from it.
        if (!copy)
            throw AppError(DBError::kFail, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
        // Text "12" becomes the integer 12, "12.5" the real 12.5, and "abc" the real 0, which
        // still makes a total approximate.
        const EngineNumber n = sqlite3_value_numeric_type(copy) == SQLITE_INTEGER ? ofInteger(sqlite3_value_int64(copy))
                                                                                  : ofReal(sqlite3_value_double(copy));
        sqlite3_value_free(copy);
        return n;
    }
    default: return ofReal(row.fieldDouble(index));
    }
}

// Compensated addition: what rounding drops from the sum is gathered in m_error. With a sum of
// 1e16 and a value of 1, t stays 1e16 and the 1 goes to m_error. The larger operand must come
// first in the subtraction, or the lost part is not recovered.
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
        // The remainder has the value's sign, and the rest is a multiple of 16384, which a double
        // holds exactly: 4503599627370497 splits into 4503599627370496 and 1.
        const qint64 small = value % 16384;
        step(double(value - small));
        step(double(small));
    } else {
        step(double(value));
    }
}

// Carries the exact integer total over into the sum and error pair, overwriting both, so it must
// run before the first step.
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
    if (value.kind() == Kind::Null)
        return;
    if (!m_approximate) {
        if (value.kind() != Kind::Integer) {
            start(m_integer);
            m_approximate = true;
            step(value.real());
        } else if (qint64 sum = 0; !__builtin_add_overflow(m_integer, value.integer(), &sum)) {
            m_integer = sum;
        } else {
            // On overflow m_integer still holds the total without this value, which is then added
            // as a floating-point step.
            start(m_integer);
            m_approximate = true;
            stepInteger(value.integer());
        }
    } else if (value.kind() == Kind::Integer) {
        stepInteger(value.integer());
    } else {
        step(value.real());
    }
}

double EngineTotal::value() const
{
    if (!m_approximate)
        return double(m_integer);
    double r = m_sum;
    // Once the sum is infinite, the error term turns into NaN; leaving it out keeps the result
    // infinite.
    if (!std::isinf(m_error) && !std::isnan(m_error))
        r += m_error;
    return r;
}
