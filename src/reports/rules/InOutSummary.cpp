#include "reports/rules/InOutSummary.h"

#include <QHash>
#include <algorithm>
#include <tuple>

#include "core/TextPool.h"
#include "db/DBReadRun.h"
#include "movements/rows/MovementKind.h"

namespace InOutSummary {

std::optional<double> RowCells::operator[](size_t column) const
{
    const auto at = std::lower_bound(m_filled.begin(), m_filled.end(), column,
                                     [](const Cell& cell, size_t wanted) { return size_t(cell.column) < wanted; });
    if (at == m_filled.end() || size_t(at->column) != column)
        return std::nullopt;
    return at->value;
}

namespace {

quint64 placeKey(StockLocation at)
{
    return (quint64(at.site()) << 32) ^ quint64(quint32(at.client()));
}

/// A movement of the report's goods, reduced to what groups and sums it.
struct Record {
    quint32 row = 0;     ///< its goods by number, then its goods name and standard, numbered in the rows' order
    quint32 kind = 0;    ///< text number, then rank
    quint32 date = 0;    ///< text number, then rank
    quint32 other = 0;   ///< the location at its other side, numbered, then ranked
    quint32 order = 0;   ///< as read
    quint8 leaving = 0;  ///< 0 for a movement into the location, 1 for one out of it (and not into it)
    quint8 present = 0;  ///< a bit per count that is not missing
    quint8 whole = 0;    ///< a bit per count that is a whole number
    /// Each count that is not missing: its whole number or its number.
    union Count {
        qint64 integer;
        double real;
    } counts[4] = {};

    EngineNumber count(int c) const
    {
        if (!(present & (1u << c)))
            return {};
        return whole & (1u << c) ? EngineNumber::ofInteger(counts[c].integer) : EngineNumber::ofReal(counts[c].real);
    }

    bool sameGroup(const Record& o) const
    {
        return row == o.row && leaving == o.leaving && kind == o.kind && date == o.date && other == o.other;
    }
};

/// A group's quantities, each count as the database totals it: usable and defective arriving at its
/// destination (in-count, in-defects) and leaving its source (out-count, out-defects).
struct GroupCounts {
    double inCount = 0;
    double inQuality = 0;
    double outCount = 0;
    double outQuality = 0;
};

/// Makes the report of one query: reads the goods and the location's movements, numbers their texts and
/// places, brings the database's groups together in the order their quantities are added, and sums each
/// goods row over one row of scratch cells.
class Summary {
public:
    explicit Summary(const Query& query) : m_here(query.location), m_in(query.view == View::In) {}

    Result run(const Query& query, Source& source)
    {
        source.moves(m_here, true, !m_in, [this](const Move& m) { keep(m); });
        numberRows(source.goods(m_codes, query.nameText));
        Result result;
        makeColumns(result);
        if (result.dates.isEmpty())
            return result;
        orderGroups();
        sumRows(result);
        return result;
    }

private:
    static constexpr quint32 kNone = ~quint32(0);

    /// Each goods name and standard a row number, in the rows' order (name, then standard); the movements
    /// of goods not among them (another name, or no goods record) are dropped.
    void numberRows(std::vector<Goods> goods)
    {
        std::sort(goods.begin(), goods.end(),
                  [](const Goods& a, const Goods& b) { return std::tie(a.name, a.stand) < std::tie(b.name, b.stand); });
        std::vector<quint32> rowOfGoods(m_codes.size(), kNone);
        for (size_t i = 0; i < goods.size(); ++i) {
            if (i == 0 || goods[i].name != goods[i - 1].name || goods[i].stand != goods[i - 1].stand)
                m_rowNames.emplace_back(goods[i].name, goods[i].stand);
            const auto number = m_goodsIds.constFind(goods[i].code);
            if (number != m_goodsIds.cend())
                rowOfGoods[*number] = quint32(m_rowNames.size() - 1);
        }
        for (Record& r : m_records)
            r.row = rowOfGoods[r.row];
        std::erase_if(m_records, [](const Record& r) { return r.row == kNone; });
    }

    /// Takes a movement's date for the columns and keeps the movement, its goods by number.
    void keep(const Move& m)
    {
        const bool leaving = !(m.destination == m_here);
        const quint32 date = m_dates.id(m.date);
        if (m_viewDate.size() <= date)
            m_viewDate.resize(date + 1, false);
        if (m_in || m.source == m_here)
            m_viewDate[date] = true;
        // Each goods a number of its own until its row is known.
        auto goods = m_goodsIds.constFind(m.prodCode);
        if (goods == m_goodsIds.cend()) {
            goods = m_goodsIds.insert(m.prodCode, quint32(m_codes.size()));
            m_codes.push_back(m.prodCode);
        }
        // The movements of one other location mostly follow each other.
        const StockLocation other = leaving ? m.destination : m.source;
        const quint64 key = placeKey(other);
        if (m_records.empty() || key != m_lastPlace) {
            m_lastPlace = key;
            auto at = m_placeIds.constFind(key);
            if (at == m_placeIds.cend()) {
                at = m_placeIds.insert(key, quint32(m_places.size()));
                m_places.push_back(other);
            }
            m_lastPlaceId = *at;
        }
        Record r;
        r.row = *goods;
        r.kind = m_kinds.id(m.kind);
        r.date = date;
        r.other = m_lastPlaceId;
        r.order = quint32(m_records.size());
        r.leaving = leaving ? 1 : 0;
        for (int c = 0; c < 4; ++c) {
            const EngineNumber& n = m.counts[size_t(c)];
            if (n.isNull())
                continue;
            r.present |= quint8(1u << c);
            if (n.kind() == EngineNumber::Kind::Integer) {
                r.whole |= quint8(1u << c);
                r.counts[c].integer = n.integer();
            } else {
                r.counts[c].real = n.real();
            }
        }
        m_records.push_back(r);
    }

    /// The view's dates in the database's order of texts, and the column of each date's rank.
    void makeColumns(Result& result)
    {
        m_dateRank = m_dates.ranks();
        std::vector<quint32> byRank(m_dateRank.size());
        for (size_t d = 0; d < m_dateRank.size(); ++d)
            byRank[m_dateRank[d]] = quint32(d);
        m_columnOfRank.assign(m_dateRank.size(), -1);
        for (size_t r = 0; r < byRank.size(); ++r) {
            if (m_viewDate[byRank[r]]) {
                m_columnOfRank[r] = int(result.dates.size());
                result.dates.append(m_dates.texts()[byRank[r]]);
            }
        }
    }

    /// Sorts the movements so that each group of the database's grouping (kind, name and standard, date,
    /// both locations) comes together, and each row's groups in the order their quantities are added:
    /// movements into the location first, then by kind, date and the other location (by site, then
    /// partner firm); the movements of one group as read.
    void orderGroups()
    {
        const std::vector<quint32> kindRank = m_kinds.ranks();
        m_kindOfRank.resize(kindRank.size());
        for (size_t k = 0; k < kindRank.size(); ++k)
            m_kindOfRank[kindRank[k]] = m_kinds.texts()[k];
        m_placeOfRank.resize(m_places.size());
        for (size_t p = 0; p < m_places.size(); ++p)
            m_placeOfRank[p] = quint32(p);
        std::sort(m_placeOfRank.begin(), m_placeOfRank.end(), [this](quint32 a, quint32 b) {
            return std::pair{m_places[a].site(), m_places[a].client()} < std::pair{m_places[b].site(), m_places[b].client()};
        });
        std::vector<quint32> placeRank(m_places.size());
        for (size_t r = 0; r < m_placeOfRank.size(); ++r)
            placeRank[m_placeOfRank[r]] = quint32(r);
        for (Record& r : m_records) {
            r.kind = kindRank[r.kind];
            r.date = m_dateRank[r.date];
            r.other = placeRank[r.other];
        }
        std::sort(m_records.begin(), m_records.end(), [](const Record& a, const Record& b) {
            return std::tie(a.row, a.leaving, a.kind, a.date, a.other, a.order)
                   < std::tie(b.row, b.leaving, b.kind, b.date, b.other, b.order);
        });
    }

    /// Each row's groups into its cells and remaining quantity; a row shows when a group of the view's
    /// direction reaches it.
    void sumRows(Result& result)
    {
        m_width = size_t(result.dates.size()) * (m_in ? 1 : 2);
        m_scratch.assign(m_width, 0);
        m_filled.assign(m_width, false);
        size_t i = 0;
        while (i < m_records.size()) {
            const quint32 row = m_records[i].row;
            bool shown = false;
            std::optional<double> remain;
            while (i < m_records.size() && m_records[i].row == row) {
                const Record& first = m_records[i];
                GroupCounts g;
                i = sumGroup(i, g);
                shown = addGroup(first, g, remain) || shown;
            }
            std::sort(m_reached.begin(), m_reached.end());
            if (shown) {
                std::vector<RowCells::Cell> cells;
                cells.reserve(m_reached.size());
                for (const int column : m_reached)
                    cells.push_back({column, m_scratch[size_t(column)]});
                result.rows.push_back({m_rowNames[row].first, m_rowNames[row].second, RowCells(m_width, std::move(cells)),
                                       m_in ? std::nullopt : remain});
            }
            for (const int column : m_reached)
                m_filled[size_t(column)] = false;
            m_reached.clear();
        }
    }

    /// The counts of the group that begins at record i, each as the database totals it; the record after
    /// the group.
    size_t sumGroup(size_t i, GroupCounts& g) const
    {
        const Record& first = m_records[i];
        EngineTotal totals[4];
        for (; i < m_records.size() && m_records[i].sameGroup(first); ++i) {
            for (int c = 0; c < 4; ++c)
                totals[c].add(m_records[i].count(c));
        }
        g = {totals[0].value(), totals[1].value(), totals[2].value(), totals[3].value()};
        return i;
    }

    /// Adds a group into its row's cells and remaining quantity; true when it is of the view's direction.
    bool addGroup(const Record& group, const GroupCounts& g, std::optional<double>& remain)
    {
        const QString& kind = m_kindOfRank[group.kind];
        const StockLocation other = m_places[m_placeOfRank[group.other]];
        const StockLocation destination = group.leaving ? other : m_here;
        const StockLocation from = group.leaving ? m_here : other;
        const bool countsHere = kind == MovementKind::kIn || kind == MovementKind::kVoucher;
        // What reaches the destination: a voucher item its in-counts at the voucher depot, its out-counts
        // elsewhere; a purchase nothing.
        const bool byInCounts = kind == MovementKind::kIn || destination == kVoucherDepot;
        const double usable = byInCounts ? g.inCount : g.outCount;
        const double defective = byInCounts ? g.inQuality : g.outQuality;
        if (!m_in) {
            if (destination == m_here && countsHere)
                remain = remain.value_or(0) + (usable + defective);
            if (from == m_here)
                remain = remain.value_or(0) + -(g.outCount + g.outQuality);
        }
        if (!(m_in ? destination == m_here : from == m_here))
            return false;
        const int column = m_columnOfRank[group.date];
        if (column < 0)
            return true;
        if (!m_in) {
            addTo(2 * column, g.outCount);
            addTo(2 * column + 1, g.outQuality);
        } else if (countsHere) {
            addTo(column, usable + defective);
        }
        return true;
    }

    /// Adds a quantity into a cell of the row: an empty cell counts 0.
    void addTo(int column, double value)
    {
        if (!m_filled[size_t(column)]) {
            m_filled[size_t(column)] = true;
            m_reached.push_back(column);
            m_scratch[size_t(column)] = 0;
        }
        m_scratch[size_t(column)] = m_scratch[size_t(column)] + value;
    }

    const StockLocation m_here;
    const bool m_in;
    std::vector<std::pair<QString, QString>> m_rowNames;
    QHash<qint64, quint32> m_goodsIds;
    std::vector<qint64> m_codes;  // by goods number
    // The texts of the movements, each kept once and numbered as it first comes. Movements come by kind
    // and date, so a text is mostly the one before it.
    TextPool m_kinds;
    TextPool m_dates;
    std::vector<bool> m_viewDate;  // by date number: a date of the view's direction
    QHash<quint64, quint32> m_placeIds;
    std::vector<StockLocation> m_places;
    std::vector<Record> m_records;
    quint64 m_lastPlace = 0;
    quint32 m_lastPlaceId = 0;
    std::vector<quint32> m_dateRank;
    std::vector<int> m_columnOfRank;
    std::vector<QString> m_kindOfRank;
    std::vector<quint32> m_placeOfRank;
    size_t m_width = 0;
    std::vector<double> m_scratch;
    std::vector<bool> m_filled;
    std::vector<int> m_reached;
};

}  // namespace

Result run(const Query& query, Source& source)
{
    return DBReadOneStateOf([&] { return Summary(query).run(query, source); });
}

}  // namespace InOutSummary
