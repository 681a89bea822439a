#pragma once
#include <QString>

#include "db/RowTable.h"

/// One cost record of the second goods register `product_info`, its members named as its columns: an
/// amount paid for one goods item on a date under a cost kind. Row 1 is built in and stands for no
/// record. Records belong to no business place (office, client and site are always 1).
struct ProductInfoRow {
    qint64 pinfo_code = 0;
    qint64 office_code = 1;
    qint64 client_code = 1;
    qint64 site_code = 1;
    /// The goods item (`product.prod_code`).
    qint64 prod_code = 1;
    /// The cost kind: the exact name of a cash-book item (`account.account_name`).
    QString pinfo_check;
    QString pinfo_empname;
    /// Registration date "yyyy-mm-dd", or empty.
    QString pinfo_date;
    double pinfo_price = 0;
    /// Depreciation switch: "적용", "미적용", or empty in records from before schema version 2.
    QString pinfo_repay_check;
    QString pinfo_bigo;
    AuditStamps audit;
};
