#pragma once
#include <QString>

#include "bills/rows/RepairRow.h"

/// A repair record for a test, written through RepairRepo: of the goods and by the firm given, in
/// business place 3, started 2024-03-01, 0 won, under way, unless set.
class RepairBuilder {
public:
    RepairBuilder(qint64 prodCode, qint64 clientCode);
    RepairBuilder& office(qint64 officeCode);
    RepairBuilder& dates(const QString& start, const QString& end);
    RepairBuilder& price(double price);
    /// "완료" for a finished repair.
    RepairBuilder& check(const QString& check);
    RepairBuilder& person(const QString& name);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();

private:
    RepairRow m_row;
    qint64 m_office = 3;
};
