#include "calc/rules/SharedSettlement.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "movements/rows/MovementKind.h"

namespace {

using Kind = SettlementMove::Kind;

const QString& kindText(Kind kind)
{
    using namespace MovementKind;
    switch (kind) {
    case Kind::In: return kIn;
    case Kind::Purchase: return kPurchase;
    case Kind::Voucher: return kVoucher;
    case Kind::Out: return kOut;
    }
    return kOut;
}

/// The kinds in the order the engine sorts their texts (byte by byte; the kinds have no letters).
int kindRank(Kind kind)
{
    static const std::vector<QByteArray> order = [] {
        std::vector<QByteArray> texts;
        for (Kind k : {Kind::In, Kind::Purchase, Kind::Voucher, Kind::Out})
            texts.push_back(kindText(k).toUtf8());
        return texts;
    }();
    const QByteArray& mine = order[size_t(kind)];
    return int(std::count_if(order.begin(), order.end(), [&mine](const QByteArray& other) { return other < mine; }));
}

/// A number as the engine compares it: -0 equals 0.
double key(double value)
{
    return value == 0 ? 0.0 : value;
}

}  // namespace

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
        m_moves = SettlementRepo::movesDated(m_yearToMonth ? m_month.yearKey() : m_month.monthKey(),
                                             m_month.monthKey() + QStringLiteral("-32"));
        m_goods = SettlementRepo::goods();
        m_columns.resize(m_goods.size());
    } catch (const AppError& failure) {
        m_failure = failure;
        throw;
    }
    const size_t count = m_moves.utf8.size();
    std::vector<quint32> byBytes(count);
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [this](quint32 a, quint32 b) { return m_moves.utf8[a] < m_moves.utf8[b]; });
    m_rank.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        m_rank[byBytes[i]] = quint32(i);
    // Each place's moves by key: the engine adds a group's counts in the order its index gives them.
    std::vector<quint32> byKey(m_moves.moves.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [this](quint32 a, quint32 b) { return m_moves.moves[a].pmove_code < m_moves.moves[b].pmove_code; });
    for (quint32 i : byKey) {
        const SettlementMove& m = m_moves.moves[i];
        if (m.kind != Kind::Out)
            m_arrivals[{m.inSite, m.inClient}].push_back(i);
        if (m.kind == Kind::Out || m.kind == Kind::Voucher)
            m_departures[{m.outSite, m.outClient}].push_back(i);
    }
}

const std::vector<quint32>& SharedSettlementMoves::at(const QHash<QPair<qint64, qint64>, std::vector<quint32>>& index,
                                                      StockLocation place) const
{
    static const std::vector<quint32> none;
    const auto found = index.constFind({place.site(), place.client()});
    return found == index.constEnd() ? none : *found;
}

qsizetype SharedSettlementMoves::goodsTaken(qint64 code, const SettlementParams& params, const QList<QByteArray>& classes) const
{
    const qsizetype goods = m_goods.find(code);
    if (goods < 0 || (params.printedOnly && !m_goods.printed(goods)) || (!classes.isEmpty() && !m_goods.hasClass(goods, classes)))
        return -1;
    return goods;
}

const SettlementGoods& SharedSettlementMoves::columns(qsizetype goods)
{
    std::optional<SettlementGoods>& made = m_columns[size_t(goods)];
    if (!made)
        made = m_goods.columns(goods);
    return *made;
}

namespace {

QList<QByteArray> classBytes(const SettlementParams& params)
{
    QList<QByteArray> classes;
    for (const QString& name : params.classNames)
        classes.append(name.toUtf8());
    return classes;
}

}  // namespace

std::vector<DeliveryRecord> SharedSettlementMoves::deliveries(const SettlementParams& params)
{
    load();
    if (!m_moves.plain)
        return m_ledger.deliveries(params);
    const QByteArray monthKey = params.month.monthKey().toUtf8();
    const QByteArray yearKey = params.month.yearKey().toUtf8();
    const QByteArray yearBound = monthKey + QByteArrayLiteral("-32");
    const bool month = params.window == SettlementParams::DeliveryWindow::Month;
    const QList<QByteArray> classes = classBytes(params);

    // The engine's groups in the order it gives them: goods, date, then the other grouped columns.
    using Key = std::tuple<qint64, quint32, int, qint64, qint64, double, double, quint32, quint32>;
    struct Group {
        /// The group's last move, whose grouped columns the engine reports, and its goods.
        quint32 last;
        qsizetype goods;
        EngineTotal inCount, inQuality, outCount, outQuality;
    };
    std::map<Key, Group> groups;
    for (quint32 i : at(m_arrivals, params.location)) {
        const SettlementMove& m = m_moves.moves[i];
        const QByteArray& date = m_moves.utf8[m.dateIn];
        if (month ? !date.startsWith(monthKey) : (!date.startsWith(yearKey) || !(date < yearBound)))
            continue;
        const qsizetype goods = goodsTaken(m.prod_code, params, classes);
        if (goods < 0)
            continue;
        const Key key{m.prod_code,       m_rank[m.dateIn],    kindRank(m.kind),  m.outSite,        m.outClient,
                      ::key(m.priceDay), ::key(m.priceMonth), m_rank[m.priceMd], m_rank[m.dateEnd]};
        Group& g = groups.try_emplace(key, Group{i, goods, {}, {}, {}, {}}).first->second;
        g.last = i;
        g.inCount.add(m.inCount);
        g.inQuality.add(m.inQuality);
        g.outCount.add(m.outCount);
        g.outQuality.add(m.outQuality);
    }
    std::vector<DeliveryRecord> records;
    records.reserve(groups.size());
    for (const auto& [key, g] : groups) {
        const SettlementMove& m = m_moves.moves[g.last];
        const SettlementGoods& goods = columns(g.goods);
        DeliveryRecord r;
        r.prod_code = m.prod_code;
        r.prod_check_one = goods.prod_check_one;
        r.prod_prodcode = goods.prod_prodcode;
        r.prod_classname = goods.prod_classname;
        r.prod_name = goods.prod_name;
        r.prod_stand = goods.prod_stand;
        r.prod_car_number = goods.prod_car_number;
        r.pmove_check = kindText(m.kind);
        r.inCount = g.inCount.value();
        r.inQuality = g.inQuality.value();
        r.outCount = g.outCount.value();
        r.outQuality = g.outQuality.value();
        r.pmove_price_day = m.priceDay;
        r.pmove_price_month = m.priceMonth;
        r.pmove_price_md = m_moves.texts[m.priceMd];
        r.pmove_date_in = m_moves.texts[m.dateIn];
        r.pmove_date_end = m_moves.texts[m.dateEnd];
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<DepartureRecord> SharedSettlementMoves::departures(const SettlementParams& params)
{
    load();
    if (!m_moves.plain)
        return m_ledger.departures(params);
    const QByteArray lastDay = params.month.lastDay.toUtf8();
    const QByteArray from = SettlementWindowKey(params).toUtf8();
    const QList<QByteArray> classes = classBytes(params);
    // Per goods and date, the moves' counts in the order the engine adds them: by kind, then by key.
    using Key = std::tuple<qint64, quint32>;
    std::map<Key, std::vector<quint32>> groups;
    for (quint32 i : at(m_departures, params.location)) {
        const SettlementMove& m = m_moves.moves[i];
        const QByteArray& date = m_moves.utf8[m.dateIn];
        if (lastDay < date || date < from)
            continue;
        if (goodsTaken(m.prod_code, params, classes) < 0)
            continue;
        groups[{m.prod_code, m_rank[m.dateIn]}].push_back(i);
    }
    std::vector<DepartureRecord> records;
    records.reserve(groups.size());
    for (auto& [key, moves] : groups) {
        std::stable_sort(moves.begin(), moves.end(), [this](quint32 a, quint32 b) {
            return kindRank(m_moves.moves[a].kind) < kindRank(m_moves.moves[b].kind);
        });
        EngineTotal count, quality;
        for (quint32 i : moves) {
            count.add(m_moves.moves[i].outCount);
            quality.add(m_moves.moves[i].outQuality);
        }
        const SettlementMove& m = m_moves.moves[moves.front()];
        records.push_back({m.prod_code, count.value() + quality.value(), m_moves.texts[m.dateIn]});
    }
    return records;
}
