#pragma once
#include <QString>

#include "db/RowTable.h"

/// One row of the goods register `product`, its members named as its columns. Row 1 is built in and
/// stands for no goods. Dates are texts "yyyy-mm-dd" (empty for none); amounts are doubles.
struct ProductRow {
    /// The key, which movements, vouchers and cost records hold.
    qint64 prod_code = 0;
    /// Business place of the user who made the row; written by the insert only.
    qint64 office_code = 1;
    QString prod_empname;
    /// Goods class, free text ("소형장비", "측량기", ...).
    QString prod_classname;
    QString prod_name;
    QString prod_alias;
    QString prod_stand;
    QString prod_unit;
    /// The visible goods code; unique when not empty.
    QString prod_prodcode;
    QString prod_con_num;
    QString prod_reg_num;
    QString prod_car_num;
    QString prod_buy_date;
    QString prod_boil_num;
    double prod_price_in = 0;
    double prod_price_remainder = 0;
    double prod_price_day = 0;
    double prod_price_month = 0;
    QString prod_bigo;
    /// Default fee basis: "월당", "일당" or "미적용".
    QString prod_check_md = QStringLiteral("월당");
    /// "고유장비" for one physical unit of unique equipment, empty for ordinary goods.
    QString prod_check_one = QStringLiteral("고유장비");
    /// "차량" for a vehicle, empty otherwise.
    QString prod_check_car;
    QString prod_car_name;
    QString prod_car_number;
    QString prod_car_people;
    QString prod_car_date_test;
    double prod_car_repay_month = 0;
    double prod_car_repay_remainder = 0;
    QString prod_car_date_guar;
    double prod_car_now_year = 0;
    double prod_car_prev_year = 0;
    double prod_car_pprev_year = 0;
    double prod_car_ppprev_year = 0;
    /// Accident record: "유" or "무".
    QString prod_car_check_trouble = QStringLiteral("무");
    QString prod_car_agency;
    /// "표시" for goods the settlement summary lists, empty otherwise; set by the goods list only.
    QString prod_check_print;
    AuditStamps audit;
};
