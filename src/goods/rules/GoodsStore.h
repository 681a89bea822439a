#pragma once
#include <QString>

#include "core/UpdateMode.h"
#include "goods/rows/ProductRow.h"

/// The save of one goods record, as the goods edit dialog runs it: the checks in their fixed order with
/// their messages, the automatic code, the insert or update with the audit stamps, and the new key.
/// Plain code over the database layer; every message goes through the message service (core/modMsgBox.h),
/// so the dialog only puts the drawn code into its code box and moves the focus.
namespace GoodsStore {

/// The dialog box a failed save puts the focus into.
enum class GoodsField {
    /// The focus stays where it is.
    None,
    /// The code box (물품CODE).
    Code,
    /// The name box (물품명).
    Name,
};

/// What the dialog hands to the save.
struct GoodsSaveRequest {
    UpdateMode mode = UpdateModeNew;
    /// The key of the record being edited (mode UpdateModeEdit).
    qint64 key = 0;
    /// The dialog's values, columns 2 to 34 of the goods record; prod_prodcode is the code box's text.
    /// The key, `office_code`, the audit stamps and the print mark are the save's own.
    ProductRow fields;
    /// The 자동 box: the code is drawn from the ten-digit series at save time.
    bool autoCode = false;
};

/// What the save did.
struct GoodsSaveResult {
    bool saved = false;
    /// The new key after an insert; the request's key otherwise.
    qint64 key = 0;
    /// What the code box holds now: a freshly drawn automatic code, kept also when the save failed
    /// after drawing it; "" when the series was exhausted; else the code as typed.
    QString code;
    /// Where the focus goes after a failure.
    GoodsField focus = GoodsField::None;
    /// The text of the message that ended the save, already shown; "" on success and when the user
    /// answered No to the question.
    QString message;
};

/// Saves a goods record; the first check that fails shows its message and ends the save with nothing
/// written:
///  1. without 자동, an empty code: "[물품CODE]은(는) 필수 입력 사항입니다." (title "필수입력"), focus Code;
///  2. an empty name: "[물품명]은(는) 필수 입력 사항입니다." (title "필수입력"), focus Name;
///  3. editing with 자동: the question "물품CODE가 자동으로 설정되어 있습니다. 기존의 물품CODE가
///     변경됩니다." CR LF "저장하시겠습니까?" (No the default); No ends the save. Editing without 자동: a
///     code that another row holds shows "중복된 물품CODE가 존재합니다." (a plain box), focus Code;
///  4. with 자동, the next ten-digit code is drawn; an exhausted series shows the generator's message and
///     ends the save (the code box is left empty);
///  5. a code taken by another row (any row for a new record): "수정된 내용이 없거나, 자료저장을
///     실패하였습니다." (information icon, application title);
///  6. the insert (business place of the logged-in user, both stamps the user and the database time)
///     or the update (the insert stamps, `office_code` and the print mark keep their values);
///  7. no row changed: the same failure message.
/// Steps 4 to 7 run in one write transaction, so no other PC can draw the same code or save the same
/// code in between; messages show after it has ended. A database failure shows the database layer's
/// box and then the failure message. Never throws.
GoodsSaveResult SaveGoods(const GoodsSaveRequest& request);

}  // namespace GoodsStore
