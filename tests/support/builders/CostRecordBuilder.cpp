/*
 * Prepares a cost record tied to one goods item and passes it to ProductInfoRepo on insert(). The
 * constructor supplies kind, date and depreciation switch, so a test names only the values it is
 * about.
 */
#include "support/builders/CostRecordBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "goods/repo/ProductInfoRepo.h"

CostRecordBuilder::CostRecordBuilder(qint64 prodCode)
{
    // The goods key comes in through the constructor alone; no setter changes it later.
    m_row.prod_code = prodCode;
    m_row.pinfo_check = QStringLiteral("장비 수리비");
    m_row.pinfo_date = QStringLiteral("2024-01-15");
    m_row.pinfo_repay_check = QStringLiteral("미적용");
}

CostRecordBuilder& CostRecordBuilder::kind(const QString& costKind)
{
    m_row.pinfo_check = costKind;
    return *this;
}

CostRecordBuilder& CostRecordBuilder::date(const QString& date)
{
    m_row.pinfo_date = date;
    return *this;
}

CostRecordBuilder& CostRecordBuilder::price(double price)
{
    m_row.pinfo_price = price;
    return *this;
}

CostRecordBuilder& CostRecordBuilder::repay(const QString& repayCheck)
{
    // The text is stored as given, without a check, so a test can also write values outside the
    // usual ones.
    m_row.pinfo_repay_check = repayCheck;
    return *this;
}

CostRecordBuilder& CostRecordBuilder::remarks(const QString& remarks)
{
    m_row.pinfo_bigo = remarks;
    return *this;
}

qint64 CostRecordBuilder::insert()
{
    try {
        return ProductInfoRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the cost record could not be written: " << e.description().toStdString();
        return 0;
    }
}
