#pragma once
#include <QString>
#include <functional>

/// The reads of the equipment usage-fee comparison ("장비사용료 손익대비표") over the goods register
/// `product` and its cost records `product_info`, of every business place. A class filter "모두보기"
/// admits every class; any other class is compared as written. A failing read throws AppError.
namespace FeeComparisonRepo {

/// One goods row as the report reads it: nulls read as empty texts and 0.
struct Goods {
    qint64 code = 0;
    QString name, stand, buyDate, carNumber;
    double price = 0;
    double balance = 0;
};

/// The distinct cost kinds of the cost records of the goods of the class, ascending.
void costKinds(const QString& classFilter, const std::function<void(const QString&)>& each);
/// The goods of the class whose name contains the text literally (an empty text: every name), ordered by
/// class, name and standard.
void goods(const QString& classFilter, const QString& nameText, const std::function<void(const Goods&)>& each);
/// The sums of the cost records dated in the period per goods and cost kind.
void costSums(const QString& from, const QString& to, const std::function<void(qint64, const QString&, double)>& each);

}  // namespace FeeComparisonRepo
