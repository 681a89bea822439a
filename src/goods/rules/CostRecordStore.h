#pragma once
#include <QString>
#include <functional>

#include "core/UpdateMode.h"

/// The save and the delete of one cost record of the second goods register, as its edit dialog and its
/// list run them: the checks in their fixed order with their messages, the insert or update, the
/// refusals and the question of a delete. Plain code over the database layer; every message goes
/// through the message service (core/modMsgBox.h), so the windows only move the focus and update their
/// grids.
namespace CostRecordStore {

/// The depreciation switch of a record.
inline const QString kRepayApplied = QStringLiteral("적용");
inline const QString kRepayNotApplied = QStringLiteral("미적용");

/// What the dialog hands to the save.
struct SaveRequest {
    UpdateMode mode = UpdateModeNew;
    /// The key of the record being edited (mode UpdateModeEdit).
    qint64 key = 0;
    /// The goods box's Tag: the key of the looked-up goods item, "1" or "" when none was looked up.
    QString goodsTag;
    /// "적용" or "미적용" as chosen; "" when neither option is chosen.
    QString repayCheck;
    /// The cost kind box: an item name of the cash book.
    QString costKind;
    /// Registration date "yyyy-mm-dd", or "".
    QString date;
    double price = 0;
    QString remarks;
};

/// What the save did.
struct SaveResult {
    bool saved = false;
    /// The new key after an insert; the request's key otherwise.
    qint64 key = 0;
    /// The text of the message that ended the save, already shown; "" on success.
    QString message;
};

/// The number of cash-book entries whose item name equals a text exactly (AccountRepo::itemNameCount);
/// it throws AppError when the cash book cannot be read.
using ItemNameCount = std::function<qint32(const QString& itemName)>;

/// Saves a cost record; the first check that fails shows its message in a plain box and ends the save
/// with nothing written:
///  1. the goods Tag read as a number is below 2: "물품이 정상적으로 등록되지 않았습니다.";
///  2. neither "적용" nor "미적용" is chosen: "감가상각 적용 여부가 선택되지 않았습니다.";
///  3. no cash-book entry has the cost kind as its item name (blanks count; a part does not do):
///     "이력구분이 정상적으로 등록되지 않았습니다.";
///  4. the insert (business place, client and site 1, no person in charge, both stamps the user and
///     the database time) or the update (goods, kind, date, amount, switch, remarks and the edit
///     stamps; the rest stays); no row written: "수정된 내용이 없거나, 자료저장을 실패하였습니다."
///     (information icon, application title).
/// The date and the amount are taken as they are (an empty date, an amount of 0). A database failure
/// shows the database layer's box and then the failure message of step 4. Never throws.
SaveResult Save(const SaveRequest& request, const ItemNameCount& itemNameCount);

/// How a delete ended.
enum class DeleteOutcome {
    /// No record chosen: "먼저 그리드에서 삭제할 자료를 선택하세요." was shown.
    NothingChosen,
    /// The built-in record: "시스템의 기본자료이므로 삭제할 수 없습니다." CR LF "현재자료를 수정후
    /// 사용하세요." was shown.
    BuiltIn,
    /// The user answered No to "선택된 자료를 정말로 삭제 하시겠습니까?".
    Declined,
    /// No row was deleted: "코드[key]에 해당하는 자료를 삭제할 수 없습니다." (warning icon) was shown.
    NotDeleted,
    /// The statement failed: the error box "Error n (description) in procedure RecDelete of Form "
    /// and the window's name was shown, and nothing more happens.
    Failed,
    /// The record is gone.
    Deleted,
};

/// Deletes the record of a key (0: none chosen) after the refusals and the question (title "삭제",
/// Yes the default). No other record refers to a cost record, so nothing is counted first. windowName
/// names the list in the error box. Never throws.
DeleteOutcome Delete(qint64 key, const QString& windowName);

}  // namespace CostRecordStore
