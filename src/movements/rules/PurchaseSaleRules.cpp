/*
 * Adapts purchases and sales to the stock entry rules by translating the kind and delegating, so
 * layout and checks exist in one place. Saving keeps the original kind and goes through
 * SaveMovement, with an extra check for new purchases of unique equipment.
 */
#include "movements/rules/PurchaseSaleRules.h"

#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"

namespace PurchaseSale {

namespace {

const QString kUniqueEquipment = QStringLiteral("고유장비");

}  // namespace

QString StockKindOf(const QString& kind)
{
    if (kind == MovementKind::kPurchase)
        return MovementKind::kIn;
    if (kind == MovementKind::kSale)
        return MovementKind::kOut;
    // Stock entry kinds also pass through unchanged, so CheckFields has to reject them itself.
    return kind;
}

StockEntry::KindLayout KindRule(const QString& kind)
{
    return StockEntry::KindRule(StockKindOf(kind));
}

std::optional<StockEntry::CheckFailure> CheckFields(const MovementRow& row)
{
    if (row.pmove_check != MovementKind::kPurchase && row.pmove_check != MovementKind::kSale) {
        // The kind is blanked because a stock kind such as "입고" would otherwise count as valid
        // here; this way it fails as a missing kind.
        MovementRow noKind = row;
        noKind.pmove_check.clear();
        return StockEntry::CheckFields(noKind);
    }
    // Translated on a copy, so the caller's row is still stored as a purchase or sale.
    MovementRow asStockEntry = row;
    asStockEntry.pmove_check = StockKindOf(row.pmove_check);
    return StockEntry::CheckFields(asStockEntry);
}

std::optional<PriceDefaults> LoadPriceDefaults(qint64 goodsCode)
{
    if (goodsCode < 2)
        return std::nullopt;
    try {
        const std::optional<ProductRow> goods = ProductRepo::byKey(goodsCode);
        if (!goods)
            return PriceDefaults{};
        return PriceDefaults{goods->prod_price_in, goods->prod_price_remainder};
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return std::nullopt;
    }
}

StockEntry::SaveOutcome SaveRecord(MovementRow& row, UpdateMode mode)
{
    row.billm_code = 1;
    SaveRefusal alreadyIn;
    if (mode == UpdateModeNew && row.pmove_check == MovementKind::kPurchase) {
        const qint64 prodCode = row.prod_code;
        // Runs later, inside the save's transaction. The product code is captured by value, and a
        // failed read may throw because SaveMovementWithLog catches AppError.
        alreadyIn = [prodCode]() -> QString {
            const std::optional<ProductRow> goods = ProductRepo::byKey(prodCode);
            if (goods && goods->prod_check_one == kUniqueEquipment && StockEntry::UnitAlreadyStockedIn(prodCode))
                return StockEntry::UnitAlreadyStockedInText();
            return {};
        };
    }
    // For sales and edits alreadyIn is still empty, which skips the check.
    const MovementSaveResult result = SaveMovement(row, mode, alreadyIn);
    if (result.saved)
        return StockEntry::SaveOutcome::Saved;
    return result.refused ? StockEntry::SaveOutcome::Refused : StockEntry::SaveOutcome::Failed;
}

}  // namespace PurchaseSale
