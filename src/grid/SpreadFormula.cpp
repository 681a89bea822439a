#include "grid/SpreadFormula.h"

#include <cmath>

namespace SpreadFormula {
namespace {

struct Ref {
    int col = 0;
    int row = 0;
};

// A recursive-descent reader over the formula text; any error sets m_failed and the result is dropped.
class Parser {
public:
    Parser(const QString& text, int col, int row, const CellValue& cellValue, int depth)
        : m_text(text), m_col(col), m_row(row), m_cellValue(cellValue), m_depth(depth)
    {
    }

    std::optional<double> run()
    {
        const double v = expr();
        skipBlanks();
        if (m_failed || m_pos != m_text.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

private:
    QChar peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text.at(m_pos).toUpper() : QChar();
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool accept(QChar c)
    {
        if (peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expect(QChar c)
    {
        if (!accept(c))
            m_failed = true;
    }

    double expr()
    {
        double v = term();
        for (;;) {
            if (accept('+'))
                v += term();
            else if (accept('-'))
                v -= term();
            else
                return v;
        }
    }
    double term()
    {
        double v = factor();
        for (;;) {
            if (accept('*')) {
                v *= factor();
            } else if (accept('/')) {
                const double d = factor();
                if (d == 0.0)
                    m_failed = true;
                else
                    v /= d;
            } else {
                return v;
            }
        }
    }
    double factor()
    {
        if (m_failed)
            return 0;
        const QChar c = peek();
        if (c == '-') {
            ++m_pos;
            return -factor();
        }
        if (c == '+') {
            ++m_pos;
            return factor();
        }
        if (c == '(') {
            ++m_pos;
            const double v = expr();
            expect(')');
            return v;
        }
        if (c.isDigit() || c == '.')
            return number();
        if (m_text.mid(m_pos, 4).compare(QLatin1String("SUM("), Qt::CaseInsensitive) == 0) {
            m_pos += 4;
            return sum();
        }
        if (c == 'R') {
            const Ref r = ref();
            return m_failed ? 0 : cell(r);
        }
        m_failed = true;
        return 0;
    }
    double number()
    {
        skipBlanks();
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == '.'))
            ++m_pos;
        bool ok = false;
        const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            m_failed = true;
        return v;
    }
    // One coordinate after R or C: none (own), n (absolute) or [n] (relative to own).
    int coordinate(int own)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == '[') {
            ++m_pos;
            bool negative = false;
            if (m_pos < m_text.size() && (m_text.at(m_pos) == '-' || m_text.at(m_pos) == '+'))
                negative = m_text.at(m_pos++) == '-';
            const int start = m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
            if (start == m_pos || m_pos >= m_text.size() || m_text.at(m_pos) != ']') {
                m_failed = true;
                return own;
            }
            const int n = m_text.mid(start, m_pos - start).toInt();
            ++m_pos;
            return own + (negative ? -n : n);
        }
        const int start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        return start == m_pos ? own : m_text.mid(start, m_pos - start).toInt();
    }
    Ref ref()
    {
        Ref r;
        expect('R');
        r.row = coordinate(m_row);
        if (m_pos >= m_text.size() || m_text.at(m_pos).toUpper() != 'C') {
            m_failed = true;
            return r;
        }
        ++m_pos;
        r.col = coordinate(m_col);
        return r;
    }
    double cell(const Ref& r)
    {
        if (r.col < 1 || r.row < 1) {
            m_failed = true;
            return 0;
        }
        return m_cellValue(r.col, r.row, m_depth + 1);
    }
    double sum()
    {
        double total = 0;
        do {
            if (peek() == 'R') {
                const Ref a = ref();
                if (accept(':')) {
                    const Ref b = ref();
                    if (m_failed)
                        return 0;
                    for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
                        for (int c = std::min(a.col, b.col); c <= std::max(a.col, b.col); ++c)
                            total += cell(Ref{c, r});
                } else {
                    total += cell(a);
                }
            } else {
                total += expr();
            }
        } while (!m_failed && accept(','));
        expect(')');
        return total;
    }

    const QString& m_text;
    int m_pos = 0;
    int m_col;
    int m_row;
    const CellValue& m_cellValue;
    int m_depth;
    bool m_failed = false;
};

}  // namespace

std::optional<double> evaluate(const QString& formula, int col, int row, const CellValue& cellValue, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    QString text = formula.trimmed();
    if (text.startsWith('='))
        text.remove(0, 1);
    if (text.isEmpty())
        return std::nullopt;
    return Parser(text, col, row, cellValue, depth).run();
}

}  // namespace SpreadFormula
