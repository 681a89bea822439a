#pragma once
#include <QtGlobal>

class QueryRow;

/// A field as the engine's sum aggregates take it: nothing (null), a whole number, or any other value
/// read as the engine reads a number (a real as it is, a text by its leading number).
struct EngineNumber {
    enum class Kind : quint8 { Null, Integer, Other };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;

    /// The field of a row as the engine hands it to an aggregate.
    static EngineNumber of(const QueryRow& row, int index);
};

/// Adds numbers as the engine's TOTAL() does: whole numbers exactly while every value is one and the
/// sum fits 64 bits, then a compensated (Kahan-Babuska-Neumaier) sum of doubles; nulls are skipped.
/// The same values added in the same order give the engine's result bit for bit, so that a sum the
/// program makes from rows it reads equals the grouped sum the database would give.
class EngineTotal {
public:
    void add(const EngineNumber& value);
    /// The sum; 0 when nothing was added.
    double value() const;

private:
    void step(double value);
    void stepInteger(qint64 value);
    void start(qint64 value);
    double m_sum = 0;
    double m_error = 0;
    qint64 m_integer = 0;
    bool m_approximate = false;
};
