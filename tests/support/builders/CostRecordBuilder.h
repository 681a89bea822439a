#pragma once
#include <QString>

#include "goods/rows/ProductInfoRow.h"

/// A cost record of the second goods register for a test, written through ProductInfoRepo: of the
/// goods item given, kind "장비 수리비", dated 2024-01-15, 0 won, depreciation "미적용", unless set.
class CostRecordBuilder {
public:
    explicit CostRecordBuilder(qint64 prodCode);
    CostRecordBuilder& kind(const QString& costKind);
    CostRecordBuilder& date(const QString& date);
    CostRecordBuilder& price(double price);
    /// The depreciation switch: "적용", "미적용", or "" as records from before the switch existed hold.
    CostRecordBuilder& repay(const QString& repayCheck);
    CostRecordBuilder& remarks(const QString& remarks);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();
    const ProductInfoRow& row() const { return m_row; }

private:
    ProductInfoRow m_row;
};
