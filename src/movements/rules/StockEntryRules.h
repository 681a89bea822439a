#pragma once
#include <QString>
#include <optional>

#include "core/UpdateMode.h"
#include "movements/rows/MovementRow.h"
#include "movements/rows/StockLocation.h"

/// The rules of the stock entry dialog (a stock-in "입고" or stock-out "출고") without its widgets: which
/// boxes a kind opens, what a change of a box undoes, the fee defaults of the goods, the stock shown
/// beside the quantities, the checks of the save in their order and the save itself. Messages go
/// through the message service (core/modMsgBox.h); the dialog moves the focus and keeps its fields.
namespace StockEntry {

/// The boxes of the dialog that the rules name.
enum class EntryBox {
    None,
    Kind,
    OutSite,
    OutClient,
    InSite,
    InClient,
    Goods,
    OutCount,
    OutQuality,
    InCount,
    InQuality,
};

/// The kind rule: the boxes a kind enables (the others are disabled), and the box that takes the focus
/// when the dialog is shown.
struct KindLayout {
    bool outSite = true;
    bool outClient = true;
    bool inSite = true;
    bool inClient = true;
    /// The leaving count and grade.
    bool outCounts = true;
    /// The arriving count and grade.
    bool inCounts = true;
    EntryBox focus = EntryBox::None;
};

/// "입고": only the destination site and the arriving quantities, the focus on the destination site;
/// "출고": only the source site and the leaving quantities, the focus on the source site. A firm box
/// opens only when a site of its side is picked. Any other text (no kind chosen yet): every box, no
/// focus. Choosing a kind also empties the four location boxes (code 1) and the quantities.
KindLayout KindRule(const QString& kind);

/// The change rule: what a change of a box's text undoes besides its own code (which goes back to 1).
struct ChangeEffect {
    /// The firm box of the same side: emptied (code 1) and disabled; None for other boxes.
    EntryBox clearsClient = EntryBox::None;
    /// The goods box: the standard box is emptied and the fee defaults of "no goods" are loaded.
    bool goodsGone = false;
};
ChangeEffect ChangeRule(EntryBox box);

/// The fee defaults of the goods of a code.
struct FeeDefaults {
    /// The daily and monthly fee boxes and the three basis options are enabled.
    bool enabled = false;
    double priceDay = 0;
    double priceMonth = 0;
    /// The basis option to select ("일당", "월당", "미적용"); empty: the options stay as they are.
    QString basis;
    /// All three options are cleared.
    bool clearBasis = false;
};

/// LoadPriceDefaults: for a code of 2 or more the goods' `prod_price_day`, `prod_price_month` and
/// `prod_check_md` (a basis outside the three texts selects nothing), enabled; a code with no goods row
/// gives the fees 0. For a code below 2: fees 0, disabled, options cleared. A failed read shows the
/// database layer's query box and gives the fees 0, enabled.
FeeDefaults LoadPriceDefaults(qint64 goodsCode);

/// The stock on hand shown beside the quantities of one side.
struct SideStock {
    double count = 0;
    double grade = 0;
};

/// The stock of the goods at a side's location (the stock rule, GetStockQty): the count without the
/// grade, and the grade. nullopt, the labels empty, unless the goods code and both codes of the location
/// are above 1. A failed read shows the query box and gives 0 and 0.
std::optional<SideStock> StockOfSide(StockLocation at, qint64 goodsCode);

/// A refused check: its number (1 to 7; 0 for a database failure whose box has shown), its message
/// and the box that takes the focus (None: the focus stays).
struct CheckFailure {
    int number = 0;
    QString message;
    EntryBox focus = EntryBox::None;
};

/// Checks 1 to 6 of the save on the movement as the dialog would write it (the kind, the codes of the
/// lookup boxes, an empty `pmove_price_md` for no basis chosen, the four quantities). The first that
/// fails shows its message in a plain box (OK, application title) and is returned:
///  1. no kind: "입력 구분이 정상적으로 입력되지 않았습니다.", focus Kind;
///  2. a "입고" whose destination firm or site code is below 2, or a "출고" whose source firm or site
///     code is below 2: "현장이나 협력업체가 정상적으로 입력되지 않았습니다.", focus the firm box of
///     that side;
///  3. a goods code below 2: "물품명이 정상적으로 입력되지 않았습니다.", focus Goods;
///  4. no basis: "사용료적용이 적상적으로 입력되지 않았습니다.", focus unchanged;
///  5. unique equipment (`prod_check_one` "고유장비") leaving more than 1 (count + grade):
///     "고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다.", focus OutCount;
///  6. unique equipment arriving more than 1: "고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수
///     없습니다.", focus InCount.
/// A failed read of the goods shows the query box and refuses (number 0).
std::optional<CheckFailure> CheckFields(const MovementRow& row);

/// Check 7 as the save runs it: true when the goods have a stock-in or purchase from no place (1, 1)
/// and their stock at (1, 1) is not exactly 1, so another stock-in of the unit is refused. With
/// ordinary ledger rows the stock at (1, 1) is 0: once a unit has come in, no later stock-in of it
/// passes, also after it went out again. Throws AppError when a read fails.
bool UnitAlreadyStockedIn(qint64 prodCode);

/// The message of check 7.
QString UnitAlreadyStockedInText();

/// How the save ended.
enum class SaveOutcome {
    Saved,
    /// Check 7 refused: its message has shown; nothing was written.
    Refused,
    /// Nothing was written; the database layer's box (when it failed) and "수정된 내용이 없거나,
    /// 자료저장을 실패하였습니다." have shown.
    Failed,
};

/// SaveRecord: check 7, for unique equipment in a new "입고" only, then the insert (UpdateModeNew; the
/// row's key becomes the new one) or the update of row.pmove_code (its insert stamps stay) with its log
/// row under `pmove_date_access`, all in one write transaction (SaveMovement), so that two PCs cannot
/// both pass check 7. `billm_code` is written as 1. The dialog does not show the purchase and sale
/// prices: they keep what the row holds (for an edit, the row as stored).
SaveOutcome SaveRecord(MovementRow& row, UpdateMode mode);

}  // namespace StockEntry
