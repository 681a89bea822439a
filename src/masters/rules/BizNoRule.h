#pragma once
#include <QString>

/// The business registration number box of the client and business place edit windows, when the box
/// is left.
namespace BizNoRule {

/// What leaving the box gives.
struct Entry {
    /// False when the number failed the check: its message has shown, the text stays as typed and the
    /// focus goes back into the box.
    bool accepted = true;
    /// The box's text afterwards: an empty box unchanged; a number that passed BizNo_Check
    /// (core/MduETC.h) rewritten from its ten characters (every "-" and the blanks around it removed)
    /// as three, "-", two, "-", five; a failed number as typed.
    QString text;
};

/// Checks a left box's text; a failed number shows "유효한 사업자등록 번호가 아닙니다." (information,
/// application title).
Entry onLeave(const QString& text);

}  // namespace BizNoRule
