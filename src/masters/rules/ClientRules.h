#pragma once

#include "masters/rows/ClientRow.h"

/// The checks of the client edit window before a save. Two clients may share a name or a business
/// number: nothing is checked against other rows.
namespace ClientRules {

/// The only required field, 상호명: true when the name is filled ("0" counts as filled); otherwise
/// shows "[상호명]은(는) 필수 입력 사항입니다." (title "필수입력") and the window puts the focus on
/// 상호명.
bool checkFields(const ClientRow& row);

}  // namespace ClientRules
