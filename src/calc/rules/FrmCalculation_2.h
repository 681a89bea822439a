#pragma once
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/rules/EquipmentFees.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppError.h"

/// "장비 사용료 계산": the usage fees earned by the goods of one class (or of every class with
/// "모두보기") during one period (calc/rules/EquipmentFees.h tells the spans and fees). Reports hold it
/// through IEquipmentFees so that their tests can stand a fake in.
///
/// Calling order: SetFormMode, Refresh_Sheet, then the getters; the pair may repeat on one instance and
/// every Refresh_Sheet starts from nothing. Failures follow the calculators' contract
/// (calc/rules/CalcBasics.h): Refresh_Sheet shows nothing and returns false, failure() holds the error,
/// and every total reads 0 until the next run succeeds.
class IEquipmentFees {
public:
    virtual ~IEquipmentFees() = default;
    /// The class ("모두보기" for all; otherwise compared exactly, "자 재" with its blank) and the
    /// period, dates "yyyy-mm-dd", both included. Computes nothing.
    virtual void SetFormMode(const QString& sProdClass, const QString& sDateStart, const QString& sDateEnd) = 0;
    virtual bool Refresh_Sheet() = 0;
    virtual const std::optional<AppError>& failure() const = 0;
    /// The fees of the spans of one goods item, or of all spans for -1.
    virtual double GetTotal(qint64 nProdCode) const = 0;
    virtual double GetTotal_Sum() const = 0;
    /// Runs of one report may share one read of the ledger: given before Refresh_Sheet (with or after
    /// SetFormMode), the next Refresh_Sheet takes its spans from the shared read (the same spans, so the
    /// same totals) when the read can serve its setting, else reads on its own. A calculator that reads
    /// nothing may ignore it.
    virtual void ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared) { (void)shared; }
};

using EquipmentFeesFactory = std::function<std::unique_ptr<IEquipmentFees>()>;

/// The equipment-fee calculator over the database.
class FrmCalculation_2 : public IEquipmentFees {
public:
    void SetFormMode(const QString& sProdClass, const QString& sDateStart, const QString& sDateEnd) override;
    bool Refresh_Sheet() override;
    const std::optional<AppError>& failure() const override { return m_failure; }
    double GetTotal(qint64 nProdCode) const override;
    double GetTotal_Sum() const override { return GetTotal(-1); }
    void ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared) override;

    /// The spans of the last run with their fees (empty fee: a basis the rules do not know). A run that
    /// took its spans from a shared read keeps only the totals: this list is then empty.
    struct Row {
        FeeSpan span;
        std::optional<double> fee;
    };
    const std::vector<Row>& rows() const { return m_rows; }

private:
    void subscribe();
    void addFee(qint64 prodCode, double fee);
    QString m_class;
    QString m_start;
    QString m_end;
    std::vector<Row> m_rows;
    /// The fees per goods and of all spans, each summed in the order of the rows.
    QHash<qint64, double> m_totals;
    double m_total = 0;
    std::shared_ptr<SharedFeeSpans> m_shared;
    /// The subscription to the shared read and whether SetFormMode was called.
    FeeSubscription m_subscription;
    bool m_modeSet = false;
    std::optional<AppError> m_failure;
};

std::unique_ptr<IEquipmentFees> MakeEquipmentFees();
