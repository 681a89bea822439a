#pragma once
#include <QString>
#include <functional>
#include <optional>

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

/// Depth beyond which a chain of formula cells counts as a cycle.
inline constexpr int kMaxDepth = 64;

}  // namespace SpreadFormula
