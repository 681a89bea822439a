#pragma once
#include <QtGlobal>

class QueryRow;

/// A value as the engine's sum aggregates take it: nothing (null), a whole number, or any other number
/// (a real as it is, a text or blob by its leading number, as the engine reads them).
class EngineNumber {
public:
    enum class Kind : quint8 { Null, Integer, Other };

    /// Nothing: a sum skips it.
    EngineNumber() = default;
    static EngineNumber ofInteger(qint64 value);
    static EngineNumber ofReal(double value);
    /// The field of a row as the engine hands it to an aggregate: a text that reads wholly as a whole
    /// number (" 12 ") is that whole number, any other text its leading number as a real ("1,000" 1,
    /// "12abc" 12, "" 0), a blob likewise.
    static EngineNumber of(const QueryRow& row, int index);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    /// The whole number (Integer only).
    qint64 integer() const { return m_value.integer; }
    /// The number (Other only).
    double real() const { return m_value.real; }

private:
    Kind m_kind = Kind::Null;
    union {
        qint64 integer = 0;
        double real;
    } m_value;
};

/// Adds numbers as the engine's TOTAL() does: whole numbers exactly while every value is one and the
/// sum fits 64 bits, then a compensated (Kahan-Babuska-Neumaier) sum of doubles; nulls are skipped.
/// The same values added in the same order give the engine's result bit for bit, so that a sum the
/// program makes from rows it reads equals the grouped sum the database would give. Every sum the
/// program makes in place of the engine's is made with it.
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
