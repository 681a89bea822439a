/*
 * Checks a batch change of fee terms and runs it. CheckEntry shows the message of a refusal itself
 * and returns it, so an empty result means the entry passed. Run repeats none of the checks, so
 * callers need CheckEntry first.
 */
#include "movements/rules/FeeTermChange.h"

#include <QDate>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "movements/repo/FeeTermChangeRepo.h"

namespace FeeTermChange {

namespace {

CheckFailure refuse(int number, const QString& message)
{
    MsgPlain(message);
    return {number, message};
}

}  // namespace

QString ConfirmText()
{
    return QStringLiteral(
        "현재 입력된 재고에서 일당, 월당, 사용료 적용이 일괄 변경됩니다.\r\n정말 실행하시겠습니까?\r\n\r\n<< 참  고 >>\r\n"
        "(출고 처리 후 동일한 수량으로 다시 입고처리 하는 방식으로 처리합니다.)");
}

std::optional<CheckFailure> CheckEntry(const Entry& entry)
{
    qint32 named = 0;
    try {
        named = FeeTermChangeRepo::countNamed(entry.name);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        // Number 0 still fills the optional, so a failed read stops the caller like a refusal.
        return CheckFailure{};
    }
    if (named == 0)
        return refuse(1, QStringLiteral("검색된 물품명이 존재하지 않습니다."));
    if (entry.dateEnd.isEmpty())
        return refuse(2, QStringLiteral("만료일자가 입력되지 않았습니다."));
    if (entry.dateStart.isEmpty())
        return refuse(3, QStringLiteral("시작일자가 입력되지 않았습니다."));
    // Year-first, zero-padded texts sort as dates do, so they compare without parsing; equal dates
    // are refused too.
    if (entry.dateEnd >= entry.dateStart)
        return refuse(4, QStringLiteral("만료일자와 시작일자가 정상적으로 입력되지 않았습니다."));
    const QDate end = QDate::fromString(entry.dateEnd, QStringLiteral("yyyy-MM-dd"));
    const QDate start = QDate::fromString(entry.dateStart, QStringLiteral("yyyy-MM-dd"));
    // Text that is no real date gets past the comparison above and is refused here.
    if (!end.isValid() || !start.isValid() || end.daysTo(start) > 1)
        return refuse(5, QStringLiteral("만료일자와 시작일자의 간격이 1일을 초과할 수 없습니다."));
    if (entry.basis.isEmpty())
        return refuse(6, QStringLiteral("사용료 적용이 선택되지 않았습니다."));
    return std::nullopt;
}

FeeChangeResult Run(const Entry& entry)
{
    FrmCalculation_4 worker;
    worker.SetFormMode(entry.dateEnd, entry.name);
    // The matrix is built from the date and name just set, so this stays between SetFormMode and
    // ExecuteChange.
    worker.Refresh_Sheet();
    return worker.ExecuteChange(entry.dateEnd, entry.dateStart, entry.priceDay, entry.priceMonth, entry.basis);
}

}  // namespace FeeTermChange
