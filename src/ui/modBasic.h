#pragma once
#include <QString>
#include <optional>

class QWidget;
class SSPanel;

/// The title look of the main window's user panel: back colour &HE9E9EA, text colour &HAE9F57, bold,
/// raised text, 16 points.
void SetTitleLabelStyle(SSPanel* panel);

/// Control arrays: a member of an array carries its index, as the dynamic property "Index" and in its
/// object name, which is the array's name followed by "_" and the index ("txtData_3").

/// Makes a control member index of the array name: object name name + "_" + index, property "Index".
void SetControlIndex(QWidget* control, const QString& name, int index);
/// The control's index within its array; none when it is not part of an array (or is null).
std::optional<int> ControlIndex(const QWidget* control);
/// True when the control is part of a control array. Never fails.
bool HasIndex(const QWidget* control);
/// The name of the control's array ("txtData" for "txtData_3"), or its object name when it has no index.
QString ControlArrayName(const QWidget* control);
