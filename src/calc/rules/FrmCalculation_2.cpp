#include "calc/rules/FrmCalculation_2.h"

#include "calc/rules/CalcBasics.h"

void FrmCalculation_2::SetFormMode(const QString& sProdClass, const QString& sDateStart, const QString& sDateEnd)
{
    m_class = sProdClass;
    m_start = sDateStart;
    m_end = sDateEnd;
}

bool FrmCalculation_2::Refresh_Sheet()
{
    m_rows.clear();
    m_failure.reset();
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
    return !m_failure;
}

double FrmCalculation_2::GetTotal(qint64 nProdCode) const
{
    double sum = 0;
    for (const Row& row : m_rows) {
        if (nProdCode == -1 || row.span.prod_code == nProdCode)
            sum += row.fee.value_or(0);
    }
    return sum;
}

std::unique_ptr<IEquipmentFees> MakeEquipmentFees()
{
    return std::make_unique<FrmCalculation_2>();
}
