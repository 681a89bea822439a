#include "calc/rules/SharedSettlement.h"

#include <algorithm>

#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"

/// The moves of the period as the runs of one report keep them (DBReadRuns::kept): those a run had, each
/// goods' moves as they were when the stamps' counter was the one of their basis (or the goods' own in
/// `fresher` where they were read again later), and what they read.
struct SharedSettlementMoves::Kept {
    bool complete = false;
    DBReadRuns::ReadBasis basis;
    QHash<qint64, qint64> fresher;
    SettlementMoves moves;
};

SharedSettlementMoves::SharedSettlementMoves(int year, int month, bool yearToMonth)
    : m_month(Calc::MonthWindow::of(year, month)), m_yearToMonth(yearToMonth)
{
}

SharedSettlementMoves::~SharedSettlementMoves()
{
    if (m_kept && m_keepable && !m_failure) {
        m_kept->moves = std::move(m_groups.moves);
        m_kept->complete = true;
    }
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
        readMoves(m_yearToMonth ? m_month.yearKey() : m_month.monthKey(), m_month.monthKey() + QStringLiteral("-32"));
        SettlementRepo::readRegisterGoods(m_groups.goods);
        m_groups.rankTexts();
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

void SharedSettlementMoves::readMoves(const QString& from, const QString& before)
{
    // A run of a report that reads one state reads the period in short statements while other PCs save
    // (DBReadOneState), and a later run takes the moves of every goods not stamped since and reads the rest
    // again on their own. Elsewhere one statement reads it.
    if (DBReadRuns::current() == DBReadRuns::Run::None || DBInWriteTransaction()) {
        SettlementRepo::readDatedMoves(m_groups.moves, from, before);
        return;
    }
    const bool free = DBReadRuns::current() == DBReadRuns::Run::Free;
    const DBReadRuns::ReadBasis now = DBReadRuns::ReadBasis::before();
    const QByteArray key = QByteArrayLiteral("settlement moves ") + from.toUtf8() + ' ' + before.toUtf8();
    m_kept = DBReadRuns::kept<Kept>(key);
    Kept& kept = *m_kept;
    if (!kept.complete || !kept.basis.holds(true)) {
        kept = Kept();
        kept.basis = now;
        const ReadTables::Recording recording = kept.basis.recording();
        SettlementRepo::readDatedMoves(m_groups.moves, from, before, {free, std::nullopt});
        m_keepable = true;
        if (!free) {
            QSet<qint64> goods;
            for (const SettlementMove& m : m_groups.moves.moves)
                goods.insert(m.prod_code);
            DBReadRuns::noteReadAgain(goods.size());
        }
        return;
    }
    // The goods stamped since their moves were read: theirs are read again, the rest taken as they are.
    std::vector<qint64> changed;
    const QHash<qint64, qint64> stamped = DBReadRuns::ReadBasis::goodsStampedSince(kept.basis.stamp());
    for (auto it = stamped.begin(); it != stamped.end(); ++it)
        if (it.value() > kept.fresher.value(it.key(), kept.basis.stamp()))
            changed.push_back(it.key());
    std::sort(changed.begin(), changed.end());
    DBReadRuns::noteReadAgain(qint64(changed.size()));
    kept.complete = false;
    m_groups.moves = std::move(kept.moves);
    kept.moves = SettlementMoves();
    std::vector<SettlementMove>& moves = m_groups.moves.moves;
    moves.erase(std::remove_if(moves.begin(), moves.end(),
                               [&changed](const SettlementMove& m) {
                                   return std::binary_search(changed.begin(), changed.end(), m.prod_code);
                               }),
                moves.end());
    // Whatever stops the run from here on (a settling run whose time is up), the goods not read again
    // are still stamped past what is kept of them.
    m_keepable = true;
    const ReadTables::Recording recording = kept.basis.recording();
    for (const qint64 goods : changed) {
        SettlementRepo::readDatedMoves(m_groups.moves, from, before, {false, goods});
        kept.fresher.insert(goods, now.stamp());
    }
}

std::vector<quint32> SharedSettlementMoves::at(const QHash<QPair<qint64, qint64>, std::vector<quint32>>& index,
                                               StockLocation place)
{
    return index.value({place.site(), place.client()});
}

bool SharedSettlementMoves::readsAll()
{
    load();
    return m_groups.moves.plain;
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
