/*
 * Runs one settlement for a location and month through RunSettlement and keeps its rows, from
 * which the getters answer by row number or by class name. SetFormMode only stores the setting;
 * Refresh_Sheet turns it into parameters, picks the source to read from and replaces the rows and
 * the failure. The getters work on the kept rows alone, so they still show the last run after
 * SetFormMode is called again, until the next Refresh_Sheet.
 */
#include "calc/rules/FrmCalculation_1.h"

#include "calc/rules/SettlementEngine.h"
#include "calc/rules/SharedSettlement.h"
#include "core/Clock.h"

FrmCalculation_1::FrmCalculation_1() = default;

FrmCalculation_1::FrmCalculation_1(SettlementSource& source) : FrmCalculation_1()
{
    m_source = &source;
}

void FrmCalculation_1::SetFormMode(QObject* frmTemp, qint64 nSiteCode, qint64 nClientCode, int nYear, int nMonth,
                                   const QString& sClassName, bool bSum)
{
    m_caller = frmTemp;
    m_siteCode = nSiteCode;
    m_clientCode = nClientCode;
    m_year = nYear;
    m_month = nMonth;
    m_classFilter = sClassName;
    m_sum = bSum;
    m_modeSet = true;
}

bool FrmCalculation_1::Refresh_Sheet()
{
    m_rows.clear();
    m_failure.reset();
    // Without SetFormMode the month is the current one (read here: the reports set every calculator they
    // make, and the clock costs more than the rest of a location's run).
    if (!m_modeSet) {
        const QDate today = Clock::today();
        // m_modeSet stays false, so a later run without SetFormMode takes the month from the clock
        // again.
        m_year = today.year();
        m_month = today.month();
    }
    const SettlementParams params = SettlementParams::statement(StockLocation(SiteCode(m_siteCode), ClientCode(m_clientCode)),
                                                                m_year, m_month, m_classFilter, m_sum);
    // A source given to the constructor wins outright. The shared read is used only without one
    // and only when it serves these parameters; otherwise the calculator's own repository is read.
    SettlementSource* source = m_source ? m_source : &m_repo;
    if (!m_source && m_shared && m_shared->serves(params))
        source = m_shared.get();
    SettlementRun run = RunSettlement(params, *source);
    m_rows = std::move(run.rows);
    m_failure = std::move(run.failure);
    return !m_failure;
}

const SettlementRow* FrmCalculation_1::row(int nRow) const
{
    // With three rows, 0 and 4 give nullptr and 3 reads index 2. The getters turn nullptr into 0
    // or an empty string.
    if (nRow < 1 || nRow > rowCount())
        return nullptr;
    return &m_rows[size_t(nRow - 1)];
}

double FrmCalculation_1::GetPrice(const QString& sClassName2) const
{
    double sum = 0;
    for (const SettlementRow& r : m_rows) {
        if (r.prod_classname == sClassName2)
            sum += r.fee();
    }
    return sum;
}

QString FrmCalculation_1::GetName(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->prod_name : QString();
}

QString FrmCalculation_1::GetStand(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->prod_stand : QString();
}

QString FrmCalculation_1::GetCarNumber(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->prod_car_number : QString();
}

double FrmCalculation_1::GetCount(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->quantity : 0;
}

double FrmCalculation_1::GetMDPrice(int nRow) const
{
    const SettlementRow* r = row(nRow);
    if (!r)
        return 0;
    // The row's basis picks which price is shown; any other basis gives 0, even if the row holds
    // prices.
    if (r->pmove_price_md == QStringLiteral("일당"))
        return r->pmove_price_day;
    if (r->pmove_price_md == QStringLiteral("월당"))
        return r->pmove_price_month;
    return 0;
}

double FrmCalculation_1::GetTotal(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->fee() : 0;
}

QString FrmCalculation_1::GetBigo(int nRow) const
{
    const SettlementRow* r = row(nRow);
    return r ? r->bigo : QString();
}

std::unique_ptr<IUsageFeeStatement> MakeUsageFeeStatement()
{
    return std::make_unique<FrmCalculation_1>();
}
