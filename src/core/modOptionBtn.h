#pragma once
#include <QString>
#include <QtGlobal>

/// The selected option of an option-button group.

namespace modOptionBtn {
/// Shows the standard error box for GetSelOptionIdx ("... in procedure GetSelOptionIdx of Module
/// modOptionBtn") with the given number and description.
void reportFailure(long errorNumber, const QString& description);
}  // namespace modOptionBtn

/// The index of the first selected option of the group, 0 when none is (the same answer as when the first
/// one is selected). `options` is any range of pointers to objects with `bool isChecked() const` (such as
/// QList<QRadioButton*>), in index order. A null pointer in the group is a failure: the error box
/// "Error 91 (...) in procedure GetSelOptionIdx of Module modOptionBtn" is shown and the answer is 0.
template <typename Range>
int GetSelOptionIdx(const Range& options)
{
    int index = 0;
    for (const auto* option : options) {
        if (option == nullptr) {
            modOptionBtn::reportFailure(91, QStringLiteral("Object variable or With block variable not set"));
            return 0;
        }
        if (option->isChecked())
            return index;
        ++index;
    }
    return 0;
}
