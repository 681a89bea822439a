/*
 * Decides what the stock entry dialog may do and save, as plain values the dialog applies to its
 * widgets. KindRule, ChangeRule, LoadPriceDefaults and StockOfSide answer while boxes are being
 * filled. CheckFields then tests the finished row, and SaveRecord hands it to SaveMovement with
 * one more check that needs the ledger. Codes below 2 count as nothing chosen throughout.
 */
#include "movements/rules/StockEntryRules.h"

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockRule.h"

namespace StockEntry {

namespace {

const QString kUniqueEquipment = QStringLiteral("고유장비");
const QStringList kBases = {QStringLiteral("일당"), QStringLiteral("월당"), QStringLiteral("미적용")};

CheckFailure refuse(int number, const QString& message, EntryBox focus)
{
    MsgPlain(message);
    return {number, message, focus};
}

/// True for unique equipment; throws AppError when the read fails.
bool isUniqueEquipment(qint64 prodCode)
{
    // A code without a goods row counts as not unique, so the limits of one piece do not apply to
    // it.
    const std::optional<ProductRow> goods = ProductRepo::byKey(prodCode);
    return goods && goods->prod_check_one == kUniqueEquipment;
}

}  // namespace

KindLayout KindRule(const QString& kind)
{
    KindLayout layout;
    if (kind == MovementKind::kIn) {
        // The values are positional, in the field order of KindLayout; reordering its bool fields
        // would silently enable other boxes.
        layout = {false, false, true, false, false, true, EntryBox::InSite};
    } else if (kind == MovementKind::kOut) {
        layout = {true, false, false, false, true, false, EntryBox::OutSite};
    }
    return layout;
}

ChangeEffect ChangeRule(EntryBox box)
{
    switch (box) {
    case EntryBox::OutSite: return {EntryBox::OutClient, false};
    case EntryBox::InSite: return {EntryBox::InClient, false};
    case EntryBox::Goods: return {EntryBox::None, true};
    default: return {};
    }
}

FeeDefaults LoadPriceDefaults(qint64 goodsCode)
{
    FeeDefaults fees;
    if (goodsCode < 2) {
        fees.clearBasis = true;
        return fees;
    }
    // Set before the read, so a missing row or a failed read still leaves the fee boxes enabled,
    // with fees of 0.
    fees.enabled = true;
    try {
        if (const std::optional<ProductRow> goods = ProductRepo::byKey(goodsCode)) {
            fees.priceDay = goods->prod_price_day;
            fees.priceMonth = goods->prod_price_month;
            if (kBases.contains(goods->prod_check_md))
                fees.basis = goods->prod_check_md;
        }
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
    return fees;
}

std::optional<SideStock> StockOfSide(StockLocation at, qint64 goodsCode)
{
    if (goodsCode <= 1 || at.site() <= 1 || at.client() <= 1)
        return std::nullopt;
    double grade = 0;
    const double total = GetStockQty(at, goodsCode, grade);
    // The total includes the grade: a total of 7 with grade 2 gives count 5 and grade 2.
    return SideStock{total - grade, grade};
}

std::optional<CheckFailure> CheckFields(const MovementRow& row)
{
    const QString& kind = row.pmove_check;
    if (kind != MovementKind::kIn && kind != MovementKind::kOut)
        return refuse(1, QStringLiteral("입력 구분이 정상적으로 입력되지 않았습니다."), EntryBox::Kind);
    const QString placeMissing = QStringLiteral("현장이나 협력업체가 정상적으로 입력되지 않았습니다.");
    if (kind == MovementKind::kIn && (row.pmove_in_client < 2 || row.pmove_in_site < 2))
        return refuse(2, placeMissing, EntryBox::InClient);
    if (kind == MovementKind::kOut && (row.pmove_out_client < 2 || row.pmove_out_site < 2))
        return refuse(2, placeMissing, EntryBox::OutClient);
    if (row.prod_code < 2)
        return refuse(3, QStringLiteral("물품명이 정상적으로 입력되지 않았습니다."), EntryBox::Goods);
    if (!kBases.contains(row.pmove_price_md))
        return refuse(4, QStringLiteral("사용료적용이 적상적으로 입력되지 않았습니다."), EntryBox::None);
    // Read only after the checks that need no database. Both quantity sides are then tested
    // whatever the kind: 1 + 0 passes, 1 + 1 is refused.
    bool unique = false;
    try {
        unique = isUniqueEquipment(row.prod_code);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        // Number 0 with no message tells the caller that the query box has already been shown.
        return CheckFailure{};
    }
    if (unique && row.pmove_out_count + row.pmove_out_quality > 1)
        return refuse(5, QStringLiteral("고유장비이므로 반출수량 + 반출등급이 1개를 초과하여 입력될 수 없습니다."),
                      EntryBox::OutCount);
    if (unique && row.pmove_in_count + row.pmove_in_quality > 1)
        return refuse(6, QStringLiteral("고유장비이므로 반입수량 + 반입등급이 1개를 초과하여 입력될 수 없습니다."),
                      EntryBox::InCount);
    return std::nullopt;
}

bool UnitAlreadyStockedIn(qint64 prodCode)
{
    // The first stock-in of a unit finds no earlier entry and passes without the stock being read.
    if (MovementRepo::entriesFromNowhere(prodCode) == 0)
        return false;
    return MovementRepo::stockAt(StockLocation::none(), prodCode).total() != 1;
}

QString UnitAlreadyStockedInText()
{
    return QStringLiteral("이미 입고된 자료가 존재합니다.");
}

SaveOutcome SaveRecord(MovementRow& row, UpdateMode mode)
{
    // Changes the caller's row, and stays changed even when the save is refused or fails.
    row.billm_code = 1;
    SaveRefusal check7;
    if (mode == UpdateModeNew && row.pmove_check == MovementKind::kIn) {
        const qint64 prodCode = row.prod_code;
        // Runs inside SaveMovement, not here. Uniqueness is tested first, so other goods skip the
        // ledger reads; an empty text lets the save go on. For edits and stock-outs check7 stays
        // empty.
        check7 = [prodCode]() -> QString {
            if (isUniqueEquipment(prodCode) && UnitAlreadyStockedIn(prodCode))
                return UnitAlreadyStockedInText();
            return {};
        };
    }
    const MovementSaveResult result = SaveMovement(row, mode, check7);
    if (result.saved)
        return SaveOutcome::Saved;
    return result.refused ? SaveOutcome::Refused : SaveOutcome::Failed;
}

}  // namespace StockEntry
