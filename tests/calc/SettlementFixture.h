#pragma once
#include <QString>
#include <vector>

#include "calc/repo/SettlementRepo.h"
#include "calc/rows/SettlementRow.h"
#include "movements/rows/MovementKind.h"
#include "movements/rows/StockLocation.h"
#include "support/DbFixture.h"

constexpr StockLocation At(qint64 site, qint64 client)
{
    return StockLocation(SiteCode(site), ClientCode(client));
}

/// The construction site and partner firm settled in most cases.
inline constexpr StockLocation kSite = At(10, 20);
inline constexpr StockLocation kOtherSite = At(11, 21);

/// Fee terms of a delivery.
struct Terms {
    QString basis;
    double perMonth = 0;
    double perDay = 0;
    QString dateEnd;
};

/// A small ledger per test: goods and the moves the entry windows write.
class SettlementFixture : public DbFixture {
protected:
    /// A goods item of a class, marked for the settlement summary unless told.
    qint64 goods(const QString& name, const QString& className = QStringLiteral("소형장비"), bool printed = true);
    /// A stock-in of count + second count into a location.
    void stockIn(qint64 prod, StockLocation to, const QString& date, double count, const Terms& terms, double second = 0);
    /// A stock-out of count + second count from a location.
    void stockOut(qint64 prod, StockLocation from, const QString& date, double count, double second = 0);
    /// A voucher item as the voucher entry writes it: the sent counts always, the received counts only
    /// when the destination is the depot (2, 7) (then `received`, else 0).
    void voucher(qint64 prod, StockLocation from, StockLocation to, const QString& date, double sent, const Terms& terms,
                 double received = 0);
    /// A move of any kind with every count given.
    void move(const QString& kind, qint64 prod, StockLocation from, StockLocation to, const QString& date, double outCount,
              double outSecond, double inCount, double inSecond, const Terms& terms = {});
};

/// A read that fails, in front of the real one: the deliveries or the moves out.
class FailingSource : public SettlementSource {
public:
    enum class Step { Deliveries, Departures };
    explicit FailingSource(Step step) : m_step(step) {}
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override;
    std::vector<DepartureRecord> departures(const SettlementParams& params) override;

private:
    Step m_step;
    SettlementRepo m_repo;
};

/// What a test compares of a batch.
struct Batch {
    qint64 prod;
    double quantity;
    QString start;
    QString returned;
    friend bool operator==(const Batch&, const Batch&) = default;
};
std::ostream& operator<<(std::ostream& out, const Batch& b);
std::vector<Batch> Batches(const std::vector<SettlementRow>& rows);
