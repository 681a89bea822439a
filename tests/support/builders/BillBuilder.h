#pragma once
#include <QString>

#include "bills/rows/BillRow.h"

/// A bill for a test, written through BillRepo: business place 1, no locations (1, 1 on both sides) and
/// the number given (the day's next one when none is).
class BillBuilder {
public:
    BillBuilder& serial(const QString& serial);
    BillBuilder& from(qint64 site, qint64 client);
    BillBuilder& to(qint64 site, qint64 client);
    BillBuilder& office(qint64 officeCode);
    /// Inserts the bill and returns its key; a failure fails the test and gives 0.
    qint64 insert();
    const BillRow& row() const { return m_row; }

private:
    BillRow m_row;
};
