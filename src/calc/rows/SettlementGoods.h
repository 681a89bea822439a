#pragma once
#include <QString>

/// A goods row's descriptive columns as a settlement reads and reports them (a null text ""): those of
/// the goods of a delivery (calc/repo/SettlementRepo.h) and of a batch (calc/rows/SettlementRow.h).
struct SettlementGoods {
    /// "고유장비" or "".
    QString prod_check_one;
    QString prod_prodcode;
    /// The goods class; every row carries it.
    QString prod_classname;
    QString prod_name;
    QString prod_stand;
    /// "" when the goods have none.
    QString prod_car_number;

    /// These columns of another row that carries them.
    void takeGoods(const SettlementGoods& other) { *this = other; }
};
