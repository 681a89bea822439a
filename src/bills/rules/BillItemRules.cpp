/*
 * Checks a bill item and stores it as a voucher movement. CheckFields stops at the first failed
 * check, shows its box through refuse and returns the field to focus; SaveItem does not run these
 * checks itself, so a caller has to call CheckFields first.
 */
#include "bills/rules/BillItemRules.h"

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"

namespace {

const QString kUniqueUnit = QStringLiteral("고유장비");

std::optional<BillItemRules::CheckFailure> refuse(int number, const QString& message, BillItemRules::Focus focus)
{
    MsgPlain(message);
    return BillItemRules::CheckFailure{number, message, focus};
}

}  // namespace

namespace BillItemRules {

bool InCountsOpen(qint64 goodsCode, StockLocation receiving)
{
    // Goods code 1 counts as nothing chosen, just as CheckFields refuses codes below 2.
    return goodsCode >= 2 && receiving == kVoucherDepot;
}

std::optional<CheckFailure> CheckFields(const MovementRow& item)
{
    if (item.pmove_in_client < 2 || item.pmove_in_site < 2 || item.pmove_out_client < 2 || item.pmove_out_site < 2)
        return refuse(1, QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다."), Focus::OutClient);
    if (item.prod_code < 2)
        return refuse(2, QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), Focus::Goods);
    if (item.pmove_date_access.isEmpty())
        return refuse(3, QStringLiteral("적용일자가 정상적으로 입력되지 않았습니다."), Focus::Unchanged);
    if (item.pmove_price_md.isEmpty())
        return refuse(4, QStringLiteral("사용료적용이 정상적으로 선택되지 않았습니다."), Focus::Unchanged);
    QString checkOne;
    try {
        const std::optional<ProductRow> goods = ProductRepo::byKey(item.prod_code);
        // Goods that no longer exist give an empty mark, so the two unique-equipment limits are
        // skipped for them.
        checkOne = goods ? goods->prod_check_one : QString();
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        // The failure box has already shown, so number and message stay empty; returning a failure
        // still stops the save.
        return CheckFailure{0, QString(), Focus::Unchanged};
    }
    if (checkOne == kUniqueUnit) {
        // Count and grade are added: 1 and 0 pass, 1 and 1 make 2 and are refused. Leaving and
        // arriving are limited separately, so one out and one in is accepted.
        if (item.pmove_out_count + item.pmove_out_quality > 1)
            return refuse(5, QStringLiteral("고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다."),
                          Focus::OutCount);
        if (item.pmove_in_count + item.pmove_in_quality > 1)
            return refuse(6, QStringLiteral("고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다."),
                          Focus::InCount);
    }
    // An item that moves nothing would stand on the voucher the sites sign as a line without a quantity.
    if (item.pmove_out_count == 0 && item.pmove_out_quality == 0 && item.pmove_in_count == 0 && item.pmove_in_quality == 0)
        return refuse(7, QStringLiteral("수량이 정상적으로 입력되지 않았습니다."), Focus::OutCount);
    return std::nullopt;
}

bool SaveItem(MovementRow& item, UpdateMode mode)
{
    // Overwrites the kind in the caller's item, so whatever is saved here is stored as a voucher
    // row.
    item.pmove_check = MovementKind::kVoucher;
    return SaveMovement(item, mode).saved;
}

}  // namespace BillItemRules
