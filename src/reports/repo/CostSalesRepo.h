#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

/// The sums of several periods from one read of the cash book and one of the cost records over all of
/// them (both bounds of a period "yyyy-mm-dd", included): each period's sums are those its own grouped
/// read gives, the amounts added as the engine adds them and in the same order (that of the tables'
/// date indexes). Reads when made; a failing read throws AppError.
class PeriodSums {
public:
    explicit PeriodSums(const std::vector<std::pair<QString, QString>>& periods);
    ~PeriodSums();
    PeriodSums(const PeriodSums&) = delete;
    PeriodSums& operator=(const PeriodSums&) = delete;
    /// The period's sums of the cost entries per (category, item), both ascending (texts compared as
    /// their bytes; a null category or item is ""); of the cost records per cost item, ascending; of the
    /// sales entries per item name, ascending.
    void costSums(size_t period, const std::function<void(const QString&, const QString&, double)>& each) const;
    void costRecordSums(size_t period, const std::function<void(const QString&, double)>& each) const;
    void salesSums(size_t period, const std::function<void(const QString&, double)>& each) const;

private:
    struct Sums;
    std::vector<std::unique_ptr<Sums>> m_periods;
};

}  // namespace CostSalesRepo
