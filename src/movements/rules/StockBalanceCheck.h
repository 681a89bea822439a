#pragma once
#include <QStringList>

/// The maintenance check of the stock balance: the ledger recounted and compared with the balance its
/// triggers keep; where they differ, each difference is described and, when asked, the balance is
/// rebuilt from the ledger and compared again.
struct StockBalanceCheckResult {
    /// One line per product and place that differed: "prod 12 at 2/7: kept 5 + 1, counted 4 + 1".
    QStringList differences;
    /// The balance was rebuilt, and a second comparison found it equal to the ledger.
    bool rebuilt = false;
    /// A query or the rebuild failed: its description (nothing else is then certain).
    QString failure;

    bool equal() const { return failure.isEmpty() && differences.isEmpty(); }
};

/// Runs the check on the open database; rebuilds the balance when it differs and rebuild is set.
/// Shows nothing; never throws.
StockBalanceCheckResult CheckStockBalance(bool rebuild);
