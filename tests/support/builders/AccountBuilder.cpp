/*
 * Collects one cash-book row in memory through chained setters and stores it when insert() is
 * called. A setter overwrites its column, so the last call for a column wins, and nothing reaches
 * AccountRepo before insert().
 */
#include "support/builders/AccountBuilder.h"

#include <gtest/gtest.h>

#include "bills/repo/AccountRepo.h"
#include "core/AppError.h"

AccountBuilder::AccountBuilder(const QString& itemName)
{
    m_row.account_check = QStringLiteral("경비");
    m_row.account_name = itemName;
}

AccountBuilder& AccountBuilder::category(const QString& category)
{
    m_row.account_check = category;
    return *this;
}

AccountBuilder& AccountBuilder::date(const QString& date)
{
    m_row.account_date = date;
    return *this;
}

AccountBuilder& AccountBuilder::price(double price)
{
    m_row.account_price = price;
    return *this;
}

AccountBuilder& AccountBuilder::remark(const QString& remark)
{
    m_row.account_bigo = remark;
    return *this;
}

qint64 AccountBuilder::insert()
{
    try {
        return AccountRepo::insert(m_row);
    } catch (const AppError& e) {
        // ADD_FAILURE marks the test as failed without stopping it, so the caller runs on with key
        // 0.
        ADD_FAILURE() << "the cash-book row could not be written: " << e.description().toStdString();
        return 0;
    }
}
