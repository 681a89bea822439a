#pragma once
#include "reports/rules/InOutSummary.h"

/// The reads of the in/out summary over `product_move` and `product`: the movements grouped and summed
/// by the database. Failures throw AppError and show nothing.
class InOutSummaryRepo final : public InOutSummary::Source {
public:
    QStringList dates(const InOutSummary::Query& query) override;
    std::vector<InOutSummary::MoveGroup> moves(const InOutSummary::Query& query) override;
};
