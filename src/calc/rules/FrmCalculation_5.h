#pragma once
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/rules/FrmCalculation_3.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppError.h"

/// The performance figures of the centre for a month and, on request, for the year to that month:
/// revenue, operating cost by item and their difference, each in an equipment, a materials and an
/// other column and their total, in won; read one at a time in millions of won through GetValue.
///
/// Work table, rows 1 to 10 and columns 1 to 8 (1 to 4 the month's 장비, 자재, 기타, 계; 5 to 8 the
/// year's): row 1 the usage fees of the goods classes (equipment classes "경차량", "중장비",
/// "소형장비" in column 1, every other class in column 2; calc/rules/EquipmentFees.h) plus the own-site
/// fee items of the cash book, and the other sales in column 3; row 2 the depreciation per class plus
/// "건물 상각비"; rows 3 to 6 cost items split half and half; row 7 consumables; row 8 fuel; row 9 rows 2
/// to 8; row 10 row 1 minus row 9. The year runs from January 1 to the last day of the chosen month,
/// for every figure of the year columns (fees, sums and depreciation alike).
///
/// Calling order and failures: as every calculator (calc/rules/CalcBasics.h); after a failure every
/// figure reads 0. A run whose figure in millions is too large to be given as a whole number fails with
/// the overflow of core/WholeNumber.h.
class IPerformanceFigures {
public:
    virtual ~IPerformanceFigures() = default;
    /// Any year, taken as itself, a month 1 to 12, and whether the year columns are computed.
    virtual void SetFormMode(int nYear, int nMonth, bool bPrintYear) = 0;
    /// Reads now what the next Refresh_Sheet takes besides the fees of a shared read of the ledger (the
    /// sums of the cash book and of the cost records, the depreciable items), and keeps it for it, which
    /// then reads nothing: a report reads the ledger (SharedFeeSpans::read) and everything else, says its
    /// reads are done (DBReadRuns::readsDone) and only then works. A failed read fails that Refresh_Sheet.
    /// A calculator that reads nothing may ignore it.
    virtual void ReadAhead() {}
    virtual bool Refresh_Sheet() = 0;
    virtual const std::optional<AppError>& failure() const = 0;
    /// One figure in millions of won, rounded to whole with halves to even: sRow "사용료", "운영비용"
    /// or "차액"; sCol "장비", "자재", "기타" or "계"; sCheck "월" or "년"; any other text gives 0.
    virtual qint64 GetValue(const QString& sRow, const QString& sCol, const QString& sCheck) const = 0;
    /// Runs of one report may share one read of the ledger: given before Refresh_Sheet (with or after
    /// SetFormMode), the next Refresh_Sheet takes its fee spans from the shared read (the same spans,
    /// so the same figures) when the read can serve its setting, else reads on its own. A calculator
    /// that reads nothing may ignore it.
    virtual void ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared) { (void)shared; }
    /// Likewise one read of the depreciable items (calc/rules/FrmCalculation_3.h) for the depreciation
    /// of row 2.
    virtual void ShareDepreciationRead(std::shared_ptr<SharedDepreciableItems> shared) { (void)shared; }
};

using PerformanceFiguresFactory = std::function<std::unique_ptr<IPerformanceFigures>()>;

class FrmCalculation_5 : public IPerformanceFigures {
public:
    void SetFormMode(int nYear, int nMonth, bool bPrintYear) override;
    void ReadAhead() override;
    bool Refresh_Sheet() override;
    const std::optional<AppError>& failure() const override { return m_failure; }
    qint64 GetValue(const QString& sRow, const QString& sCol, const QString& sCheck) const override;
    void ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared) override;
    void ShareDepreciationRead(std::shared_ptr<SharedDepreciableItems> shared) override { m_depreciation = std::move(shared); }

    /// One cell of the work table in won, row 1 to 10 and column 1 to 8; 0 outside.
    double cell(int row, int col) const;
    /// The group headings as the last run wrote them ("2024년 02월", "누 계(2024년 01월 ~ 02월)").
    QString monthHeading() const { return m_monthHeading; }
    QString yearHeading() const { return m_yearHeading; }

    /// The equipment half of a total split half and half: total / 2 rounded to whole won, halves to
    /// even; the materials column takes the rest.
    static double EquipmentHalf(double total);

private:
    struct FeePeriod {
        QString from;
        QString to;
        int firstCol;  // 1 for the month, 5 for the year
    };
    std::vector<FeePeriod> feePeriods() const;
    void subscribe();
    void addFees(const QString& className, const double* fees);
    /// What the table is made from besides the fees: the goods classes, each period's sums, and the
    /// depreciation with its items read.
    struct Sums {
        QStringList classes;
        struct OfPeriod {
            double ownEquipmentFee = 0;
            double ownMaterialFee = 0;
            double otherSales = 0;
            double building = 0;
            /// Rows 3 to 6 before they are split.
            std::array<double, 4> split{};
            double consumables = 0;
            double fuel = 0;
        };
        std::vector<OfPeriod> periods;
        std::unique_ptr<FrmCalculation_3> depreciation;
    };
    Sums readSums() const;
    void compute(const Sums& sums);
    double& at(int row, int col) { return m_table[size_t(row - 1)][size_t(col - 1)]; }
    int m_year = 0;
    int m_month = 1;
    bool m_printYear = false;
    std::array<std::array<double, 8>, 10> m_table{};
    /// What GetValue gives: rows 1, 9 and 10 of the table in whole millions of won, by column from 0.
    std::array<std::array<qint64, 8>, 3> m_millions{};
    QString m_monthHeading;
    QString m_yearHeading;
    std::shared_ptr<SharedFeeSpans> m_shared;
    std::shared_ptr<SharedDepreciableItems> m_depreciation;
    /// The subscription to the shared read, whether SetFormMode was called, and the fees of
    /// row 1 the shared read adds up (cells 1, 2, 5 and 6, by column from 0).
    FeeSubscription m_subscription;
    bool m_modeSet = false;
    bool m_sharedFees = false;
    std::array<double, 8> m_fees{};
    std::vector<FeePeriod> m_periods;
    /// The sums read ahead for the next run, or the failure of their read.
    std::optional<Sums> m_ahead;
    std::optional<AppError> m_aheadFailure;
    std::optional<AppError> m_failure;
};

std::unique_ptr<IPerformanceFigures> MakePerformanceFigures();
