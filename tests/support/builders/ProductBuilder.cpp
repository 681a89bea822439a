/*
 * Prepares a goods row and stores it in up to two steps: ProductRepo inserts the row, then a print
 * mark, if one was set, is written under the new key. The setters change columns of the row,
 * except printMark(), whose text is kept beside it. Calls can come in any order before insert(),
 * and the last one for a column wins.
 */
#include "support/builders/ProductBuilder.h"

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "goods/repo/ProductRepo.h"

ProductBuilder::ProductBuilder()
{
    m_row.prod_name = QStringLiteral("물품");
}

ProductBuilder& ProductBuilder::name(const QString& name)
{
    m_row.prod_name = name;
    return *this;
}

ProductBuilder& ProductBuilder::uniqueKind(const QString& checkOne)
{
    m_row.prod_check_one = checkOne;
    return *this;
}

ProductBuilder& ProductBuilder::className(const QString& className)
{
    m_row.prod_classname = className;
    return *this;
}

ProductBuilder& ProductBuilder::goodsCode(const QString& code)
{
    m_row.prod_prodcode = code;
    return *this;
}

ProductBuilder& ProductBuilder::office(qint64 officeCode)
{
    m_row.office_code = officeCode;
    return *this;
}

ProductBuilder& ProductBuilder::bought(const QString& buyDate, double price)
{
    m_row.prod_buy_date = buyDate;
    m_row.prod_price_in = price;
    return *this;
}

ProductBuilder& ProductBuilder::alias(const QString& alias)
{
    m_row.prod_alias = alias;
    return *this;
}

ProductBuilder& ProductBuilder::stand(const QString& stand)
{
    m_row.prod_stand = stand;
    return *this;
}

ProductBuilder& ProductBuilder::vehicle()
{
    m_row.prod_check_car = QStringLiteral("차량");
    return *this;
}

// The mark is not part of m_row, so row() does not show it.
ProductBuilder& ProductBuilder::printMark(const QString& mark)
{
    m_printMark = mark;
    return *this;
}

qint64 ProductBuilder::insert()
{
    try {
        const qint64 key = ProductRepo::insert(m_row);
        // The mark needs the key from the insert, so it has to come second. An empty mark skips
        // the statement. If setting the mark throws, the result is 0 although the insert had
        // already given a key.
        if (!m_printMark.isEmpty())
            ProductRepo::setPrintMark(key, m_printMark);
        return key;
    } catch (const AppError& e) {
        ADD_FAILURE() << "the goods row could not be written: " << e.description().toStdString();
        return 0;
    }
}

// Has the same effect as uniqueKind(""); a later uniqueKind() call overrides it.
ProductBuilder& ProductBuilder::ordinary()
{
    m_row.prod_check_one.clear();
    return *this;
}

ProductBuilder& ProductBuilder::fees(double perDay, double perMonth, const QString& basis)
{
    m_row.prod_price_day = perDay;
    m_row.prod_price_month = perMonth;
    m_row.prod_check_md = basis;
    return *this;
}

ProductBuilder& ProductBuilder::carNumber(const QString& number)
{
    m_row.prod_car_number = number;
    return *this;
}
