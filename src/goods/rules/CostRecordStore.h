#pragma once
#include <QString>
#include <functional>

#include "core/UpdateMode.h"

/// The save of one cost record of the second goods register, as its edit dialog runs it: the checks in
/// their fixed order with their messages, then the insert or update. Plain code over the database
/// layer; every message goes through the message service (core/modMsgBox.h).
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

/// The number of cash-book entries whose item name equals a text exactly (AccountRepo::itemNameCount);
/// it throws AppError when the cash book cannot be read.
using ItemNameCount = std::function<qint32(const QString& itemName)>;

/// The checks of a save, in their order; the first that fails shows its message in a plain box (OK, no
/// icon, application title) and its text is returned:
///  1. the goods Tag read as a number is below 2: "물품이 정상적으로 등록되지 않았습니다.";
///  2. neither "적용" nor "미적용" is chosen: "감가상각 적용 여부가 선택되지 않았습니다.";
///  3. no cash-book entry has the cost kind as its item name (blanks count; a part does not do):
///     "이력구분이 정상적으로 등록되지 않았습니다.".
/// The date and the amount are not checked (an empty date and an amount of 0 are taken). A cash book
/// that cannot be read shows the database layer's box and then "수정된 내용이 없거나, 자료저장을
/// 실패하였습니다." (information icon), whose text is returned. "" when every check passes. Never throws.
QString CheckSave(const SaveRequest& request, const ItemNameCount& itemNameCount);

/// Writes a checked record: in mode UpdateModeNew an insert (business place, client and site 1, no person
/// in charge, both stamps the logged-in user and the database time) whose new key is returned; otherwise
/// the update of request.key (goods, kind, date, amount, switch, remarks and the edit stamps; the rest
/// stays), which returns the key, or 0 when no record of that key is left. Shows nothing; throws AppError
/// when the statement fails.
qint64 WriteRecord(const SaveRequest& request);

/// An amount as the number boxes and the grid take it: a plain number, without separators and without
/// trailing zeros of its decimals ("1234567.5", "125000", "0").
QString AmountText(double amount);

}  // namespace CostRecordStore
