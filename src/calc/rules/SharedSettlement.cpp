#include "calc/rules/SharedSettlement.h"

SharedSettlementMoves::SharedSettlementMoves(int year, int month, bool yearToMonth)
    : m_month(Calc::MonthWindow::of(year, month)), m_yearToMonth(yearToMonth)
{
}

bool SharedSettlementMoves::serves(const SettlementParams& params) const
{
    using Window = SettlementParams::DeliveryWindow;
    // A statement's options (SettlementParams::statement).
    return params.month.firstDay == m_month.firstDay && params.month.lastDay == m_month.lastDay
           && (params.window == Window::Month || (m_yearToMonth && params.window == Window::YearToMonth)) && !params.printedOnly
           && params.emptyReturnDate == SettlementParams::EmptyReturnDate::Empty
           && params.dropTest == SettlementParams::DropTest::StartAndReturnOutside;
}

void SharedSettlementMoves::load()
{
    if (m_reads > 0) {
        if (m_failure)
            throw *m_failure;
        return;
    }
    ++m_reads;
    try {
        // Every date of the window begins with its month's or year's key, and sorts before the month's
        // key followed by "-32".
        SettlementRepo::readDated(m_groups, m_yearToMonth ? m_month.yearKey() : m_month.monthKey(),
                                  m_month.monthKey() + QStringLiteral("-32"));
    } catch (const AppError& failure) {
        m_failure = failure;
        throw;
    }
    const std::vector<SettlementMove>& moves = m_groups.moves.moves;
    for (quint32 i = 0; i < quint32(moves.size()); ++i) {
        const SettlementMove& m = moves[i];
        if (m.kind != SettlementMove::Kind::Out && m.kind != SettlementMove::Kind::Sale)
            m_arrivals[{m.inSite, m.inClient}].push_back(i);
        if (m.kind == SettlementMove::Kind::Out || m.kind == SettlementMove::Kind::Voucher
            || m.kind == SettlementMove::Kind::Sale)
            m_departures[{m.outSite, m.outClient}].push_back(i);
    }
}

std::vector<quint32> SharedSettlementMoves::at(const QHash<QPair<qint64, qint64>, std::vector<quint32>>& index,
                                               StockLocation place)
{
    return index.value({place.site(), place.client()});
}

std::vector<DeliveryRecord> SharedSettlementMoves::deliveries(const SettlementParams& params)
{
    load();
    if (!m_groups.moves.plain)
        return m_ledger.deliveries(params);
    return m_groups.deliveries(params, at(m_arrivals, params.location));
}

std::vector<DepartureRecord> SharedSettlementMoves::departures(const SettlementParams& params)
{
    load();
    if (!m_groups.moves.plain)
        return m_ledger.departures(params);
    return m_groups.departures(params, at(m_departures, params.location));
}
