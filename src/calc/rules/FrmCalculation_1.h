#pragma once
#include <QPointer>
#include <vector>

#include "calc/repo/SettlementRepo.h"
#include "calc/rows/SettlementRow.h"
#include "calc/rules/UsageFeeStatement.h"

/// "사용료 징구내역서 계산 Form": the usage-fee statement calculator over the database, a plain object
/// (it was a window never shown). Its rows are the settlement batches; by number, row n holds the
/// fields of SettlementRow in the columns 1 "물품 code" to 18 "비    고".
///
/// Before any SetFormMode the location is (0, 0) and the filter "", so a Refresh_Sheet gives no rows.
class FrmCalculation_1 : public IUsageFeeStatement {
public:
    /// Location (0, 0), filter "", the cumulative switch off, and the current month (as of the run).
    FrmCalculation_1();
    /// Reads through another source (a test's failing source); the source must outlive the calculator.
    explicit FrmCalculation_1(SettlementSource& source);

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
    void ShareLedgerRead(std::shared_ptr<SharedSettlementMoves> shared) override { m_shared = std::move(shared); }

    /// Row n (1 to rowCount()), nullptr outside the rows.
    const SettlementRow* row(int nRow) const;

private:
    QPointer<QObject> m_caller;
    qint64 m_siteCode = 0;
    qint64 m_clientCode = 0;
    int m_year = 0;
    int m_month = 0;
    QString m_classFilter;
    bool m_sum = false;
    bool m_modeSet = false;
    SettlementRepo m_repo;
    SettlementSource* m_source = nullptr;
    std::shared_ptr<SharedSettlementMoves> m_shared;
    std::vector<SettlementRow> m_rows;
    std::optional<AppError> m_failure;
};

/// The factory of the program: a FrmCalculation_1 over the database.
std::unique_ptr<IUsageFeeStatement> MakeUsageFeeStatement();
