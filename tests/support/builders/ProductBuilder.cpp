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

qint64 ProductBuilder::insert()
{
    try {
        return ProductRepo::insert(m_row);
    } catch (const AppError& e) {
        ADD_FAILURE() << "the goods row could not be written: " << e.description().toStdString();
        return 0;
    }
}
