/*
 * Reads a cell formula in row-column notation and either computes its value or lists the cells it
 * refers to. Both entry points trim the text, drop one leading "=" and hand the rest to the same
 * parser, which works straight on the characters. Precedence comes from the calls: expr() adds
 * what term() multiplies, and term() takes its operands from factor(). They share the read
 * position and the failure flag; once the flag is set no value is returned, though ranges already
 * collected stay.
 */
#include "grid/SpreadFormula.h"

#include <cmath>

namespace SpreadFormula {
namespace {

struct Ref {
    int col = 0;
    int row = 0;
};

// A recursive-descent reader over the formula text; any error sets m_failed and the result is dropped.
// With a list of ranges given, it only collects the cells the formula reads: no cell is read and no
// value can fail.
class Parser {
public:
    // The text and the callback are kept by reference, so both must outlive the parser.
    Parser(const QString& text, int col, int row, const CellValue& cellValue, int depth)
        : m_text(text), m_col(col), m_row(row), m_cellValue(cellValue), m_depth(depth)
    {
    }
    Parser(const QString& text, int col, int row, std::vector<CellRange>& reads)
        : m_text(text), m_col(col), m_row(row), m_cellValue(noCells()), m_depth(0), m_reads(&reads)
    {
    }

    std::optional<double> run()
    {
        const double v = expr();
        skipBlanks();
        // Text left over is an error too: "1+2)" stops at the bracket with the value 3 and is
        // still refused. The last test refuses a result that overflowed to infinity.
        if (m_failed || m_pos != m_text.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

private:
    // The null character given at the end of the text matches nothing the grammar asks for, so
    // callers need no end test of their own. Upper case lets "rc1" read as "RC1".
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
        // A loop instead of a recursive call keeps the operators left to right: 8-3-2 gives 3, not
        // 7.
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
                // While collecting, every cell reads as 0, so in "R1C1/R1C2+R1C3" a failing
                // division would lose R1C3. The quotient means nothing then and is dropped with
                // the result.
                if (d == 0.0 && !m_reads)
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
        // peek() has already passed the blanks, so the comparison starts at the word itself. The
        // bracket belongs to it: "SUM (" is refused.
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
        // With own = 5, "[-2]" gives 3, "2" gives 2 and no digits give 5. Blanks are not skipped
        // inside a reference, so "R [1]C" fails.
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
        // A relative reference can resolve to before the first row or column: R[-1]C in row 1
        // gives row 0.
        if (r.col < 1 || r.row < 1) {
            m_failed = true;
            return 0;
        }
        if (m_reads) {
            m_reads->push_back(CellRange{r.col, r.row, r.col, r.row});
            return 0;
        }
        // The callback gets the next depth, so that a nested evaluate() can tell how long the
        // chain already is.
        return m_cellValue(r.col, r.row, m_depth + 1);
    }
    static const CellValue& noCells()
    {
        // Static because m_cellValue is a reference and would dangle on a temporary.
        static const CellValue none = [](int, int, int) { return 0.0; };
        return none;
    }
    double sum()
    {
        double total = 0;
        do {
            // An argument that begins with R is taken as a reference or range and nothing more:
            // "SUM(2*R1C1)" is read by expr(), while "SUM(R1C1*2)" fails at the "*".
            if (peek() == 'R') {
                const Ref a = ref();
                if (accept(':')) {
                    const Ref b = ref();
                    if (m_failed)
                        return 0;
                    if (m_reads) {
                        // The corners may come in either order, and the part before row or column
                        // 1 is cut off: rows -1 to 2 are noted as rows 1 to 2.
                        const int col1 = std::max(1, std::min(a.col, b.col));
                        const int row1 = std::max(1, std::min(a.row, b.row));
                        if (std::max(a.col, b.col) >= 1 && std::max(a.row, b.row) >= 1)
                            m_reads->push_back(CellRange{col1, row1, std::max(a.col, b.col), std::max(a.row, b.row)});
                        // A range reaching row or column 0 reads no cell there, and fails when evaluated.
                        if (std::min(a.col, b.col) < 1 || std::min(a.row, b.row) < 1)
                            m_failed = true;
                        // Goes to the loop's condition, which stops on a failure and otherwise
                        // looks for the next comma.
                        continue;
                    }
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
    std::vector<CellRange>* m_reads = nullptr;
    bool m_failed = false;
};

}  // namespace

std::optional<double> evaluate(const QString& formula, int col, int row, const CellValue& cellValue, int depth)
{
    // Depths 0 to 64 are evaluated and 65 is refused, which ends a formula that reaches itself
    // through the callback.
    if (depth > kMaxDepth)
        return std::nullopt;
    QString text = formula.trimmed();
    if (text.startsWith('='))
        text.remove(0, 1);
    if (text.isEmpty())
        return std::nullopt;
    return Parser(text, col, row, cellValue, depth).run();
}

std::vector<CellRange> references(const QString& formula, int col, int row)
{
    std::vector<CellRange> reads;
    QString text = formula.trimmed();
    if (text.startsWith('='))
        text.remove(0, 1);
    // The result is ignored: on a fault the ranges found up to there are still returned.
    if (!text.isEmpty())
        Parser(text, col, row, reads).run();
    return reads;
}

}  // namespace SpreadFormula
