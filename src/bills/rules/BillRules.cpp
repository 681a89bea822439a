/*
 * Carries out the bill window's saves and deletes and turns their outcomes into message boxes.
 * SaveRecord settles how the number is obtained, lets BillRepo::writeHeader write the header, and
 * may try once more with a drawn number after a duplicate. Database errors are caught here and
 * shown, so callers see only a result value. Questions are asked between writes, never while a
 * transaction of the header is open.
 */
#include "bills/rules/BillRules.h"

#include <optional>

#include "bills/repo/BillItemRepo.h"
#include "bills/repo/BillRepo.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/MessageService.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"

namespace {

const QString kWhole = QStringLiteral("(전체)");
const QString kOutKept = QStringLiteral("(반출현장보관)");
const QString kInKept = QStringLiteral("(반입현장보관)");
const QString kReturned = QStringLiteral("(반출현장회송) / (구매팀)");
const QString kSaveFailed = QStringLiteral("저장이 실패하였습니다.");

/// A Yes/No question without icon under the application title, Yes the default.
bool askPlain(const QString& text)
{
    return messageService().showMessage({text, g_sAppTitle, MsgIcon::None, MsgButtons::YesNo, vbYes}) == vbYes;
}

/// One write of the header; the boxes of its failure show after its transaction has ended.
std::optional<BillRepo::HeaderWrite> write(BillRow& row, bool isNew, bool drawSerial)
{
    try {
        return BillRepo::writeHeader(row, isNew, drawSerial);
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return std::nullopt;
    }
}

}  // namespace

namespace BillRules {

const QStringList& CopyKinds()
{
    static const QStringList kinds{kWhole, kOutKept, kInKept, kReturned};
    return kinds;
}

QString CopyKindShown(const QString& stored)
{
    // Must come before the fallback at the end, which would turn the empty text into the whole
    // kind.
    if (stored.isEmpty())
        return {};
    if (stored == kOutKept || stored == kInKept)
        return stored;
    // Both older single texts map to the combined kind, so a stored "(구매팀)" is shown as "(반출현장회송)
    // / (구매팀)".
    if (stored == kReturned || stored == QStringLiteral("(반출현장회송)") || stored == QStringLiteral("(구매팀)"))
        return kReturned;
    return kWhole;
}

HeaderSave SaveRecord(BillRow& row, UpdateMode mode)
{
    const bool isNew = mode == UpdateModeNew;
    bool draw = false;
    // The write works on a copy because it may fill in a number or key; the caller's row takes
    // these over only after success.
    BillRow attempt = row;
    if (attempt.billm_serial.isEmpty()) {
        if (isNew) {
            draw = true;
        } else if (askPlain(QStringLiteral("전표 번호가 기존에 등록된 전표 No에서 변경됩니다.\r\n그래도 진행하시겠습니까?\r\n"
                                           "<아니오>를 선택할 경우 기존의 전표 No가 그대로 입력됩니다."))) {
            draw = true;
        } else {
            try {
                const std::optional<BillRow> stored = BillRepo::byKey(attempt.billm_code);
                // A bill that is gone leaves the number empty, and the update that follows then
                // finds no row to change.
                attempt.billm_serial = stored ? stored->billm_serial : QString();
            } catch (const AppError& error) {
                ShowDBQueryFailure(error);
                return HeaderSave::Failed;
            }
            // The number read back goes into the caller's row at once, so it stays there even if
            // the write below fails.
            row.billm_serial = attempt.billm_serial;
        }
    }
    std::optional<BillRepo::HeaderWrite> outcome = write(attempt, isNew, draw);
    // An outcome of nullopt, left by a database error, equals none of the enum values. It passes
    // this test and the next and ends as Failed.
    if (outcome == BillRepo::HeaderWrite::Duplicate) {
        MsgPlain(QStringLiteral("동일한 전표 No가 이미 존재합니다."));
        if (!askPlain(QStringLiteral("전표 No를 자동으로 변경하시겠습니까?"))) {
            MsgPlain(kSaveFailed);
            return HeaderSave::Failed;
        }
        // Drawing replaces the refused number in the copy. This second try is the last one: no
        // further question follows it.
        outcome = write(attempt, isNew, true);
    }
    if (outcome == BillRepo::HeaderWrite::Exhausted) {
        MsgInfo(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(bill_master.billm_serial)"));
        return HeaderSave::Exhausted;
    }
    // Covers a bill that is gone and a database error. No box is added here, since write has
    // already shown the one for the error.
    if (outcome != BillRepo::HeaderWrite::Written)
        return HeaderSave::Failed;
    row = attempt;
    return HeaderSave::Saved;
}

bool DeleteBill(qint64 billKey)
{
    int deleted = 0;
    try {
        deleted = BillRepo::removeWithItems(billKey);
    } catch (const AppError& error) {
        // The count stays 0 after an error, so the warning below follows the database box.
        ShowDBExecuteFailure(error);
    }
    if (deleted > 0)
        return true;
    MsgWarn(QStringLiteral("코드[") + QString::number(billKey) + QStringLiteral("]에 해당하는 자료를 삭제할 수 없습니다."));
    return false;
}

bool RemoveBillAsMade(const BillRow& asMade)
{
    try {
        // No row deleted means the bill was changed, got items or is gone; that returns false
        // without a box.
        return BillRepo::removeAsMade(asMade) > 0;
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return false;
    }
}

bool DeleteItem(qint64 pmoveCode)
{
    int deleted = 0;
    try {
        deleted = BillItemRepo::remove(pmoveCode);
    } catch (const AppError& error) {
        // Falls through with a count of 0, so a refused delete also ends in the warning.
        ShowDBExecuteFailure(error);
    }
    if (deleted > 0)
        return true;
    MsgWarn(QStringLiteral("코드[") + QString::number(pmoveCode)
            + QStringLiteral(
                "]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    return false;
}

int DeleteBillItems(qint64 billKey)
{
    try {
        return BillItemRepo::removeVoucherItems(billKey);
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        // 0 stands both for a refused delete and for a bill without voucher items; only the box
        // tells them apart.
        return 0;
    }
}

}  // namespace BillRules
