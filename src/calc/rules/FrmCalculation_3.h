#pragma once
#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/repo/DepreciationRepo.h"
#include "core/AppError.h"

/// "감가상각 계산 Form": the straight-line depreciation (60 months, residual 1000, the monthly amount of
/// GetMonthlyDepreciation) of the goods of the user's business place and of their cost records marked
/// "적용", per goods class, for a reference month and year. Each item depreciates from the month of
/// its date, which counts whole, through the 60th month.
///
/// The getters take a class compared exactly ("자 재" with its blank), or "모두" for every item.
/// Calling order and failures: as every calculator (calc/rules/CalcBasics.h); after a failure every
/// getter reads 0.
class IDepreciation {
public:
    virtual ~IDepreciation() = default;
    /// The reference year (any year, taken as itself) and month (1 to 12; any other counts as December).
    virtual void SetFormMode(int nYear, int nMonth) = 0;
    /// Reads now what the next Refresh_Sheet works on, and keeps it for it, which then reads nothing: a
    /// report reads everything, says its reads are done (DBReadRuns::readsDone) and only then works. A
    /// failed read fails that Refresh_Sheet. A calculator that reads nothing may ignore it.
    virtual void ReadAhead() {}
    virtual bool Refresh_Sheet() = 0;
    virtual const std::optional<AppError>& failure() const = 0;
    /// The month before the reference month (December of the year before for January).
    virtual double Get_Month_Prev(const QString& sClass) const = 0;
    virtual double Get_Month_Now(const QString& sClass) const = 0;
    /// The whole year before the reference year, and the whole reference year.
    virtual double Get_Year_Prev(const QString& sClass) const = 0;
    virtual double Get_Year_Now(const QString& sClass) const = 0;
    /// January to the reference month of the reference year: the sum of those months' figures.
    virtual double Get_Year_ToMonth(const QString& sClass) const = 0;
};

using DepreciationFactory = std::function<std::unique_ptr<IDepreciation>()>;

/// One read of the depreciable items of a business place (its goods, then the marked cost records of
/// its goods) shared by the depreciation runs of one report run: the first run reads, every later run
/// takes the same items. A failed read throws its AppError, again on every later call.
class SharedDepreciableItems {
public:
    explicit SharedDepreciableItems(qint64 officeCode) : m_office(officeCode) {}
    qint64 office() const { return m_office; }
    const std::deque<DepreciableItem>& items();
    /// How many times the items were read (0 or 1).
    int reads() const { return m_done ? 1 : 0; }

private:
    qint64 m_office;
    std::deque<DepreciableItem> m_items;
    std::optional<AppError> m_failure;
    bool m_done = false;
};

class FrmCalculation_3 : public IDepreciation {
public:
    /// The business place whose goods count: the logged-in user's (g_nOfficeCode) unless given.
    FrmCalculation_3();
    explicit FrmCalculation_3(qint64 officeCode) : m_office(officeCode) {}

    void SetFormMode(int nYear, int nMonth) override;
    /// Runs of one report may share one read of the items: given before Refresh_Sheet, the runs take
    /// their items from it when it reads this calculator's business place, else read on their own.
    void ShareItemsRead(std::shared_ptr<SharedDepreciableItems> shared) { m_shared = std::move(shared); }
    /// Whether the next runs keep every item's row (rows()) or only the sums per class the getters give
    /// (the same figures: the rows' figures added in the same order), which takes memory for the classes
    /// alone. Rows are kept unless told.
    void KeepRows(bool keep) { m_keepRows = keep; }
    /// The items of the shared read, or of a read of its own kept for the next Refresh_Sheet.
    void ReadAhead() override;
    bool Refresh_Sheet() override;
    const std::optional<AppError>& failure() const override { return m_failure; }
    double Get_Month_Prev(const QString& sClass) const override { return sum(sClass, &Row::monthPrev); }
    double Get_Month_Now(const QString& sClass) const override { return sum(sClass, &Row::monthNow); }
    double Get_Year_Prev(const QString& sClass) const override { return sum(sClass, &Row::yearPrev); }
    double Get_Year_Now(const QString& sClass) const override { return sum(sClass, &Row::yearNow); }
    double Get_Year_ToMonth(const QString& sClass) const override { return sum(sClass, &Row::yearToMonth); }

    /// One depreciable item with its figures.
    struct Row {
        DepreciableItem item;
        double monthly = 0;
        double monthPrev = 0;
        double monthNow = 0;
        double yearPrev = 0;
        double yearNow = 0;
        double yearToMonth = 0;
    };
    /// The rows of the last run (none when it kept none).
    const std::vector<Row>& rows() const { return m_rows; }

private:
    /// Adds a row's figures into a row of sums.
    static void addFigures(Row& sums, const Row& row);
    double sum(const QString& sClass, double Row::*figure) const;
    void addItem(DepreciableItem item);
    qint64 m_office;
    std::shared_ptr<SharedDepreciableItems> m_shared;
    /// The items read ahead for the next run, when no shared read serves it.
    std::shared_ptr<SharedDepreciableItems> m_ahead;
    int m_year = 0;
    int m_month = 0;
    std::vector<Row> m_rows;
    bool m_keepRows = true;
    /// Without rows: the figures of every row, and of the rows of each class, added up in the rows'
    /// order (the walk over the rows adds them in the same order).
    Row m_all;
    QHash<QString, Row> m_byClass;
    std::optional<AppError> m_failure;
};

/// A depreciation calculator over the database that keeps the sums of its classes, not its rows.
std::unique_ptr<IDepreciation> MakeDepreciation();
