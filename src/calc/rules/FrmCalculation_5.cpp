/*
 * Builds a table of revenue, cost and difference in won from sums of the repository and ledger
 * fees, and gives three of its rows in millions. Reading and reckoning are kept apart: readSums
 * gathers all but the fees without touching the table, early in ReadAhead or else within
 * Refresh_Sheet, and compute then fills the table. The fees come from a shared ledger read that
 * calls addFees, or from spans compute builds itself. SetFormMode comes first, because the periods
 * it sets decide what is read and subscribed to. An AppError in a run leaves the figures at zero
 * and is kept for failure().
 */
#include "calc/rules/FrmCalculation_5.h"

#include <cmath>
#include <map>

#include "calc/repo/PerformanceRepo.h"
#include "calc/rules/CalcBasics.h"
#include "calc/rules/EquipmentFees.h"
#include "calc/rules/FrmCalculation_3.h"
#include "core/WholeNumber.h"

namespace {

// Both names are used twice in readSums: to fetch their own sums, and to keep those sums out of
// the other sales, so no amount counts twice in row 1.
const QString kOwnSiteEquipmentFee = QStringLiteral("당사현장 장비 사용료");
const QString kOwnSiteMaterialFee = QStringLiteral("당사현장 자재 사용료");

// The match is exact, so an unknown or empty class name counts as materials.
bool isEquipmentClass(const QString& className)
{
    return className == QStringLiteral("경차량") || className == QStringLiteral("중장비")
           || className == QStringLiteral("소형장비");
}

/// Halves to even: the default rounding mode of the floating-point environment.
double roundHalfEven(double value)
{
    return std::nearbyint(value);
}

/// The rows of the table GetValue reads, by its row names.
constexpr int kValueRows[] = {1, 9, 10};

}  // namespace

void FrmCalculation_5::SetFormMode(int nYear, int nMonth, bool bPrintYear)
{
    m_year = nYear;
    // A month outside 1 to 12 becomes December: 0 and 13 both give 12.
    m_month = (nMonth < 1 || nMonth > 12) ? 12 : nMonth;
    m_printYear = bPrintYear;
    m_modeSet = true;
    subscribe();
}

void FrmCalculation_5::ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared)
{
    // The old subscription is let go before its shared read is replaced; subscribe then makes a
    // new one if the period is already set.
    m_subscription.reset();
    m_shared = std::move(shared);
    subscribe();
}

std::vector<FrmCalculation_5::FeePeriod> FrmCalculation_5::feePeriods() const
{
    const Calc::MonthWindow month = Calc::MonthWindow::of(m_year, m_month);
    // The month comes first and the year last. Other code pairs periods with sums and fees by
    // position, and takes back() as the period that begins earliest.
    std::vector<FeePeriod> periods{{month.firstDay, month.lastDay, 1}};
    if (m_printYear)
        periods.push_back({month.yearFirstDay(), month.lastDay, 5});
    return periods;
}

void FrmCalculation_5::subscribe()
{
    // SetFormMode and ShareLedgerRead may come in either order; whichever comes second subscribes.
    if (!m_shared || !m_modeSet)
        return;
    // addFees only adds, so fees gathered for an earlier setting would otherwise be counted again.
    m_fees.fill(0);
    m_periods = feePeriods();
    std::vector<SharedFeeSpans::Period> periods;
    for (const FeePeriod& p : m_periods)
        periods.push_back({p.from, p.to});
    // The callback keeps this object's address, so the object must stay in place while the
    // subscription lives. The fees it receives follow the order of m_periods.
    m_subscription.hold(m_shared, m_shared->subscribe({}, m_periods.back().from, m_periods.back().to, std::move(periods),
                                                      [this](qint64, const QString& className, const double* fees) {
                                                          addFees(className, fees);
                                                      }));
}

/// Row 1's fee of one span in each period: the class decides the column.
void FrmCalculation_5::addFees(const QString& className, const double* fees)
{
    for (size_t i = 0; i < m_periods.size(); ++i) {
        // For "중장비" in the year period the column is 5 + 0 = 5, kept at index 4; a materials class
        // in the month gets column 2, index 1.
        const int col = m_periods[i].firstCol + (isEquipmentClass(className) ? 0 : 1);
        m_fees[size_t(col - 1)] += fees[i];
    }
}

double FrmCalculation_5::EquipmentHalf(double total)
{
    // A total of 5 gives 2.5 and so 2, leaving 3 for materials; a total of 7 gives 3.5 and so 4,
    // leaving 3.
    return roundHalfEven(total / 2);
}

double FrmCalculation_5::cell(int row, int col) const
{
    if (row < 1 || row > 10 || col < 1 || col > 8)
        return 0;
    return m_table[size_t(row - 1)][size_t(col - 1)];
}

// The sums are read for the period set at this moment, so SetFormMode must come before. An
// AppError is kept here and thrown again in Refresh_Sheet; other exceptions pass through.
void FrmCalculation_5::ReadAhead()
{
    m_ahead.reset();
    m_aheadFailure.reset();
    try {
        m_ahead = readSums();
    } catch (const AppError& failure) {
        m_aheadFailure = failure;
    }
}

bool FrmCalculation_5::Refresh_Sheet()
{
    m_failure.reset();
    for (auto& row : m_table)
        row.fill(0);
    for (auto& row : m_millions)
        row.fill(0);
    const Calc::MonthWindow month = Calc::MonthWindow::of(m_year, m_month);
    const QString mm = QStringLiteral("%1").arg(m_month, 2, 10, QLatin1Char('0'));
    m_monthHeading = month.yearKey() + QStringLiteral("년 ") + mm + QStringLiteral("월");
    m_yearHeading = QStringLiteral("누 계(") + month.yearKey() + QStringLiteral("년 01월 ~ ") + mm + QStringLiteral("월)");
    // What was read ahead serves one run. Moving from an optional leaves it engaged, so both
    // members are reset as well; a later run then reads afresh.
    std::optional<Sums> ahead = std::move(m_ahead);
    m_ahead.reset();
    const std::optional<AppError> aheadFailure = std::move(m_aheadFailure);
    m_aheadFailure.reset();
    try {
        // Thrown inside the try block, so a failure from the early read ends the run just as one
        // met now does.
        if (aheadFailure)
            throw *aheadFailure;
        const Sums sums = ahead ? std::move(*ahead) : readSums();
        // The shared read adds up the fees of every subscribed run as it goes.
        m_sharedFees = m_subscription.runOnce();
        compute(sums);
        // Each cell is rounded on its own from won, so shown parts need not add up to the shown
        // total: 1,400,000 and 1,400,000 read 1 and 1, while their total of 2,800,000 reads 3.
        for (size_t r = 0; r < std::size(kValueRows); ++r)
            for (int col = 1; col <= 8; ++col)
                m_millions[r][size_t(col - 1)] =
                    WholeNumber::checked<qint64>(roundHalfEven(cell(kValueRows[r], col) / 1000000.0));
    } catch (const AppError& failure) {
        // compute may have filled part of the table, or the conversion part of the millions,
        // before the failure; clearing both keeps partial figures from being read. The headings
        // stay.
        for (auto& row : m_table)
            row.fill(0);
        for (auto& row : m_millions)
            row.fill(0);
        m_failure = failure;
    }
    return !m_failure;
}

FrmCalculation_5::Sums FrmCalculation_5::readSums() const
{
    Sums sums;
    sums.classes = PerformanceRepo::goodsClasses();
    // Without goods classes the own-site fees stay 0 and no depreciation object is made. compute
    // tests the same list before it uses that pointer.
    const bool anyClass = !sums.classes.isEmpty();
    for (const FeePeriod& p : feePeriods()) {
        Sums::OfPeriod& of = sums.periods.emplace_back();
        if (anyClass) {
            of.ownEquipmentFee = PerformanceRepo::accountByNames({kOwnSiteEquipmentFee}, p.from, p.to);
            of.ownMaterialFee = PerformanceRepo::accountByNames({kOwnSiteMaterialFee}, p.from, p.to);
        }
        of.otherSales = PerformanceRepo::accountOfCategoryExcept(QStringLiteral("매 출 액"),
                                                                 {kOwnSiteEquipmentFee, kOwnSiteMaterialFee}, p.from, p.to);
        of.building = PerformanceRepo::accountByNames({QStringLiteral("건물 상각비")}, p.from, p.to);
        of.split[0] = PerformanceRepo::accountByNames({QStringLiteral("현재직 급여(일용직포함)")}, p.from, p.to);
        of.split[1] = PerformanceRepo::accountByNames(
            {QStringLiteral("종업원 급여,상여"), QStringLiteral("종업원 퇴직급여 충당금")}, p.from, p.to);
        // Positions 2 and 3 become rows 5 and 6, since compute reads row r from split[r - 3].
        // These two items add the cost records to the cash book sum; the two before them take the
        // cash book alone.
        size_t at = 2;
        for (const QString& name : {QStringLiteral("장비 관리비"), QStringLiteral("장비 수리비(차량 건설기계)")})
            of.split[at++] =
                PerformanceRepo::accountByNames({name}, p.from, p.to) + PerformanceRepo::costRecordsByName(name, p.from, p.to);
        const QString consumables = QStringLiteral("소모품비");
        of.consumables = PerformanceRepo::accountContaining(consumables, p.from, p.to)
                         + PerformanceRepo::costRecordsContaining(consumables, p.from, p.to);
        const QString fuel = QStringLiteral("유류비");
        of.fuel =
            PerformanceRepo::accountContaining(fuel, p.from, p.to) + PerformanceRepo::costRecordsContaining(fuel, p.from, p.to);
    }
    // The depreciation's items are read here, its figures made with the table's.
    if (anyClass) {
        sums.depreciation = std::make_unique<FrmCalculation_3>();
        sums.depreciation->KeepRows(false);
        sums.depreciation->SetFormMode(m_year, m_month);
        sums.depreciation->ShareItemsRead(m_depreciation);
        sums.depreciation->ReadAhead();
    }
    return sums;
}

void FrmCalculation_5::compute(const Sums& sums)
{
    const Calc::MonthWindow month = Calc::MonthWindow::of(m_year, m_month);
    const std::vector<FeePeriod> periods = feePeriods();
    const QStringList& classes = sums.classes;

    // Row 1: usage fees per class, from one pass over the ledger up to the month's end for both periods.
    if (!classes.isEmpty()) {
        // The shared fees are already summed by column, so they are assigned; the own-site fees
        // are added afterwards on either path.
        if (m_sharedFees) {
            for (const FeePeriod& p : periods)
                for (int col : {p.firstCol, p.firstCol + 1})
                    at(1, col) = m_fees[size_t(col - 1)];
        } else {
            // One list of spans from the earliest start serves both periods, as SpanFee takes each
            // period's bounds. A span without a fee there adds 0.
            const std::vector<FeeSpan> spans = BuildFeeSpans({}, periods.back().from, month.lastDay);
            for (const FeePeriod& p : periods) {
                for (const FeeSpan& span : spans) {
                    const int col = p.firstCol + (isEquipmentClass(span.prod_classname) ? 0 : 1);
                    at(1, col) += SpanFee(span, p.from, p.to).value_or(0);
                }
            }
        }
        for (size_t i = 0; i < periods.size(); ++i) {
            at(1, periods[i].firstCol) += sums.periods[i].ownEquipmentFee;
            at(1, periods[i].firstCol + 1) += sums.periods[i].ownMaterialFee;
        }
    }
    for (size_t i = 0; i < periods.size(); ++i)
        at(1, periods[i].firstCol + 2) = sums.periods[i].otherSales;

    // Row 2: depreciation per class, and the building's.
    if (!classes.isEmpty()) {
        FrmCalculation_3& depreciation = *sums.depreciation;
        // The throw hands the depreciation's failure to the handler in Refresh_Sheet, so this run
        // fails with the same error.
        if (!depreciation.Refresh_Sheet())
            throw *depreciation.failure();
        for (const QString& className : classes) {
            const int offset = isEquipmentClass(className) ? 0 : 1;
            at(2, 1 + offset) += depreciation.Get_Month_Now(className);
            if (m_printYear)
                at(2, 5 + offset) += depreciation.Get_Year_ToMonth(className);
        }
    }
    for (size_t i = 0; i < periods.size(); ++i)
        at(2, periods[i].firstCol + 2) = sums.periods[i].building;

    // Rows 3 to 8: cost items of the cash book and the second goods register.
    for (size_t i = 0; i < periods.size(); ++i) {
        const FeePeriod& p = periods[i];
        const Sums::OfPeriod& of = sums.periods[i];
        for (int row = 3; row <= 6; ++row) {
            const double total = of.split[size_t(row - 3)];
            const double equipment = EquipmentHalf(total);
            at(row, p.firstCol) = equipment;
            // Taking the remainder instead of rounding a second half keeps the two columns equal
            // to the total.
            at(row, p.firstCol + 1) = total - equipment;
        }
        at(7, p.firstCol + 1) = of.consumables;
        at(8, p.firstCol) = of.fuel;
    }

    // Totals.
    for (int row = 1; row <= 8; ++row) {
        // The sums across must precede the sums down: the next loop also covers columns 4 and 8,
        // whose costs and differences would otherwise come out as 0. Without the year period,
        // columns 5 to 8 simply total 0.
        at(row, 4) = at(row, 1) + at(row, 2) + at(row, 3);
        at(row, 8) = at(row, 5) + at(row, 6) + at(row, 7);
    }
    for (int col = 1; col <= 8; ++col) {
        double cost = 0;
        for (int row = 2; row <= 8; ++row)
            cost += at(row, col);
        at(9, col) = cost;
        at(10, col) = at(1, col) - cost;
    }
}

// Unknown text gives 0, and so does "년" when the year was not computed, so a caller cannot tell
// these from a true zero.
qint64 FrmCalculation_5::GetValue(const QString& sRow, const QString& sCol, const QString& sCheck) const
{
    // Positions in kValueRows.
    static const std::map<QString, int> rows{
        {QStringLiteral("사용료"), 0}, {QStringLiteral("운영비용"), 1}, {QStringLiteral("차액"), 2}};
    static const std::map<QString, int> cols{
        {QStringLiteral("장비"), 1}, {QStringLiteral("자재"), 2}, {QStringLiteral("기타"), 3}, {QStringLiteral("계"), 4}};
    const auto row = rows.find(sRow);
    const auto col = cols.find(sCol);
    if (row == rows.end() || col == cols.end())
        return 0;
    int offset = 0;
    if (sCheck == QStringLiteral("년"))
        offset = 4;
    else if (sCheck != QStringLiteral("월"))
        return 0;
    // "차액", "기타" and "년" give row 2 and index 3 + 4 - 1 = 6, which is column 7 of table row 10.
    return m_millions[size_t(row->second)][size_t(col->second + offset - 1)];
}

// Each call gives a new calculator owned by the caller, with no period set yet.
std::unique_ptr<IPerformanceFigures> MakePerformanceFigures()
{
    return std::make_unique<FrmCalculation_5>();
}
