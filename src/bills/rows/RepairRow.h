#pragma once
#include <QString>

#include "db/RowTable.h"

/// One repair record `repair`, its members named as its columns: a goods item sent to a repair firm,
/// the person in charge, the dates, the price and whether it is finished. Row 1 is built in and stands
/// for no repair.
struct RepairRow {
    qint64 repair_code = 0;
    /// The business place of the user who entered it; written by the insert only.
    qint64 office_code = 1;
    /// The repair firm: a client key.
    qint64 client_code = 1;
    QString repair_empname;
    /// The repaired item: a goods key (`product.prod_code`), whatever the column's name says.
    qint64 preal_code = 1;
    /// "yyyy-mm-dd" or empty.
    QString repair_start_date;
    QString repair_end_date;
    double repair_price = 0;
    /// "완료" for a finished repair, empty otherwise.
    QString repair_check;
    QString repair_bigo;
    AuditStamps audit;
};

/// A repair as its list shows it: the record with the goods code and name of its item and the name of
/// its firm.
struct RepairListRow {
    RepairRow repair;
    QString prod_prodcode;
    QString prod_name;
    QString client_name;
};
