#include "movements/rules/MoveLog.h"

#include <optional>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MoveLogRepo.h"
#include "movements/repo/MovementRepo.h"

namespace {

const QString kSaveFailed = QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다.");
const QString kTwoLogRows = QStringLiteral("Log 생성 함수에 대해 문의 바람");

/// How one try of the log writer ended, before anything is shown.
struct LogTry {
    bool written = false;
    /// Two or more log rows for the pair: the writer's own message is due.
    bool twoRows = false;
    /// The database refused a statement: its box is due.
    std::optional<AppError> error;

    bool mayPass() const { return error && error->number() == DBError::kLocked; }
};

LogTry tryWriteLog(qint64 pmoveCode, const QString& logDate)
{
    LogTry result;
    try {
        const qint32 rows = MoveLogRepo::count(pmoveCode, logDate);
        if (rows > 1) {
            result.twoRows = true;
            return result;
        }
        const int written = rows == 0 ? MoveLogRepo::insertFrom(pmoveCode, logDate) : MoveLogRepo::updateFrom(pmoveCode, logDate);
        result.written = written > 0;
    } catch (const AppError& error) {
        result.error = error;
    }
    return result;
}

/// Shows what made a try fail: the writer's message or the database layer's box (a missing movement
/// shows nothing).
void showLogFailure(const LogTry& failure)
{
    if (failure.twoRows)
        MsgPlain(kTwoLogRows);
    else if (failure.error)
        ShowDBExecuteFailure(*failure.error);
}

/// The log row within a save, by the retry contract; the last try's outcome.
LogTry writeLogWithTries(qint64 pmoveCode, const QString& logDate)
{
    LogTry outcome;
    for (int attempt = 1; attempt <= kMoveLogTries; ++attempt) {
        outcome = tryWriteLog(pmoveCode, logDate);
        if (outcome.written || !outcome.mayPass())
            break;
    }
    return outcome;
}

MovementSaveResult failed()
{
    MsgInfo(kSaveFailed);
    return {};
}

}  // namespace

bool WriteMoveLog(qint64 pmoveCode, const QString& logDate)
{
    const LogTry outcome = tryWriteLog(pmoveCode, logDate);
    if (!outcome.written)
        showLogFailure(outcome);
    return outcome.written;
}

MovementSaveResult SaveMovementWithLog(const std::function<qint64()>& writeMovement, const QString& logDate,
                                       const SaveRefusal& refusal)
{
    // Decided under the lock, shown after the transaction has ended.
    enum class Ended { Saved, NoRow, LogFailed, Refused, CheckRefused } ended = Ended::Saved;
    qint64 key = 0;
    LogTry log;
    std::optional<AppError> refused;
    QString refusalText;
    try {
        DBTransaction transaction;
        const OneDBNowPerSave oneClock;
        if (refusal)
            refusalText = refusal();
        if (!refusalText.isEmpty()) {
            ended = Ended::CheckRefused;
        } else if ((key = writeMovement()) <= 0) {
            ended = Ended::NoRow;
        } else {
            log = writeLogWithTries(key, logDate);
            if (log.written)
                transaction.commit();
            else
                ended = Ended::LogFailed;
        }
    } catch (const AppError& error) {
        ended = Ended::Refused;
        refused = error;
    }
    switch (ended) {
    case Ended::Saved: return {true, false, key};
    case Ended::CheckRefused: MsgPlain(refusalText); return {false, true, 0};
    case Ended::LogFailed: showLogFailure(log); break;
    case Ended::Refused: ShowDBExecuteFailure(*refused); break;
    case Ended::NoRow: break;
    }
    return failed();
}

MovementSaveResult SaveMovement(MovementRow& row, UpdateMode mode, const SaveRefusal& refusal)
{
    MovementRow written = row;
    const MovementSaveResult result = SaveMovementWithLog(
        [&written, mode]() -> qint64 {
            if (mode == UpdateModeNew)
                return MovementRepo::insert(written);
            return MovementRepo::update(written) > 0 ? written.pmove_code : 0;
        },
        row.pmove_date_access, refusal);
    if (result.saved)
        row = written;
    return result;
}
