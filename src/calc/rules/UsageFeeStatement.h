#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/AppError.h"

class QObject;
class SharedSettlementMoves;

/// The usage-fee statement of one stock location for a month, as the usage-fee collection statements
/// read it: the batches of the settlement (calc/rules/SettlementEngine.h) numbered 1 to rowCount(), in
/// the engine's order, with the class sums and the row getters. Reports hold it through this interface
/// so that their tests can stand a fake in (tests/support/fakes/FakeCalculators.h).
///
/// Calling order: SetFormMode, Refresh_Sheet, then any getters; the pair may repeat, and every
/// Refresh_Sheet rebuilds the rows from none. Failures follow the calculators' contract
/// (calc/rules/CalcBasics.h): Refresh_Sheet shows nothing and returns false, failure() holds the error,
/// and the instance holds no rows until the next run succeeds.
class IUsageFeeStatement {
public:
    virtual ~IUsageFeeStatement() = default;

    /// Stores the caller (kept, never used), the location (site, client), the year and month (numbers;
    /// any year is computed as itself), the class filter ("모두보기", one class name, or names joined by
    /// "', '") and the cumulative switch (January to the month instead of the month alone). Computes
    /// nothing.
    virtual void SetFormMode(QObject* frmTemp, qint64 nSiteCode, qint64 nClientCode, int nYear, int nMonth,
                             const QString& sClassName, bool bSum) = 0;
    /// Runs the settlement with the stored settings into an emptied row list. False after a failure.
    virtual bool Refresh_Sheet() = 0;
    /// The failure of the last Refresh_Sheet, if it failed.
    virtual const std::optional<AppError>& failure() const = 0;

    /// The number of rows (the rows are 1 to rowCount()).
    virtual int rowCount() const = 0;
    /// The sum of the fees of the rows whose class equals the text exactly; 0 when none does.
    virtual double GetPrice(const QString& sClassName2) const = 0;
    /// Goods name, standard, vehicle number ("" when none) of a row; "" outside the rows.
    virtual QString GetName(int nRow) const = 0;
    virtual QString GetStand(int nRow) const = 0;
    virtual QString GetCarNumber(int nRow) const = 0;
    /// The quantity of a row; 0 outside the rows.
    virtual double GetCount(int nRow) const = 0;
    /// The unit price by the row's fee basis: the day price for "일당", the month price for "월당", 0
    /// for any other basis; 0 outside the rows.
    virtual double GetMDPrice(int nRow) const = 0;
    /// The fee of a row (an empty fee reads 0); 0 outside the rows.
    virtual double GetTotal(int nRow) const = 0;
    /// The remarks of a row; no step fills them, so "".
    virtual QString GetBigo(int nRow) const = 0;
    /// The statements of one report run may share one read of the ledger (calc/rules/SharedSettlement.h):
    /// given before Refresh_Sheet, the next Refresh_Sheet takes its moves from the shared read when the
    /// read serves its setting (the same rows, so the same figures), else reads on its own. A calculator
    /// that reads nothing may ignore it.
    virtual void ShareLedgerRead(std::shared_ptr<SharedSettlementMoves> shared) { (void)shared; }
};

/// Makes a fresh statement calculator for each use; reports take one so that tests can pass a fake.
using UsageFeeStatementFactory = std::function<std::unique_ptr<IUsageFeeStatement>()>;
