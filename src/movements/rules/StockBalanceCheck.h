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

/// How many goods of the register a check reads at a time.
inline constexpr int kCheckGoodsPerPart = 200;

/// Runs the check on the open database, a part of `goodsPerPart` goods of the register at a time (the
/// goods the register no longer holds among them), each part in a read of its own: no lock is held
/// between the parts, so that other PCs' saves go through while a large ledger is checked. Where a part
/// differs and rebuild is set, that part's balance is rebuilt in a write transaction of its own and
/// compared again. Shows nothing; never throws.
StockBalanceCheckResult CheckStockBalance(bool rebuild, int goodsPerPart = kCheckGoodsPerPart);
