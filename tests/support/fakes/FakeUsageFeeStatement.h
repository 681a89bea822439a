#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "calc/rows/SettlementRow.h"
#include "calc/rules/UsageFeeStatement.h"

/// A usage-fee statement for the tests of the reports that drive one: it hands out the rows a test
/// gives it (per month and cumulative) and records every SetFormMode; a test may make its runs fail.
/// The getters read the rows as the real calculator does.
class FakeUsageFeeStatement : public IUsageFeeStatement {
public:
    /// The settings of one SetFormMode call.
    struct Call {
        qint64 site = 0;
        qint64 client = 0;
        int year = 0;
        int month = 0;
        QString classFilter;
        bool bSum = false;
    };
    /// What the fakes of one test share: the rows to hand out, the calls made, and a failure to give.
    struct Script {
        std::vector<SettlementRow> monthRows;
        std::vector<SettlementRow> cumulativeRows;
        std::vector<Call> calls;
        /// Every Refresh_Sheet fails with this error when set.
        std::optional<AppError> failure;
        int refreshes = 0;
        /// When set, the rows of a run by its settings (location, month, bSum) instead of the two lists.
        std::function<std::vector<SettlementRow>(const Call&)> rowsFor;
    };

    explicit FakeUsageFeeStatement(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    /// A factory that makes fakes over one script.
    static UsageFeeStatementFactory factory(std::shared_ptr<Script> script);

    void SetFormMode(QObject* frmTemp, qint64 nSiteCode, qint64 nClientCode, int nYear, int nMonth, const QString& sClassName,
                     bool bSum) override;
    bool Refresh_Sheet() override;
    const std::optional<AppError>& failure() const override { return m_failure; }
    int rowCount() const override { return int(m_rows.size()); }
    double GetPrice(const QString& sClassName2) const override;
    QString GetName(int nRow) const override;
    QString GetStand(int nRow) const override;
    QString GetCarNumber(int nRow) const override;
    double GetCount(int nRow) const override;
    double GetMDPrice(int nRow) const override;
    double GetTotal(int nRow) const override;
    QString GetBigo(int nRow) const override;

private:
    const SettlementRow* row(int nRow) const;
    std::shared_ptr<Script> m_script;
    bool m_sum = false;
    Call m_settings;
    std::vector<SettlementRow> m_rows;
    std::optional<AppError> m_failure;
};
