/*
 * Deletes one movement after a chain of guards, each ending the attempt with false. RecDelete
 * checks the row's kind against the list, then runs deleteRow inside handlers that turn any
 * escaping AppError or standard exception into a message, so the caller only has to act on true.
 */
#include "movements/rules/MovementDelete.h"

#include <exception>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"

namespace MovementDelete {

namespace {

void cannotDelete(qint64 code)
{
    MsgWarn(QStringLiteral("코드[") + QString::number(code) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."));
}

/// Steps 2 to 4; throws what the steps do not expect.
bool deleteRow(qint64 code)
{
    if (code == 1) {
        MsgInfo(QStringLiteral("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."));
        return false;
    }
    if (MsgYesNo(QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), QStringLiteral("삭제"), true) == vbNo)
        return false;
    // Stays 0 when remove throws, so a database failure shows its own box and then falls through
    // to the same warning as a row that was already gone.
    int deleted = 0;
    try {
        deleted = MovementRepo::remove(code);
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
    }
    if (deleted <= 0) {
        cannotDelete(code);
        return false;
    }
    return true;
}

}  // namespace

bool RecDelete(const QString& rowKind, qint64 code, const ListKinds& list)
{
    if (!list.kinds.contains(rowKind)) {
        MsgPlain(list.otherKindText);
        return false;
    }
    const QString closing = QStringLiteral(") in procedure RecDelete of Form ") + list.formName;
    // An error no step expects ends the delete where it happened: nothing after it runs.
    try {
        return deleteRow(code);
    } catch (const AppError& error) {
        ShowProcedureError(error, closing);
    } catch (const std::exception& error) {
        // A standard exception is reported under number 0, with its text read in the local 8-bit
        // encoding.
        ShowProcedureError(0, QString::fromLocal8Bit(error.what()), closing);
    }
    return false;
}

}  // namespace MovementDelete
