/*
 * Reads the vehicles of the light-vehicle status from the goods register, and for one vehicle the
 * site it had last reached by a given date. The two reads are separate: the caller passes a
 * record's goods code to the second.
 */
#include "reports/repo/VehicleRepo.h"

#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

std::vector<VehicleRecord> VehicleRepo::vehicles(const QString& text)
{
    // Nulls are replaced in the searched columns as well, so that a vehicle without a number or
    // name is still compared as an empty text and not lost to a null condition.
    const QString sql = QStringLiteral(
                            "SELECT prod_code, IFNULL(prod_car_name, ''), IFNULL(prod_car_number, ''),"
                            " IFNULL(prod_car_people, ''), IFNULL(prod_buy_date, ''), IFNULL(prod_price_in, 0),"
                            " IFNULL(prod_car_repay_month, 0), IFNULL(prod_car_repay_remainder, 0),"
                            " IFNULL(prod_car_date_guar, ''), IFNULL(prod_car_now_year, 0), IFNULL(prod_car_prev_year, 0),"
                            " IFNULL(prod_car_pprev_year, 0), IFNULL(prod_car_ppprev_year, 0),"
                            " IFNULL(prod_car_check_trouble, ''), IFNULL(prod_car_agency, ''), IFNULL(prod_bigo, '')"
                            " FROM product WHERE prod_check_car = ? COLLATE BINARY AND (")
                        + textmatch::ContainsLiteral(QStringLiteral("IFNULL(prod_car_number, '')")) + QStringLiteral(" OR ")
                        + textmatch::ContainsLiteral(QStringLiteral("IFNULL(prod_name, '')"))
                        + QStringLiteral(") ORDER BY prod_buy_date");
    std::vector<VehicleRecord> records;
    // The text is bound twice, once for the number and once for the goods name, after the vehicle
    // flag; the values must keep this order. The field numbers below follow the select list, so a
    // column added there in the middle shifts all after it.
    DBQueryRows(sql, {QStringLiteral("차량"), text, text}, [&records](const QueryRow& row) {
        VehicleRecord r;
        r.prod_code = row.fieldInteger(0);
        r.prod_car_name = row.fieldText(1);
        r.prod_car_number = row.fieldText(2);
        r.prod_car_people = row.fieldText(3);
        r.prod_buy_date = row.fieldText(4);
        r.prod_price_in = row.fieldReal(5);
        r.prod_car_repay_month = row.fieldReal(6);
        r.prod_car_repay_remainder = row.fieldReal(7);
        r.prod_car_date_guar = row.fieldText(8);
        r.prod_car_now_year = row.fieldReal(9);
        r.prod_car_prev_year = row.fieldReal(10);
        r.prod_car_pprev_year = row.fieldReal(11);
        r.prod_car_ppprev_year = row.fieldReal(12);
        r.prod_car_check_trouble = row.fieldText(13);
        r.prod_car_agency = row.fieldText(14);
        r.prod_bigo = row.fieldText(15);
        records.push_back(std::move(r));
    });
    return records;
}

// With arrivals on 2024-03-02 and 2024-05-10, the date 2024-04-30 gives the one of 2024-03-02. A
// movement into a site that is not in the site register is dropped by the join before LIMIT
// applies, so the next older one is taken instead.
std::optional<VehicleArrival> VehicleRepo::arrivalAt(qint64 prodCode, const QString& date)
{
    // Ties on the in-date go to the movement entered last.
    const QString sql = QStringLiteral(
        "SELECT s.site_name, m.pmove_date_in FROM product_move AS m INNER JOIN site AS s ON s.site_code = m.pmove_in_site"
        " WHERE m.prod_code = ? AND m.pmove_date_in <= ? ORDER BY m.pmove_date_in DESC, m.pmove_code DESC LIMIT 1");
    std::optional<VehicleArrival> arrival;
    // LIMIT 1 lets this run once at most; with no row the optional stays empty.
    DBQueryRows(sql, {prodCode, date}, [&arrival](const QueryRow& row) {
        arrival = VehicleArrival{row.fieldText(0), row.fieldText(1)};
    });
    return arrival;
}
