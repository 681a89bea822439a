#pragma once
#include <QString>

#include "bills/rows/BillRow.h"

/// A bill as the bill list shows it: the row and the names of its four location parts.
struct BillListRow {
    BillRow bill;
    QString out_site_name;
    QString out_client_name;
    QString in_site_name;
    QString in_client_name;
};
