#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "movements/rows/GoodsGroup.h"

/// The reads behind a stock-in from the stock matrix: what kind of goods a goods group is, its
/// products, and the units of unique equipment that have never moved. Name and standard are compared
/// as the matrix groups them (letter case of A to Z aside, an absent standard as the empty text), over
/// the products of every business place. Failures throw AppError and show nothing (the repository
/// convention of db/modMDB_Func.h).
namespace QuickStockInRepo {

/// The values of `prod_check_one` among the products of a group, each once: none when the group has
/// no product, more than one when its products disagree on being unique equipment.
QStringList uniqueKinds(const GoodsGroup& group);

/// The keys of the products of a group, in ascending order.
std::vector<qint64> productsOf(const GoodsGroup& group);

/// One unit of unique equipment as the unit picker lists it.
struct Unit {
    qint64 prodCode = 0;
    /// The visible goods code (`prod_prodcode`).
    QString goodsCode;
    QString name;
    QString stand;
};

/// The products of a group, by key.
std::vector<Unit> units(const GoodsGroup& group);

/// The keys of the products of a group that have at least one movement of any kind, each once, in
/// ascending order.
std::vector<qint64> movedUnits(const GoodsGroup& group);

/// The name of a site (`site_name`) and of a client (`client_name`); the empty text when there is no
/// such row.
QString siteName(qint64 siteCode);
QString clientName(qint64 clientCode);

}  // namespace QuickStockInRepo
