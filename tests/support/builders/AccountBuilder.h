#pragma once
#include <QString>

#include "bills/rows/AccountRow.h"

/// A cash-book entry for a test, written through AccountRepo: an undated expense of 0 won under the
/// category "경비" with the item name given.
class AccountBuilder {
public:
    explicit AccountBuilder(const QString& itemName);
    AccountBuilder& category(const QString& category);
    AccountBuilder& date(const QString& date);
    AccountBuilder& price(double price);
    AccountBuilder& remark(const QString& remark);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();

private:
    AccountRow m_row;
};
