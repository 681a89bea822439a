#pragma once
#include <QString>
#include <vector>

#include "calc/rows/SettlementParams.h"
#include "db/TableDef.h"

/// One group of deliveries into the settled location: moves that agree in their goods, kind, source,
/// fee terms and dates, with their counts summed.
struct DeliveryRecord {
    qint64 prod_code = 0;
    QString prod_check_one;
    QString prod_prodcode;
    QString prod_classname;
    QString prod_name;
    QString prod_stand;
    QString prod_car_number;
    /// "입고", "매입" or "전표".
    QString pmove_check;
    double inCount = 0;
    double inQuality = 0;
    double outCount = 0;
    double outQuality = 0;
    double pmove_price_day = 0;
    double pmove_price_month = 0;
    QString pmove_price_md;
    QString pmove_date_in;
    QString pmove_date_end;
};

/// One group of moves out of the settled location ("출고", "매출" and "전표") that agree in goods, kind,
/// fees, basis, date and fee end, with their leaving counts summed. A sale closes no batch: its
/// quantity is 0, but it is a record of its own all the same (the step's progress counts it).
struct DepartureRecord {
    qint64 prod_code = 0;
    /// Leaving count plus leaving second count.
    double quantity = 0;
    /// The move's `pmove_date_in` ("" when it has none).
    QString pmove_date_in;
};

/// Where the settlement reads the ledger. The program reads the database (SettlementRepo); a test may
/// stand a failing source in front of it.
class SettlementSource {
public:
    virtual ~SettlementSource() = default;
    /// The deliveries into the location in the params' window and filters, ordered by goods key, then
    /// date. Throws AppError when the read fails.
    virtual std::vector<DeliveryRecord> deliveries(const SettlementParams& params) = 0;
    /// The moves out of the location dated up to the month's last day (an empty date included), in the
    /// params' goods filters, ordered by goods key, then date. Throws AppError when the read fails.
    virtual std::vector<DepartureRecord> departures(const SettlementParams& params) = 0;
};

/// The settlement's reads of the movement ledger `product_move` joined with the goods register
/// `product`. Row 1 of either table never takes part. Failures throw DBQueryError and show nothing
/// (the repository convention of db/modMDB_Func.h). Each read seeks the location's moves through the
/// ledger's location indexes and streams them, so its cost follows the location's moves, not the
/// ledger's size.
class SettlementRepo : public SettlementSource {
public:
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override;
    std::vector<DepartureRecord> departures(const SettlementParams& params) override;

    /// The two statements with their values, for the benchmark's query plans.
    static BoundStatement deliveriesStatement(const SettlementParams& params);
    static BoundStatement departuresStatement(const SettlementParams& params);
};
