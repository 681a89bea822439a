/*
 * Reads what is known of one goods group, meaning the products that share a name and a standard,
 * and looks up the names of sites and clients. The group reads all use the condition kOfGroup with
 * the values of groupValues, so they agree on which products belong: case is ignored for ASCII
 * letters, and a missing name or standard equals an empty one. Nothing here writes.
 */
#include "movements/repo/QuickStockInRepo.h"

#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

namespace {

/// The products of one goods group: name and standard as the stock matrix compares them.
const QString kOfGroup = QStringLiteral("IFNULL(prod_name, '') = ? COLLATE NOCASE AND IFNULL(prod_stand, '') = ? COLLATE NOCASE");

// The order must follow the two question marks of kOfGroup, name first.
QVariantList groupValues(const GoodsGroup& group)
{
    return {group.name, group.stand};
}

// Reads the first column only, so the statement must select the product code there.
std::vector<qint64> codes(const QString& sql, const QVariantList& values)
{
    Recordset rs;
    DBQuery(rs, sql, values);
    std::vector<qint64> result;
    for (; !rs.eof(); rs.moveNext())
        result.push_back(rs.field(0).toLongLong());
    CloseRecordset(rs);
    return result;
}

}  // namespace

namespace QuickStockInRepo {

// NULL and empty fall into one kind: products holding NULL, '' and 'A' give two entries, the empty
// text and "A". A group without products gives an empty list.
QStringList uniqueKinds(const GoodsGroup& group)
{
    Recordset rs;
    DBQuery(rs,
            QStringLiteral("SELECT IFNULL(prod_check_one, '') FROM product WHERE ") + kOfGroup
                + QStringLiteral(" GROUP BY IFNULL(prod_check_one, '') ORDER BY 1"),
            groupValues(group));
    QStringList kinds;
    for (; !rs.eof(); rs.moveNext())
        kinds.append(rs.field(0).toString());
    CloseRecordset(rs);
    return kinds;
}

std::vector<qint64> productsOf(const GoodsGroup& group)
{
    return codes(QStringLiteral("SELECT prod_code FROM product WHERE ") + kOfGroup + QStringLiteral(" ORDER BY prod_code"),
                 groupValues(group));
}

std::vector<Unit> units(const GoodsGroup& group)
{
    Recordset rs;
    DBQuery(rs,
            QStringLiteral(
                "SELECT prod_code, IFNULL(prod_prodcode, ''), IFNULL(prod_name, ''), IFNULL(prod_stand, '') FROM product WHERE ")
                + kOfGroup + QStringLiteral(" ORDER BY prod_code"),
            groupValues(group));
    std::vector<Unit> result;
    // The fields fill Unit by position, so the SELECT order and the order of its members must
    // change together.
    for (; !rs.eof(); rs.moveNext())
        result.push_back({rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toString()});
    CloseRecordset(rs);
    return result;
}

std::vector<qint64> movedUnits(const GoodsGroup& group)
{
    // EXISTS lists a product once however many movements it has, where a join would repeat it.
    return codes(QStringLiteral("SELECT p.prod_code FROM product AS p WHERE ") + kOfGroup
                     + QStringLiteral(
                         " AND EXISTS (SELECT 1 FROM product_move AS m WHERE m.prod_code = p.prod_code) ORDER BY p.prod_code"),
                 groupValues(group));
}

QString siteName(qint64 siteCode)
{
    return DBGetValue(QStringLiteral("SELECT site_name FROM site WHERE site_code = ?"), {siteCode}).toString();
}

QString clientName(qint64 clientCode)
{
    return DBGetValue(QStringLiteral("SELECT client_name FROM client WHERE client_code = ?"), {clientCode}).toString();
}

}  // namespace QuickStockInRepo
