#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/rules/EquipmentFees.h"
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

    /// The spans of the last run with their fees (empty fee: a basis the rules do not know).
    struct Row {
        FeeSpan span;
        std::optional<double> fee;
    };
    const std::vector<Row>& rows() const { return m_rows; }

private:
    QString m_class;
    QString m_start;
    QString m_end;
    std::vector<Row> m_rows;
    std::optional<AppError> m_failure;
};

std::unique_ptr<IEquipmentFees> MakeEquipmentFees();
