#pragma once
#include <QString>
#include <optional>

#include "calc/rows/SettlementGoods.h"

/// One batch of goods at a stock location in the usage-fee settlement of a month: delivered on
/// pmove_date_in, open while return_date is "" and closed once a move out of the location took it
/// back. The statement calculator's columns 1 to 18 are prod_code, the goods' columns
/// (SettlementGoods) and the fields below in their order.
struct SettlementRow : SettlementGoods {
    qint64 prod_code = 0;
    /// Count plus second count of the delivery (0 for a purchase).
    double quantity = 0;
    double pmove_price_month = 0;
    double pmove_price_day = 0;
    /// Fee basis: "일당", "월당", "미적용" or any other text.
    QString pmove_price_md;
    /// Filled by no step; copied with the row on a split.
    QString price_per_unit;
    /// The delivery date (start of the batch).
    QString pmove_date_in;
    /// The date of the move out that closed the batch; "" while it is open.
    QString return_date;
    /// The fee end date of the delivery; "" when it has none.
    QString pmove_date_end;
    /// Days of use counted for the month.
    int used_days = 0;
    /// The usage fee of the month; empty until the fees are computed, and empty for a fee basis the
    /// rules do not know. An empty fee reads 0.
    std::optional<double> fee_amount;
    /// Remarks; no step fills them.
    QString bigo;

    bool isOpen() const { return return_date.isEmpty(); }
    double fee() const { return fee_amount.value_or(0); }
};
