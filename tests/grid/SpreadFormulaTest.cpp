// Formulas in relative row-column notation, evaluated against a small table of cell values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/SpreadFormula.h"

namespace {

// Cell (c, r) holds c * 10 + r, except (9, 9) which refers to itself.
double cellValue(int c, int r, int depth)
{
    // The cell asks for its own value again with the same formula and position, so only depth
    // tells one round from the next. It has to be handed on, or a limit on nesting would have
    // nothing to count.
    if (c == 9 && r == 9) {
        const auto v = SpreadFormula::evaluate("RC", 9, 9, cellValue, depth);
        // The callback returns a plain double, so a nested formula without a value is passed on as
        // NaN. The R9C9 case still expects no value in the end, not NaN.
        return v ? *v : std::nan("");
    }
    return c * 10 + r;
}

struct Case {
    const char* name;
    const char* formula;
    std::optional<double> expected;
};

// Offsets in brackets count from the formula cell: R[-1]C[-2] is row 1, column 4, hence 41. The
// precedence case gives 12 + 44 - 3 = 53; working strictly left to right would give 65.
TEST(SpreadFormulaTest, EvaluatesReferencesRangesAndArithmeticFromTheFormulaCell)
{
    // The formula cell is column 6, row 2.
    const Case cases[] = {
        {"row sum with a blank after the colon", "SUM(RC3: RC5)", 32 + 42 + 52},
        {"absolute row and column", "R1C1", 11},
        {"relative offsets", "R[-1]C[-2]", 41},
        {"own cell's column, absolute row", "R3C", 63},
        {"sum of a block", "SUM(R1C1:R2C2)", 11 + 12 + 21 + 22},
        {"sum of list", "sum(RC1, RC2, 5)", 12 + 22 + 5},
        {"arithmetic and precedence", "RC1 + RC2 * 2 - (4 - 1)", 12 + 44 - 3},
        {"leading equals sign", "=RC1/2", 6},
        {"unary minus", "-RC1", -12},
        {"division by zero", "RC1/0", std::nullopt},
        {"reference before the first column", "RC[-6]", std::nullopt},
        {"unknown text", "AVERAGE(RC1)", std::nullopt},
        {"trailing garbage", "RC1)", std::nullopt},
        {"empty", "", std::nullopt},
        {"cycle through a cell", "R9C9", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = SpreadFormula::evaluate(c.formula, 6, 2, cellValue);
        // Ends the test when only one side has a value, so *v below is read only when it holds
        // one.
        ASSERT_EQ(c.expected.has_value(), v.has_value()) << c.name;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*c.expected, *v) << c.name;
        }
    }
}

// The cells a formula reads, as the grid's index of formula readers takes them.
TEST(SpreadFormulaTest, ListsTheCellsAFormulaReads)
{
    struct RefCase {
        const char* name;
        const char* formula;
        // Column comes before row in each corner: {3, 2, 5, 2} is columns 3 to 5 of row 2. Ranges
        // are expected in the order of the formula text, unsorted.
        std::vector<SpreadFormula::CellRange> expected;
    };
    // The formula cell is column 6, row 2.
    const RefCase cases[] = {
        {"row sum", "SUM(RC3: RC5)", {{3, 2, 5, 2}}},
        {"block given bottom-up", "SUM(R4C2:R1C1)", {{1, 1, 2, 4}}},
        {"references and arithmetic", "=RC1 + R[1]C[-2] * 2", {{1, 2, 1, 2}, {4, 3, 4, 3}}},
        {"division by a cell that is zero now still reads it", "RC1/RC2", {{1, 2, 1, 2}, {2, 2, 2, 2}}},
        {"nested expression in a sum", "SUM(2*RC1, R1C1)", {{1, 2, 1, 2}, {1, 1, 1, 1}}},
        {"no references", "1+2", {}},
        {"reference before the first column reads nothing", "RC[-6]", {}},
        {"text that is no formula", "AVERAGE(RC1)", {}},
    };
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SpreadFormula::CellRange> refs = SpreadFormula::references(c.formula, 6, 2);
        // Has to stop on a mismatch, as the loop indexes expected by the size of refs.
        ASSERT_EQ(c.expected.size(), refs.size());
        for (size_t i = 0; i < refs.size(); ++i) {
            EXPECT_EQ(c.expected[i].col1, refs[i].col1);
            EXPECT_EQ(c.expected[i].row1, refs[i].row1);
            EXPECT_EQ(c.expected[i].col2, refs[i].col2);
            EXPECT_EQ(c.expected[i].row2, refs[i].row2);
        }
    }
}

}  // namespace
