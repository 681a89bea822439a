#pragma once
#include <QString>
#include <optional>

#include "core/UpdateMode.h"
#include "movements/rows/MovementRow.h"
#include "movements/rows/StockLocation.h"

/// The rules of the bill item dialog without its widgets: which counts the receiving location opens,
/// the checks of the save in their order, and the save itself through the ledger's one write path.
namespace BillItemRules {

/// The arriving count and grade take typing only when goods are chosen and the receiving location is
/// the depot as the vouchers pair it (site 2 with client 7): there the stock rule counts what arrives,
/// everywhere else what left the source.
bool InCountsOpen(qint64 goodsCode, StockLocation receiving);

/// The fields of the dialog that a check moves the focus to.
enum class Focus {
    Unchanged,
    OutClient,
    Goods,
    OutCount,
    InCount,
};

/// A refused check: its number (1 to 7; 0 for a failed read, whose box has shown), its message and the
/// field that takes the focus.
struct CheckFailure {
    int number = 0;
    QString message;
    Focus focus = Focus::Unchanged;
};

/// The checks of the save on the item as the dialog would write it, in this order; the first that fails
/// shows its message in a plain box (OK, application title) and is returned:
///  1. any of the four location codes below 2: "현장이나 협력업체가 정상적으로 입력되지 않았습니다.", focus
///     the dispatching client;
///  2. a goods code below 2: "물품명이 정상적으로 입력되지 않았습니다.", focus the goods;
///  3. an empty `pmove_date_access`: "적용일자가 정상적으로 입력되지 않았습니다.";
///  4. no basis (an empty `pmove_price_md`): "사용료적용이 정상적으로 선택되지 않았습니다.";
///  5. unique equipment (`prod_check_one` "고유장비") leaving more than 1 (count + grade):
///     "고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다.", focus the leaving count;
///  6. unique equipment arriving more than 1: "고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수
///     없습니다.", focus the arriving count;
///  7. every quantity 0 (leaving and arriving, count and grade): "수량이 정상적으로 입력되지 않았습니다.", focus
///     the leaving count: an item that moves nothing is refused as an item without goods is.
/// Nothing checks the stock at the source or the other dates.
std::optional<CheckFailure> CheckFields(const MovementRow& item);

/// The save of an item: the "전표" row (mode UpdateModeNew inserts and the row's key becomes the new one,
/// UpdateModeEdit updates the row of item.pmove_code, its insert stamps and purchase and sale prices
/// kept) and its log row under `pmove_date_access`, both in one write transaction (SaveMovement): a log
/// row that cannot be written undoes the item too, and the failure shows ("수정된 내용이 없거나,
/// 자료저장을 실패하였습니다." after the cause). True when both were stored.
bool SaveItem(MovementRow& item, UpdateMode mode);

}  // namespace BillItemRules
