#include "calc/repo/DepreciationRepo.h"

#include "core/TextPool.h"
#include "db/KeptRows.h"
#include "db/modMDB_Func.h"

namespace {

/// The most record keys one statement of a long read covers.
constexpr qint64 kKeysPerRead = 65536;

/// Its rows are kept between the runs of a report (db/KeptRows.h).
qsizetype read(const QString& sql, const QVariantList& values, const std::function<void(DepreciableItem&&)>& each)
{
    // Each distinct text is made once and shared by the items that hold it: the cost records of one goods
    // repeat its class, name and standard, and dates repeat across all (half a million records take a
    // few tens of thousands of texts).
    std::vector<QString> texts;
    std::vector<QByteArray> utf8;
    TextPool pool(texts, utf8);
    const auto text = [&pool](QByteArrayView bytes) { return pool.text(bytes); };
    return DBQueryRowsKept(sql, values, [&](const QueryRow& row) {
        each({row.fieldInteger(0), text(row.fieldUtf8(1)), text(row.fieldUtf8(2)), text(row.fieldUtf8(3)), text(row.fieldUtf8(4)),
              row.fieldReal(5)});
    });
}

}  // namespace

namespace DepreciationRepo {

qsizetype forEachGoodsOfOffice(qint64 officeCode, const std::function<void(DepreciableItem&&)>& each)
{
    return read(QStringLiteral("SELECT prod_code, IFNULL(prod_classname, ''), IFNULL(prod_name, ''), IFNULL(prod_stand, ''),"
                               " IFNULL(prod_buy_date, ''), prod_price_in FROM product"
                               " WHERE prod_code > 1 AND office_code = ? ORDER BY prod_classname, prod_name, prod_code"),
                {officeCode}, each);
}

qsizetype forEachMarkedCostRecordOfOffice(qint64 officeCode, const std::function<void(DepreciableItem&&)>& each)
{
    // In statements of a range of record keys each, so that none holds the file long; in key order all the
    // same.
    qsizetype count = 0;
    for (const auto& [first, last] : DBKeyRanges(QStringLiteral("product_info"), QStringLiteral("pinfo_code"), kKeysPerRead))
        count += read(QStringLiteral("SELECT p.prod_code, IFNULL(p.prod_classname, ''), IFNULL(p.prod_name, ''),"
                                     " IFNULL(p.prod_stand, ''), IFNULL(i.pinfo_date, ''), i.pinfo_price"
                                     // CROSS JOIN keeps the cost records the outer loop: read in key order, each
                                     // goods found by its key. Left to itself the planner walks the goods and
                                     // fetches their records through the goods index one seek at a time, then
                                     // sorts them (ten times slower over 100,000 records).
                                     " FROM product_info AS i CROSS JOIN product AS p ON p.prod_code = i.prod_code"
                                     " WHERE i.pinfo_code > 1 AND i.pinfo_code BETWEEN ? AND ?"
                                     " AND i.pinfo_repay_check = ? COLLATE BINARY AND p.office_code = ? ORDER BY i.pinfo_code"),
                      {first, last, QStringLiteral("적용"), officeCode}, each);
    return count;
}

}  // namespace DepreciationRepo
