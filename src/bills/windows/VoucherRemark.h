#pragma once
#include <QString>
#include <vector>

/// The remark of a bill as the voucher prints it in its box beside the receiving site (94-261 mm
/// across, 163-187 mm down), with the closing texts that some copies print in the same box. One layout
/// serves the print and the check when the bill is saved, so that a remark the save takes is the
/// remark the paper shows whole.
///
/// The remark prints from 98 mm, its first line at 165 mm, its lines a little more than the height of
/// their font apart (never closer, so that no two lines touch). A typed line stands whole beside a
/// closing text where it keeps clear of it; otherwise it goes under the closing text. A typed line
/// wider than the box is wrapped at blanks (a word wider than the box between its letters) over lines
/// across the box; every typed line starts a line of its own; empty lines at the end are left out. The
/// remark prints at 10 points, or at the largest size down to kMinimumSize at which it stands whole in
/// the box; never smaller. A remark that does not fit even then (one stored before it was checked)
/// prints the lines that fit, the last ending in "…".
///
/// Texts are measured in the voucher's font at the printer's resolution, whatever the job draws on.
namespace VoucherRemark {

/// The size a remark prints at when it fits, and the smallest it is ever printed at, points.
constexpr int kSize = 10;
constexpr int kMinimumSize = 7;

/// A text of the form below the items that only some copies carry: the closing sentence and the
/// signature line, centred between x1 and kClosingRight at kClosingSize points, bold.
struct ClosingText {
    QString text;
    double y;
    double x1;
};
constexpr double kClosingRight = 261;
constexpr int kClosingSize = 12;
/// The closing texts of a copy (none for "(반출현장보관)").
std::vector<ClosingText> ClosingTexts(const QString& copyName);

/// The remark laid out on one copy.
struct Layout {
    struct Line {
        double top = 0;  ///< mm from the top of the form
        QString text;
    };
    double left = 0;  ///< mm, every line's left edge
    int size = kSize;
    std::vector<Line> lines;
    /// False when the remark did not fit at kMinimumSize and was cut.
    bool whole = true;
};
Layout Lay(const QString& remark, const QString& copyName);

/// Empty when the remark prints whole on every copy that the copy kind prints ("(전체)": all three);
/// else the message that refuses it at the save, with the room of the tightest copy it does not fit.
QString Refusal(const QString& remark, const QString& copyKind);
/// Empty when the remark prints whole on every copy of the copy kind; else the question asked before
/// such a voucher is previewed and printed: the remark would print cut, the room of the tightest copy,
/// and whether to print all the same.
QString PrintQuestion(const QString& remark, const QString& copyKind);

}  // namespace VoucherRemark
