/*
 * Writes the goods and moves of a test into its database and turns settled rows into values a test
 * can compare. Stock-ins, stock-outs and vouchers all pass through one method that inserts a
 * single ledger row, so they differ only in the kind, the locations and the counts they fill. The
 * failing source throws at the step it was built for and passes the other on to the real
 * repository. Goods have to be inserted first, because moves refer to them by the code returned.
 */
#include "SettlementFixture.h"

#include <ostream>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

qint64 SettlementFixture::goods(const QString& name, const QString& className, bool printed)
{
    // The specification is made from the name, so a test can tell it in advance: "강관 비계" gets "강관
    // 비계 규격".
    ProductBuilder builder;
    builder.name(name).className(className).stand(name + QStringLiteral(" 규격"));
    if (printed)
        builder.printMark(QStringLiteral("표시"));
    return builder.insert();
}

void SettlementFixture::move(const QString& kind, qint64 prod, StockLocation from, StockLocation to, const QString& date,
                             double outCount, double outSecond, double inCount, double inSecond, const Terms& terms)
{
    // The builder takes the day price before the month price, the reverse of their order in Terms;
    // swapping the two would still compile.
    MovementBuilder(prod)
        .kind(kind)
        .from(from.site(), from.client())
        .to(to.site(), to.client())
        .counts(outCount, outSecond, inCount, inSecond)
        .dateIn(date)
        .fees(terms.perDay, terms.perMonth, terms.basis)
        .dateEnd(terms.dateEnd)
        .insert();
}

void SettlementFixture::stockIn(qint64 prod, StockLocation to, const QString& date, double count, const Terms& terms, double second)
{
    move(MovementKind::kIn, prod, StockLocation::none(), to, date, 0, 0, count, second, terms);
}

void SettlementFixture::stockOut(qint64 prod, StockLocation from, const QString& date, double count, double second)
{
    // No terms are passed, so the row has no basis and zero prices; the tests expect the fee to
    // follow the terms of the delivery.
    move(MovementKind::kOut, prod, from, StockLocation::none(), date, count, second, 0, 0);
}

void SettlementFixture::voucher(qint64 prod, StockLocation from, StockLocation to, const QString& date, double sent,
                                const Terms& terms, double received)
{
    // A received count given for another destination is dropped, so the row matches what the
    // voucher entry would write.
    const bool depot = to == kVoucherDepot;
    move(MovementKind::kVoucher, prod, from, to, date, sent, 0, depot ? received : 0, 0, terms);
}

std::vector<DeliveryRecord> FailingSource::deliveries(const SettlementParams& params)
{
    // The error is thrown before the repository is asked, so the ledger stays as it was.
    if (m_step == Step::Deliveries)
        throw DBQueryError(AppError(DBError::kLocked, QStringLiteral("database is locked")), QStringLiteral("SELECT deliveries"));
    return m_repo.deliveries(params);
}

std::vector<DepartureRecord> FailingSource::departures(const SettlementParams& params)
{
    if (m_step == Step::Departures)
        throw DBQueryError(AppError(DBError::kLocked, QStringLiteral("database is locked")), QStringLiteral("SELECT departures"));
    return m_repo.departures(params);
}

std::ostream& operator<<(std::ostream& out, const Batch& b)
{
    // The quotes make an empty return date visible as '' in the message of a failed comparison.
    return out << "{goods " << b.prod << ", " << b.quantity << " from '" << b.start.toStdString() << "' returned '"
               << b.returned.toStdString() << "'}";
}

// The order of the rows is kept, so comparing the result also checks the order of the batches.
std::vector<Batch> Batches(const std::vector<SettlementRow>& rows)
{
    std::vector<Batch> batches;
    for (const SettlementRow& r : rows)
        batches.push_back({r.prod_code, r.quantity, r.pmove_date_in, r.return_date});
    return batches;
}
