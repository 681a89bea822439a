#pragma once
#include <QString>
#include <functional>

/// The reads of the cost and sales report ("원가내역 및 매출액") over the cash book `account` and the
/// cost records of the second goods register `product_info`. Dates are "yyyy-mm-dd" texts, both bounds
/// included; the built-in rows are left out; texts are compared as they stand (no letter-case folding).
/// A failing read throws AppError and shows nothing.
namespace CostSalesRepo {

/// The sales category of the cash book.
inline const QString kSalesCategory = QStringLiteral("매 출 액");
/// The own-site fee items of the sales category, which the report lists under no sales line.
inline const QString kOwnSiteEquipmentFee = QStringLiteral("당사현장 장비 사용료");
inline const QString kOwnSiteMaterialFee = QStringLiteral("당사현장 자재 사용료");

/// The sum of the cost entries in the period per (category, item), both ascending.
void costSums(const QString& from, const QString& to, const std::function<void(const QString&, const QString&, double)>& each);
/// The sum of the cost records dated in the period per cost item, ascending.
void costRecordSums(const QString& from, const QString& to, const std::function<void(const QString&, double)>& each);
/// The sum of the sales entries in the period per item name, ascending.
void salesSums(const QString& from, const QString& to, const std::function<void(const QString&, double)>& each);

}  // namespace CostSalesRepo
