#pragma once
#include <QString>

#include "db/RowTable.h"
#include "movements/rows/StockLocation.h"

/// One row of the movement ledger `product_move`, its members named as its columns: a quantity of one
/// product moved from a source location (site, client) to a destination location, with the fee terms
/// under which it stands there. Location (1, 1) stands for no place; row 1 is built in and stands for
/// no movement. Dates are texts "yyyy-mm-dd" (empty for none).
struct MovementRow {
    qint64 pmove_code = 0;
    /// The movement kind: "입고", "매입", "출고", "매출" or "전표".
    QString pmove_check;
    /// The voucher (`bill_master`) of a "전표" row; 1 (no voucher) for every other kind.
    qint64 billm_code = 1;
    qint64 pmove_out_site = 1;
    qint64 pmove_out_client = 1;
    qint64 pmove_in_site = 1;
    qint64 pmove_in_client = 1;
    /// The product moved (`product.prod_code`).
    qint64 prod_code = 1;
    double pmove_out_count = 0;
    double pmove_out_quality = 0;
    double pmove_in_count = 0;
    double pmove_in_quality = 0;
    double pmove_price_in = 0;
    double pmove_price_out = 0;
    double pmove_price_day = 0;
    double pmove_price_month = 0;
    /// Fee basis: "일당", "월당" or "미적용".
    QString pmove_price_md;
    /// The date from which the fee terms apply ("적용일자").
    QString pmove_date_access;
    /// The date of the movement ("투입일자").
    QString pmove_date_in;
    /// The end of the fee terms ("만료일자"); may be empty.
    QString pmove_date_end;
    QString pmove_bigo;
    AuditStamps audit;

    /// The source location (pmove_out_site, pmove_out_client).
    StockLocation source() const { return StockLocation(SiteCode(pmove_out_site), ClientCode(pmove_out_client)); }
    /// The destination location (pmove_in_site, pmove_in_client).
    StockLocation destination() const { return StockLocation(SiteCode(pmove_in_site), ClientCode(pmove_in_client)); }
    void setSource(StockLocation at)
    {
        pmove_out_site = at.site();
        pmove_out_client = at.client();
    }
    void setDestination(StockLocation at)
    {
        pmove_in_site = at.site();
        pmove_in_client = at.client();
    }
};
