#pragma once
#include <QString>

#include "goods/rows/ProductInfoRow.h"

/// A cost record as its list shows it: the record with the name, standard and vehicle number of its
/// goods item.
struct ProductInfoListRow {
    ProductInfoRow info;
    QString prod_name;
    QString prod_stand;
    QString prod_car_number;
};
