#include "reports/repo/FeeComparisonRepo.h"

#include <QSet>

#include <QDate>
#include <map>
#include <set>

#include "calc/rules/CalcBasics.h"
#include "db/EngineTotal.h"
#include "db/KeptRows.h"
#include "db/QueryRow.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

namespace FeeComparisonRepo {

namespace {

/// The most record keys one statement of a long read covers.
constexpr qint64 kKeysPerRead = 65536;

/// `from`, the first of each month after it up to `to` (its key, "yyyy-mm", which sorts before every
/// date of the month and after every date before it), and `to`: bounds that cut the dates from `from` to
/// `to` into a month each. Just the two for texts that are no dates.
QStringList monthBounds(const QString& from, const QString& to)
{
    QStringList bounds{from};
    const QDate first = QDate::fromString(from.left(10), Qt::ISODate);
    const QDate end = QDate::fromString(to.left(10), Qt::ISODate);
    if (first.isValid() && end.isValid()) {
        for (QDate month = QDate(first.year(), first.month(), 1).addMonths(1); month <= end; month = month.addMonths(1)) {
            const QString key = month.toString(QStringLiteral("yyyy-MM"));
            if (key > from && key <= to)
                bounds.append(key);
        }
    }
    bounds.append(to);
    return bounds;
}

}  // namespace

void costKinds(const QString& classFilter, const std::function<void(const QString&)>& each)
{
    // The kinds of the records of the goods of the class (of every goods row without a class filter), each once,
    // in the engine's binary order (that of their UTF-8 bytes). The goods first (the register is small), then each
    // goods' kinds from the records in statements of a range of record keys each, so that none holds the file
    // long. The records' statements read the cost records alone: what a report keeps of them holds while a goods
    // is edited (a statement that read the register too would be read again whole at every goods edit).
    QString goodsSql = QStringLiteral("SELECT prod_code FROM product");
    QVariantList goodsValues;
    if (classFilter != Calc::kAllClasses) {
        goodsSql += QStringLiteral(" WHERE prod_classname = ? COLLATE BINARY");
        goodsValues << classFilter;
    }
    QSet<qint64> goods;
    DBQueryRowsKept(goodsSql, goodsValues, [&goods](const QueryRow& row) { goods.insert(row.fieldInteger(0)); });
    std::set<QByteArray> kinds;
    for (const auto& [first, last] : DBKeyRanges(QStringLiteral("product_info"), QStringLiteral("pinfo_code"), kKeysPerRead))
        DBQueryRowsKept(QStringLiteral("SELECT DISTINCT prod_code, IFNULL(pinfo_check, '') FROM product_info"
                                       " WHERE pinfo_code > 1 AND pinfo_code BETWEEN ? AND ?"),
                        {first, last}, [&](const QueryRow& row) {
                            if (goods.contains(row.fieldInteger(0)))
                                kinds.insert(row.fieldUtf8(1).toByteArray());
                        });
    for (const QByteArray& kind : kinds)
        each(QString::fromUtf8(kind));
}

void goods(const QString& classFilter, const QString& nameText, const std::function<void(const Goods&)>& each)
{
    QString sql = QStringLiteral("SELECT prod_code, IFNULL(prod_name, ''), IFNULL(prod_stand, ''), IFNULL(prod_buy_date, ''),"
                                 " IFNULL(prod_car_number, ''), prod_price_in, prod_car_repay_remainder FROM product"
                                 " WHERE prod_code > 1 AND ")
                  + textmatch::ContainsLiteral(QStringLiteral("IFNULL(prod_name, '')"));
    QVariantList values{nameText};
    if (classFilter != Calc::kAllClasses) {
        sql += QStringLiteral(" AND prod_classname = ? COLLATE BINARY");
        values << classFilter;
    }
    sql += QStringLiteral(" ORDER BY prod_classname, prod_name, prod_stand");
    DBQueryRowsKept(sql, values, [&each](const QueryRow& row) {
        Goods g;
        g.code = row.fieldInteger(0);
        g.name = row.fieldText(1);
        g.stand = row.fieldText(2);
        g.buyDate = row.fieldText(3);
        g.carNumber = row.fieldText(4);
        g.price = row.fieldIsNull(5) ? 0 : row.fieldReal(5);
        g.balance = row.fieldIsNull(6) ? 0 : row.fieldReal(6);
        each(g);
    });
}

void costSums(const QString& from, const QString& to, const std::function<void(qint64, const QString&, double)>& each)
{
    // In statements of a month of records each (the year's in one would hold the file for most of a
    // second), through the date index; each goods' and kind's sum is added here as TOTAL() adds, in the
    // index's order (the date, then the record's key), the same in every run.
    std::map<std::pair<qint64, QByteArray>, EngineTotal> sums;
    const QStringList bounds = monthBounds(from, to);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const bool last = i + 2 == bounds.size();
        DBQueryRowsKept(QStringLiteral("SELECT prod_code, IFNULL(pinfo_check, ''), pinfo_price FROM product_info"
                                       " WHERE pinfo_date >= ? AND pinfo_date %1 ? ORDER BY pinfo_date, pinfo_code")
                            .arg(last ? QStringLiteral("<=") : QStringLiteral("<")),
                        {bounds[i], bounds[i + 1]}, [&sums](const QueryRow& row) {
                            sums[{row.fieldInteger(0), row.fieldUtf8(1).toByteArray()}].add(EngineNumber::of(row, 2));
                        });
    }
    for (const auto& [key, total] : sums)
        each(key.first, QString::fromUtf8(key.second), total.value());
}

}  // namespace FeeComparisonRepo
