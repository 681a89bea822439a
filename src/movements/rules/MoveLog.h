#pragma once
#include <QString>
#include <functional>

#include "core/UpdateMode.h"
#include "movements/rows/MovementRow.h"

/// The movement log writer and the one write path of every save that logs a movement: the stock entry
/// dialog, the purchase and sale dialog and the voucher item dialog.
///
/// Retry contract, binding on every writer of the ledger that logs (stock movements and vouchers):
///  - the movement statement and its log row run in one write transaction (BEGIN IMMEDIATE): either
///    both are stored or neither, also when the program is killed between them;
///  - the log row is tried at most kMoveLogTries times in all; a try is repeated only after a failure
///    that may pass (the database locked by another PC); any other failure (two log rows for the pair,
///    a missing movement, a refused statement) ends the tries at once;
///  - when the log row cannot be written, the whole save is undone and reported as failed: the
///    writer's own message or the database layer's box shows once, whatever the number of tries, and
///    then "수정된 내용이 없거나, 자료저장을 실패하였습니다.";
///  - messages show after the transaction has ended, never while other PCs wait for the lock.
/// A caller tells its list and shows "자료가 저장되었습니다." only after a save that succeeded.

/// The number of tries of the log row within one save.
inline constexpr int kMoveLogTries = 3;

/// Writes the log row of movement pmoveCode under logDate (the movement's `pmove_date_access` as just
/// stored): inserts it when there is none for the pair, rewrites it from the movement when there is one
/// (its insert stamps stay). Two or more rows for the pair show "Log 생성 함수에 대해 문의 바람" (a
/// plain box) and write nothing; a missing movement writes nothing without a message; a refused
/// statement shows the database layer's box. Returns true when one row was written. One try: the saves
/// use SaveMovementWithLog, which holds the retry contract.
bool WriteMoveLog(qint64 pmoveCode, const QString& logDate);

/// What a logged save did.
struct MovementSaveResult {
    bool saved = false;
    /// The save's own check refused it (SaveRefusal); its message has shown and nothing was written.
    bool refused = false;
    /// The movement's key (the new one after an insert); 0 when the save failed.
    qint64 pmoveCode = 0;
};

/// A check of the save that must see the ledger as the save writes it: it runs inside the save's write
/// transaction, before the movement statement, so that no other PC writes between the check and the
/// save. It answers the text of its refusal, or the empty text to let the save go on; a read that fails
/// throws AppError (the save then fails as for any database failure). A refusal rolls back, shows its
/// text in a plain box once the transaction has ended and writes nothing; no failure message follows.
using SaveRefusal = std::function<QString()>;

/// The one write path of a logged save. In one write transaction: runs writeMovement, the writer's own
/// statement on `product_move`, which returns the movement's key (the new key of an insert), or 0 when
/// it changed no row, and throws AppError when refused; then writes the log row under logDate by the
/// retry contract above; then commits. Any failure leaves nothing written and shows, after the
/// rollback, the database layer's box when the database refused something and then
/// "수정된 내용이 없거나, 자료저장을 실패하였습니다." (information icon, application title). A refusal,
/// when given, runs first in the transaction (see SaveRefusal). Never throws.
MovementSaveResult SaveMovementWithLog(const std::function<qint64()>& writeMovement, const QString& logDate,
                                       const SaveRefusal& refusal = {});

/// A stock entry, purchase or sale, or voucher item saved with its log row: mode UpdateModeNew inserts
/// the row (its key becomes the new one), UpdateModeEdit updates the row of row.pmove_code (its insert
/// stamps stay); the log date is row.pmove_date_access. As SaveMovementWithLog otherwise.
MovementSaveResult SaveMovement(MovementRow& row, UpdateMode mode, const SaveRefusal& refusal = {});
