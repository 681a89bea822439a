#pragma once
#include <QString>

/// The required-field refusal of the client and site edit windows, as the shell's CheckRequired shows
/// it for a box: "[<name>]은(는) 필수 입력 사항입니다.", information icon, title "필수입력".
void ShowRequiredField(const QString& fieldName);
