#pragma once
#include <QString>
#include <optional>
#include <vector>

/// One vehicle of the light-vehicle status: the goods row's vehicle fields as the report lists them.
/// Amounts are doubles; a Null amount reads 0.
struct VehicleRecord {
    qint64 prod_code = 0;
    QString prod_car_name;
    QString prod_car_number;
    QString prod_car_people;
    QString prod_buy_date;
    double prod_price_in = 0;
    double prod_car_repay_month = 0;
    double prod_car_repay_remainder = 0;
    QString prod_car_date_guar;
    double prod_car_now_year = 0;
    double prod_car_prev_year = 0;
    double prod_car_pprev_year = 0;
    double prod_car_ppprev_year = 0;
    QString prod_car_check_trouble;
    QString prod_car_agency;
    QString prod_bigo;
};

/// The latest arrival of a vehicle at a site: the site's name and the movement's in-date.
struct VehicleArrival {
    QString site_name;
    QString pmove_date_in;
};

/// What the light-vehicle status reads. The repository below reads the database; tests may stand in.
class VehicleSource {
public:
    virtual ~VehicleSource() = default;
    /// The goods whose vehicle flag is "차량" and whose vehicle number or goods name contains the text
    /// literally (empty: all), of every business place, by purchase date. Throws AppError on failure.
    virtual std::vector<VehicleRecord> vehicles(const QString& text) = 0;
    /// The latest movement of the goods into a site of the site register with an in-date on or before
    /// the date (compared as text); none when there is no such movement. Throws AppError on failure.
    virtual std::optional<VehicleArrival> arrivalAt(qint64 prodCode, const QString& date) = 0;
};

class VehicleRepo final : public VehicleSource {
public:
    std::vector<VehicleRecord> vehicles(const QString& text) override;
    std::optional<VehicleArrival> arrivalAt(qint64 prodCode, const QString& date) override;
};
