#pragma once
#include <QString>

#include "goods/rows/ProductRow.h"

/// A goods row for a test, written through ProductRepo: named "물품" with the defaults of a new record
/// unless set.
class ProductBuilder {
public:
    ProductBuilder();
    ProductBuilder& name(const QString& name);
    /// "고유장비" for a unit of unique equipment (the default of a new record), "" for ordinary goods.
    ProductBuilder& uniqueKind(const QString& checkOne);
    /// The goods class ("소형장비", "측량기", ...).
    ProductBuilder& className(const QString& className);
    /// The visible goods code.
    ProductBuilder& goodsCode(const QString& code);
    /// The business place.
    ProductBuilder& office(qint64 officeCode);
    /// Purchase date and price.
    ProductBuilder& bought(const QString& buyDate, double price);
    /// The short name and the model and specification.
    ProductBuilder& alias(const QString& alias);
    ProductBuilder& stand(const QString& stand);
    /// Marks the goods as a vehicle ("차량").
    ProductBuilder& vehicle();
    /// The print mark, set after the insert by the goods list's own statement.
    ProductBuilder& printMark(const QString& mark);
    /// Inserts the row and returns its key; a failure fails the test and gives 0.
    qint64 insert();

    /// Ordinary goods (an empty `prod_check_one`) rather than a unit of unique equipment ("고유장비",
    /// the default of a new record).
    ProductBuilder& ordinary();
    /// The default fees: daily, monthly and the basis ("일당", "월당", "미적용" or any text).
    ProductBuilder& fees(double perDay, double perMonth, const QString& basis);
    /// The vehicle number (`prod_car_number`).
    ProductBuilder& carNumber(const QString& number);
    const ProductRow& row() const { return m_row; }

private:
    ProductRow m_row;
    QString m_printMark;
};
