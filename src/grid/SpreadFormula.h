#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

/// Formulas of grid cells in relative row-column notation: "SUM(RC3: RC10)", "RC[-1]*2", "R1C1+R[1]C".
///
/// A reference is R and C, each followed by nothing (the formula cell's own row or column), a number (that
/// row or column) or a number in brackets (that many rows or columns away). Supported: numbers, references,
/// + - * /, unary minus, parentheses, and SUM over references and ranges (ref:ref) separated by commas.
/// Blanks are ignored. Empty and non-numeric cells count 0.
namespace SpreadFormula {

/// Numeric value of the cell at (col, row), reached through the grid; depth guards nested formulas.
using CellValue = std::function<double(int col, int row, int depth)>;

/// Evaluates formula for the cell at (col, row). Returns nothing when the text is not a formula this
/// grammar reads, divides by zero or nests deeper than a cycle allows.
std::optional<double> evaluate(const QString& formula, int col, int row, const CellValue& cellValue, int depth = 0);

/// A block of cells a formula reads (grid coordinates, first <= last).
struct CellRange {
    int col1 = 0;
    int row1 = 0;
    int col2 = 0;
    int row2 = 0;
};

/// The cells the formula of the cell at (col, row) reads: each reference and each range of a SUM, relative
/// references resolved from (col, row). A formula this grammar does not read gives the references found
/// before the fault; references to row or column 0 or less are left out (they read no cell).
std::vector<CellRange> references(const QString& formula, int col, int row);

/// Depth beyond which a chain of formula cells counts as a cycle.
inline constexpr int kMaxDepth = 64;

}  // namespace SpreadFormula
