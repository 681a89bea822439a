/*
 * Plays a usage-fee statement from rows the test puts into a shared Script. SetFormMode() logs the
 * settings and keeps them, Refresh_Sheet() picks the rows for them, and the getters then read
 * those rows by number or, for GetPrice(), by class. Before a successful refresh the getters find
 * no rows.
 */
#include "support/fakes/FakeUsageFeeStatement.h"

UsageFeeStatementFactory FakeUsageFeeStatement::factory(std::shared_ptr<Script> script)
{
    return [script]() -> std::unique_ptr<IUsageFeeStatement> { return std::make_unique<FakeUsageFeeStatement>(script); };
}

void FakeUsageFeeStatement::SetFormMode(QObject*, qint64 nSiteCode, qint64 nClientCode, int nYear, int nMonth,
                                        const QString& sClassName, bool bSum)
{
    m_script->calls.push_back({nSiteCode, nClientCode, nYear, nMonth, sClassName, bSum});
    m_sum = bSum;
    m_settings = m_script->calls.back();
}

bool FakeUsageFeeStatement::Refresh_Sheet()
{
    // Counts failed runs too, as it comes before the failure is looked at.
    ++m_script->refreshes;
    m_rows.clear();
    m_failure = m_script->failure;
    // A rowsFor function, when set, wins and can answer by all the settings; otherwise bSum picks
    // the cumulative rows or the month's. On a failure the list stays empty.
    if (!m_failure)
        m_rows = m_script->rowsFor ? m_script->rowsFor(m_settings) : m_sum ? m_script->cumulativeRows : m_script->monthRows;
    return !m_failure;
}

// Rows count from 1. With three rows, row(3) is m_rows[2], while 0 and 4 give null, which the
// getters turn into an empty text or 0. The pointer holds only until the next Refresh_Sheet().
const SettlementRow* FakeUsageFeeStatement::row(int nRow) const
{
    return nRow >= 1 && nRow <= rowCount() ? &m_rows[size_t(nRow - 1)] : nullptr;
}

double FakeUsageFeeStatement::GetPrice(const QString& sClassName2) const
{
    double sum = 0;
    for (const SettlementRow& r : m_rows)
        sum += r.prod_classname == sClassName2 ? r.fee() : 0;
    return sum;
}

QString FakeUsageFeeStatement::GetName(int nRow) const
{
    return row(nRow) ? row(nRow)->prod_name : QString();
}

QString FakeUsageFeeStatement::GetStand(int nRow) const
{
    return row(nRow) ? row(nRow)->prod_stand : QString();
}

QString FakeUsageFeeStatement::GetCarNumber(int nRow) const
{
    return row(nRow) ? row(nRow)->prod_car_number : QString();
}

double FakeUsageFeeStatement::GetCount(int nRow) const
{
    return row(nRow) ? row(nRow)->quantity : 0;
}

// The basis picks the price: with 100 a day and 2000 a month, "일당" gives 100, "월당" gives 2000 and
// any other text gives 0.
double FakeUsageFeeStatement::GetMDPrice(int nRow) const
{
    const SettlementRow* r = row(nRow);
    if (!r)
        return 0;
    if (r->pmove_price_md == QStringLiteral("일당"))
        return r->pmove_price_day;
    return r->pmove_price_md == QStringLiteral("월당") ? r->pmove_price_month : 0;
}

double FakeUsageFeeStatement::GetTotal(int nRow) const
{
    return row(nRow) ? row(nRow)->fee() : 0;
}

QString FakeUsageFeeStatement::GetBigo(int nRow) const
{
    return row(nRow) ? row(nRow)->bigo : QString();
}
