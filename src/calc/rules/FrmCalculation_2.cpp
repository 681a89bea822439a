/*
 * Adds up usage fees per goods and in total for one class setting and period, by one of two paths.
 * With a shared read, a subscription made once both the setting and the read are known feeds
 * addFee; otherwise Refresh_Sheet builds the spans itself, keeps them as rows and adds their fees.
 */
#include "calc/rules/FrmCalculation_2.h"

#include "calc/rules/CalcBasics.h"

void FrmCalculation_2::SetFormMode(const QString& sProdClass, const QString& sDateStart, const QString& sDateEnd)
{
    m_class = sProdClass;
    m_start = sDateStart;
    m_end = sDateEnd;
    m_modeSet = true;
    subscribe();
}

void FrmCalculation_2::ShareLedgerRead(std::shared_ptr<SharedFeeSpans> shared)
{
    // subscribe() returns early without a read or a setting, so the former subscription has to be
    // dropped here.
    m_subscription.reset();
    m_shared = std::move(shared);
    subscribe();
}

void FrmCalculation_2::subscribe()
{
    if (!m_shared || !m_modeSet)
        return;
    // The callback only adds, so the totals must start from zero before the read fills them.
    m_totals.clear();
    m_total = 0;
    const QStringList classes = m_class == Calc::kAllClasses ? QStringList() : QStringList{m_class};
    // One period is asked for, so fees[0] is its fee. The callback captures this, so the
    // calculator must stay at its address while subscribed.
    m_subscription.hold(m_shared, m_shared->subscribe(classes, m_start, m_end, {{m_start, m_end}},
                                                      [this](qint64 prodCode, const QString&, const double* fees) {
                                                          addFee(prodCode, fees[0]);
                                                      }));
}

void FrmCalculation_2::addFee(qint64 prodCode, double fee)
{
    m_totals[prodCode] += fee;
    m_total += fee;
}

bool FrmCalculation_2::Refresh_Sheet()
{
    m_rows.clear();
    m_failure.reset();
    // The shared read fills the totals of every subscribed run as it goes.
    try {
        // The totals are not cleared before this call, since another subscriber's run may already
        // have filled them.
        if (m_subscription.runOnce())
            return true;
    } catch (const AppError& failure) {
        m_failure = failure;
        m_totals.clear();
        m_total = 0;
        return false;
    }
    m_totals.clear();
    m_total = 0;
    const QStringList classes = m_class == Calc::kAllClasses ? QStringList() : QStringList{m_class};
    try {
        for (FeeSpan& span : BuildFeeSpans(classes, m_start, m_end)) {
            const std::optional<double> fee = SpanFee(span, m_start, m_end);
            m_rows.push_back({std::move(span), fee});
        }
    } catch (const AppError& failure) {
        m_rows.clear();
        m_failure = failure;
    }
    // An empty fee counts as 0. After a failure there are no rows, so the totals stay 0.
    for (const Row& row : m_rows)
        addFee(row.span.prod_code, row.fee.value_or(0));
    return !m_failure;
}

double FrmCalculation_2::GetTotal(qint64 nProdCode) const
{
    return nProdCode == -1 ? m_total : m_totals.value(nProdCode, 0.0);
}

std::unique_ptr<IEquipmentFees> MakeEquipmentFees()
{
    return std::make_unique<FrmCalculation_2>();
}
