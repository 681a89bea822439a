#pragma once
#include <QString>

#include "db/RowTable.h"

/// One entry of the cash book `account`, its members named as its columns: an income or expense of the
/// centre on a date, under a category and an item name. Row 1 is built in and stands for no entry. The
/// cash book belongs to no business place.
struct AccountRow {
    qint64 account_code = 0;
    /// Entry date "yyyy-mm-dd".
    QString account_date;
    /// Category (구분), free text; the sales category is "매 출 액".
    QString account_check;
    /// Item name (항목), free text; the reports and the cost kinds of the second goods register key on
    /// these names as whole texts.
    QString account_name;
    double account_price = 0;
    QString account_bigo;
    AuditStamps audit;
};
