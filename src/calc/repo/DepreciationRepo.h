#pragma once
#include <QString>
#include <functional>
#include <vector>

/// One depreciable item: a goods row dated by its purchase, or a cost record marked "적용" dated by its
/// own date, in the class of its goods.
struct DepreciableItem {
    qint64 prod_code = 0;
    QString prod_classname;
    QString prod_name;
    QString prod_stand;
    QString date;
    double price = 0;
};

/// The depreciation calculator's reads of `product` and `product_info`. Failures throw DBQueryError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace DepreciationRepo {

/// The goods of a business place (the built-in row left out), by class, name and key, each handed on as
/// it is read (the texts of all items shared, each made once); returns how many were read.
qsizetype forEachGoodsOfOffice(qint64 officeCode, const std::function<void(DepreciableItem&&)>& each);

/// The cost records marked "적용" (the built-in row left out) of the goods of a business place, likewise.
qsizetype forEachMarkedCostRecordOfOffice(qint64 officeCode, const std::function<void(DepreciableItem&&)>& each);

}  // namespace DepreciationRepo
