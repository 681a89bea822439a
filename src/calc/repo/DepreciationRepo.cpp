#include "calc/repo/DepreciationRepo.h"

#include <QHash>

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
    // The office's goods first (the register is small), then the marked records of every goods in statements of a
    // range of record keys each, so that none holds the file long, in key order, those of the office's goods
    // handed on. The records' statements read the cost records alone: what a report keeps of them holds while a
    // goods is edited (a statement that read the register too would be read again whole, every record of the
    // file, at every goods edit).
    struct Goods {
        QString classname;
        QString name;
        QString stand;
    };
    std::vector<QString> texts;
    std::vector<QByteArray> utf8;
    TextPool pool(texts, utf8);
    QHash<qint64, Goods> goods;
    DBQueryRowsKept(QStringLiteral("SELECT prod_code, IFNULL(prod_classname, ''), IFNULL(prod_name, ''), IFNULL(prod_stand, '')"
                                   " FROM product WHERE office_code = ?"),
                    {officeCode}, [&](const QueryRow& row) {
                        goods.insert(row.fieldInteger(0),
                                     {pool.text(row.fieldUtf8(1)), pool.text(row.fieldUtf8(2)), pool.text(row.fieldUtf8(3))});
                    });
    qsizetype count = 0;
    for (const auto& [first, last] : DBKeyRanges(QStringLiteral("product_info"), QStringLiteral("pinfo_code"), kKeysPerRead))
        DBQueryRowsKept(
            QStringLiteral("SELECT prod_code, IFNULL(pinfo_date, ''), pinfo_price FROM product_info"
                           " WHERE pinfo_code > 1 AND pinfo_code BETWEEN ? AND ? AND pinfo_repay_check = ? COLLATE BINARY"
                           " ORDER BY pinfo_code"),
            {first, last, QStringLiteral("적용")}, [&](const QueryRow& row) {
                const qint64 code = row.fieldInteger(0);
                const auto of = goods.constFind(code);
                if (of == goods.constEnd())
                    return;
                each({code, of->classname, of->name, of->stand, pool.text(row.fieldUtf8(1)), row.fieldReal(2)});
                ++count;
            });
    return count;
}

}  // namespace DepreciationRepo
