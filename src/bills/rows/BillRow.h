#pragma once
#include <QString>

#include "db/RowTable.h"

/// One bill (transfer voucher, "전표") of `bill_master`, its members named as its columns: the goods of
/// its items go from the dispatching location (반출현장: site and client) to the receiving location
/// (반입현장). Row 1 is built in and stands for no bill. Dates are texts "yyyy-mm-dd" or empty.
struct BillRow {
    qint64 billm_code = 0;
    /// The business place of the user who entered the bill; written by the insert only.
    qint64 office_code = 1;
    qint64 billm_out_site_code = 1;
    qint64 billm_out_client_code = 1;
    /// Dispatching date ("*발 송 일" of the 반출현장 frame).
    QString billm_out_date;
    /// Bill number: "yyyymmdd" of the day it was drawn and a two-digit sequence of that day.
    QString billm_serial;
    qint64 billm_in_site_code = 1;
    qint64 billm_in_client_code = 1;
    /// Receipt date ("*접 수 일"), the preset date of new items.
    QString billm_in_date;
    /// The dispatching date of the 반입현장 frame.
    QString billm_out_date2;
    QString billm_bigo;
    /// Copy kind: "(전체)", "(반출현장보관)", "(반입현장보관)" or "(반출현장회송) / (구매팀)".
    QString billm_check = QStringLiteral("(전체)");
    AuditStamps audit;
};
