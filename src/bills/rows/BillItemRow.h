#pragma once
#include <QString>

/// An item of a bill as the bill window's grid shows it: a `product_move` row of the bill with the
/// goods number, name, standard and unit of its goods.
struct BillItemRow {
    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    QString prod_prodcode;
    QString prod_name;
    QString prod_stand;
    QString prod_unit;
    double pmove_out_count = 0;
    double pmove_out_quality = 0;
    double pmove_in_count = 0;
    double pmove_in_quality = 0;
    QString pmove_bigo;
};
