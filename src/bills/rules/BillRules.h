#pragma once
#include <QString>
#include <QStringList>

#include "bills/rows/BillRow.h"
#include "core/UpdateMode.h"

/// The rules of the bill window and the bill list without their widgets: the copy kinds, the save of a
/// bill's header with its number, and the deletes. Messages go through the message service
/// (core/modMsgBox.h); boxes of a write show after its transaction has ended.
namespace BillRules {

/// The copy kinds in the order of the copy list; the first is the kind of a new bill.
const QStringList& CopyKinds();

/// The copy kind shown for a stored `billm_check`: "(반출현장보관)" and "(반입현장보관)" as they are;
/// "(반출현장회송) / (구매팀)" for itself and for the older "(반출현장회송)" and "(구매팀)"; "(전체)" for any
/// other text; the empty text for the empty text (the list then stays as it was).
QString CopyKindShown(const QString& stored);

/// How the number of a bill is taken when its box is empty.
enum class EmptySerial {
    /// A new bill: the day's next number.
    Draw,
    /// An existing bill: the question "전표 번호가 기존에 등록된 전표 No에서 변경됩니다." /
    /// "그래도 진행하시겠습니까?" / "<아니오>를 선택할 경우 기존의 전표 No가 그대로 입력됩니다." (Yes/No, Yes
    /// the default, no icon): Yes the day's next number, No the number stored in the bill's row.
    Ask,
};

/// SaveRecord of the bill window: writes the header row (mode UpdateModeNew inserts, the row's key
/// becomes the new one; UpdateModeEdit updates the row of row.billm_code) with its number, in one write
/// transaction with the drawing or the check of the number, so that two PCs never store the same
/// number:
///  - an empty number is drawn (new) or asked for (edit, EmptySerial::Ask);
///  - a number another bill holds shows "동일한 전표 No가 이미 존재합니다." and asks "전표 No를 자동으로
///    변경하시겠습니까?" (plain boxes, Yes the default): Yes draws the day's next number, No shows
///    "저장이 실패하였습니다." and writes nothing;
///  - a day whose 99 numbers are taken shows "해당 순번이 최대값을 넘어 자동으로 값을 구할 수가
///    없습니다.(bill_master.billm_serial)" and writes nothing;
///  - a refused statement shows the database layer's box and writes nothing; a bill that is gone writes
///    nothing and shows nothing.
/// On success row holds what was stored (the number that was taken, the key, the stamps); on failure
/// row keeps its number as the user left it, except that an empty number of an existing bill becomes
/// the one it was given.
enum class HeaderSave {
    Saved,
    /// Nothing was written.
    Failed,
    /// Nothing was written because the day's series is used up: trying again the same day is useless.
    Exhausted,
};
HeaderSave SaveRecord(BillRow& row, UpdateMode mode);

/// The list's delete of a bill, after the refusals and the question (which the list shows): the bill
/// with all its items in one transaction. False when nothing was deleted: a refused statement shows the
/// database layer's box; then, as for a bill that was gone, the warning "코드[" code "]에 해당하는 자료를
/// 삭제할 수 없습니다.".
bool DeleteBill(qint64 billKey);

/// The bill window's closing of a new bill that nothing was typed into: the bill is deleted again
/// (BillRepo::removeAsMade), so that no empty bill stays in the list. False when it stays: it was
/// changed or got items meanwhile (nothing shown), or the database refused (its box shown).
bool RemoveBillAsMade(const BillRow& asMade);

/// The delete of one item of the bill window, after the question: false when no row went, with the
/// database layer's box when it refused and then the warning "코드[" code "]에 해당하는 자료를 삭제 할 수
/// 없습니다." + CR LF CR LF + "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다.".
bool DeleteItem(qint64 pmoveCode);

/// DeleteBillItems of a change of a location box: deletes the bill's "전표" items (none of bill 1);
/// a refused statement shows the database layer's box. Returns the number of rows deleted.
int DeleteBillItems(qint64 billKey);

}  // namespace BillRules
