#pragma once
#include <QString>
#include <optional>

#include "movements/rules/FrmCalculation_4.h"

/// The rules of the batch change of fee terms "물품 정보 일괄 변경" without its widgets: the question
/// before the run, the checks in their order and the run over the worker FrmCalculation_4. Messages go
/// through the message service (core/modMsgBox.h).
namespace FeeTermChange {

/// What the dialog holds when 저장 is pressed.
struct Entry {
    /// The goods name as typed.
    QString name;
    /// The expiry of the old terms and the start of the new ones, "YYYY-MM-DD" or "".
    QString dateEnd;
    QString dateStart;
    /// "일당", "월당" or "미적용"; empty when no basis is chosen.
    QString basis;
    double priceDay = 0;
    double priceMonth = 0;
};

/// The question asked before anything is checked (Yes/No, no icon, Yes the default).
QString ConfirmText();

/// A refused check: its number (1 to 6; 0 for a read the database refused, whose box has shown) and
/// its message.
struct CheckFailure {
    int number = 0;
    QString message;
};

/// The checks, in order; the first that fails shows its message in a plain box (OK, application title)
/// and is returned:
///  1. no product of any business place is named exactly so: "검색된 물품명이 존재하지 않습니다.";
///  2. no expiry date: "만료일자가 입력되지 않았습니다.";
///  3. no start date: "시작일자가 입력되지 않았습니다.";
///  4. the expiry not before the start: "만료일자와 시작일자가 정상적으로 입력되지 않았습니다.";
///  5. more than one calendar day between them: "만료일자와 시작일자의 간격이 1일을 초과할 수 없습니다.";
///  6. no basis: "사용료 적용이 선택되지 않았습니다.".
/// Checks 4 and 5 admit only a start the day after the expiry.
std::optional<CheckFailure> CheckEntry(const Entry& entry);

/// The run: a fresh worker given the expiry date and the name, its matrix made, the change written
/// (FrmCalculation_4::ExecuteChange, which shows its own failure). Checks nothing.
FeeChangeResult Run(const Entry& entry);

}  // namespace FeeTermChange
