#pragma once
#include <utility>

#include "db/TableDef.h"
#include "reports/rules/InOutSummary.h"

/// The reads of the in/out summary over `product_move` and `product`: the location's movements as the
/// ledger's indexes of locations give them, and the goods they name, looked up by code. Failures throw
/// AppError and show nothing.
class InOutSummaryRepo final : public InOutSummary::Source {
public:
    /// The statements of moves() with their values (for the query-plan check): the movements into the
    /// location, then those out of it and not into it.
    static std::pair<BoundStatement, BoundStatement> moveStatements(StockLocation at);

    std::vector<InOutSummary::Goods> goods(const std::vector<qint64>& codes, const QString& nameText) override;
    void moves(StockLocation at, bool arriving, bool leaving,
               const std::function<void(const InOutSummary::Move&)>& each) override;
};
