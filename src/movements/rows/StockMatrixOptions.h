#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "movements/rows/StockLocation.h"

/// The class filter's entry that stands for every goods class.
inline const QString kAllGoodsClasses = QStringLiteral("모두보기");

/// What the goods and the movements of one stock matrix are chosen by: the filter controls of the
/// window that shows it.
struct StockMatrixFilter {
    /// Text that `prod_name` or `prod_alias` must contain; empty for every product.
    QString nameContains;
    /// A `prod_classname`, or "모두보기" (or the empty text) for every class.
    QString className = kAllGoodsClasses;
    /// The business place whose goods make the columns (the logged-in user's).
    qint64 officeCode = 1;
    /// "YYYY-MM-DD": only movements whose `pmove_date_in` is empty or not later count. None: every
    /// movement counts.
    std::optional<QString> referenceDate;

    bool allClasses() const { return className.isEmpty() || className == kAllGoodsClasses; }
};

/// The order of the location rows.
enum class StockMatrixRowOrder {
    /// By `site_name`, then `client_name`.
    SiteNameThenClientName,
    /// By client code, then site code.
    ClientCodeThenSiteCode,
};

/// What the progress window follows while the cells are filled.
enum class StockMatrixProgress {
    /// No progress window.
    None,
    /// One step per location row.
    PerLocationRow,
    /// One step per stock row of the ledger: the movements of one goods group (name and standard,
    /// letter case of A to Z aside, goods of any business place) at one location in one part
    /// (StockMatrixRepo::StockRowPart), goods without a column and places without a row included.
    PerStockRow,
};

/// The settings in which the windows that show a stock matrix differ. Three windows show one: the quick
/// stock-in window, the stock report and the hidden worker of the batch change of fee terms; each takes
/// its preset.
struct StockMatrixOptions {
    /// Locations of hidden sites (`site.hidden` other than 0) have rows too.
    bool includeHiddenSites = false;
    StockMatrixRowOrder rowOrder = StockMatrixRowOrder::SiteNameThenClientName;
    /// A cell holds the usable count plus the grade count; otherwise the usable count alone.
    bool countWithGrade = false;
    /// The destination at which a voucher item ("전표") adds its arriving quantities; anywhere else it
    /// adds the quantities that left its source.
    StockLocation voucherArrivalDepot = kVoucherDepot;
    /// The locations whose rows make the total "중기사업소"; every other row counts in "현 장 계".
    std::vector<StockLocation> depotGroup;
    /// The location whose first row is hidden once the totals are made (it still counts in them); the
    /// visible rows, totals included, are then numbered 1, 2, ... in the row headers.
    std::optional<StockLocation> hiddenRow;
    StockMatrixProgress progress = StockMatrixProgress::None;

    /// The quick stock-in window "물품 간편 입고": sites not hidden, by site and client name, the usable
    /// count, vouchers received at (2, 7), the depot both (2, 2) and (2, 7), nothing hidden, progress
    /// per location row.
    static StockMatrixOptions quickStockIn()
    {
        StockMatrixOptions o;
        o.depotGroup = {StockLocation(SiteCode(2), ClientCode(2)), StockLocation(SiteCode(2), ClientCode(7))};
        o.progress = StockMatrixProgress::PerLocationRow;
        return o;
    }

    /// The stock report "재고 현황 - 물품": as the quick stock-in, but the depot is (2, 7) alone, the row
    /// of (2, 2) is hidden (it counts in "현 장 계"), and progress goes one step per stock row.
    static StockMatrixOptions stockReport()
    {
        StockMatrixOptions o;
        o.depotGroup = {kVoucherDepot};
        o.hiddenRow = StockLocation(SiteCode(2), ClientCode(2));
        o.progress = StockMatrixProgress::PerStockRow;
        return o;
    }

    /// The batch change of fee terms: hidden sites included, by client code and site code, the count
    /// plus the grade count, vouchers received at (2, 7) as the stock rule counts them (the change moves
    /// the quantities of the stock rule, so its cells must choose the locations by the same rule), the
    /// depot (2, 2) alone, its row hidden, no progress window.
    static StockMatrixOptions batchChange()
    {
        const StockLocation depot(SiteCode(2), ClientCode(2));
        StockMatrixOptions o;
        o.includeHiddenSites = true;
        o.rowOrder = StockMatrixRowOrder::ClientCodeThenSiteCode;
        o.countWithGrade = true;
        o.voucherArrivalDepot = kVoucherDepot;
        o.depotGroup = {depot};
        o.hiddenRow = depot;
        return o;
    }
};
