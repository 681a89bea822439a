#pragma once
#include <QString>
#include <optional>

#include "core/UpdateMode.h"
#include "movements/rows/MovementRow.h"
#include "movements/rules/StockEntryRules.h"

/// The rules of the purchase and sale entry dialog (a purchase "매입" or a sale "매출") without its
/// widgets. A purchase brings goods from no place (1, 1) to a site and firm, as a stock-in does; a sale
/// takes them from a site and firm to (1, 1), as a stock-out does: the dialog follows the stock entry's
/// rules (StockEntry) for the boxes, the fee defaults, the stock shown and the checks, and adds the
/// purchase and sale prices.
namespace PurchaseSale {

/// The kind of the stock entry whose rules a purchase or sale follows: "입고" for "매입", "출고" for
/// "매출", the text itself for anything else.
QString StockKindOf(const QString& kind);

/// The kind rule (StockEntry::KindRule): "매입" opens the destination site and the arriving quantities,
/// the focus on the destination site; "매출" the source site and the leaving quantities.
StockEntry::KindLayout KindRule(const QString& kind);

/// Checks 1 to 6 of the save, with the stock entry's messages and focus (StockEntry::CheckFields):
/// no kind; the open side's firm or site not chosen; no goods; no basis; unique equipment moving more
/// than one unit out, then in.
std::optional<StockEntry::CheckFailure> CheckFields(const MovementRow& row);

/// The price defaults of the goods of a code: the purchase price `prod_price_in` and the sale price
/// `prod_price_remainder` (the goods' residual value). Nothing for a code below 2 (the price boxes are
/// left as they are); 0 and 0 for a code with no goods row. A failed read shows the query box and gives
/// nothing.
struct PriceDefaults {
    double priceIn = 0;
    double priceOut = 0;
};
std::optional<PriceDefaults> LoadPriceDefaults(qint64 goodsCode);

/// The save: for a new purchase of unique equipment (`prod_check_one` "고유장비") only, the "already
/// stocked in" check (StockEntry::UnitAlreadyStockedIn: refused with "이미 입고된 자료가 존재합니다." when
/// the unit has come in from no place before); ordinary goods may be purchased again and again. Then
/// the row (`billm_code` 1, both prices for either kind) and its log row under `pmove_date_access` in
/// one write transaction (SaveMovement): when the log row cannot be written, nothing stays written and
/// the failure shows.
StockEntry::SaveOutcome SaveRecord(MovementRow& row, UpdateMode mode);

}  // namespace PurchaseSale
