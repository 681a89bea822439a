#include "calc/repo/FeeMoveRepo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <unordered_map>

#include "core/TextPool.h"
#include "db/BuiltInRows.h"
#include "db/DBReadRun.h"
#include "db/SteppedRead.h"
#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

/// The goods filter both reads share: the class names as exact texts.
void appendClasses(const QStringList& classNames, QString& sql, QVariantList& values)
{
    if (classNames.isEmpty())
        return;
    for (const QString& name : classNames)
        values.append(name);
    sql += QStringLiteral(" AND p.prod_classname COLLATE BINARY IN (") + DBPlaceholders(classNames.size()) + QLatin1Char(')');
}

/// The movements every read takes: not the built-in row, stock-ins, voucher items and stock-outs (their
/// three kinds bound as values).
const QString kFeeMoves =
    BuiltInRows::CountedMovement(QStringLiteral("m.pmove_code")) + QStringLiteral(" AND m.pmove_check IN (?, ?, ?)");

/// The columns of every read of moves, in the order rowMove reads them; the kinds' order (stock-in,
/// voucher item, stock-out) is bound as the first two values.
const QString kPackedColumns = QStringLiteral(
    "SELECT m.pmove_code, m.prod_code, CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END, m.pmove_out_site,"
    " m.pmove_out_client, m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count,"
    " m.pmove_in_quality, IFNULL(m.pmove_price_md, ''), m.pmove_price_month, m.pmove_price_day,"
    " IFNULL(m.pmove_date_in, ''), IFNULL(m.pmove_date_end, '')");

/// A row of a read with kPackedColumns: its move, its texts valid while the row is.
FeeMove rowMove(const QueryRow& row)
{
    FeeMove m;
    m.pmove_code = row.fieldInteger(0);
    m.prod_code = row.fieldInteger(1);
    m.kind = quint8(row.fieldInteger(2));
    m.out_site = row.fieldInteger(3);
    m.out_client = row.fieldInteger(4);
    m.in_site = row.fieldInteger(5);
    m.in_client = row.fieldInteger(6);
    m.out = row.fieldReal(7) + row.fieldReal(8);
    m.in = row.fieldReal(9) + row.fieldReal(10);
    m.priceMd = row.fieldUtf8(11);
    m.month = row.fieldReal(12);
    m.day = row.fieldReal(13);
    m.dateIn = row.fieldUtf8(14);
    m.dateEnd = row.fieldUtf8(15);
    return m;
}

/// The most moves room is made for ahead of the read (about 200 MB).
constexpr qint64 kReserveCap = 4'000'000;

/// Fee terms told apart as they are stored: the prices bit for bit.
struct TermsKey {
    quint32 priceMd;
    quint64 month;
    quint64 day;
    bool operator==(const TermsKey&) const = default;
};
struct TermsHash {
    size_t operator()(const TermsKey& t) const
    {
        return size_t((t.month * 0x9E3779B97F4A7C15ull) ^ (t.day * 0xC2B2AE3D27D4EB4Full) ^ t.priceMd);
    }
};

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr quint32 kNone = ~quint32(0);

}  // namespace

struct FeeMoveList::Lookup {
    std::unordered_map<qint64, quint32> goods;
    qint64 lastCode = 0;
    quint32 lastGoods = kNone;
    std::unordered_map<Place, quint32, PlaceHash> places;
    std::unordered_map<TermsKey, quint32, TermsHash> terms;
};

FeeMoveList::FeeMoveList() : m_texts(std::make_unique<Texts>())
{
}
FeeMoveList::~FeeMoveList() = default;
FeeMoveList::FeeMoveList(FeeMoveList&&) noexcept = default;
FeeMoveList& FeeMoveList::operator=(FeeMoveList&&) noexcept = default;

FeeMoveList::Lookup& FeeMoveList::lookup()
{
    if (!m_lookup) {
        m_lookup = std::make_unique<Lookup>();
        for (size_t g = 0; g < m_codes.size(); ++g)
            m_lookup->goods.emplace(m_codes[g], quint32(g));
        for (size_t p = 0; p < m_places.size(); ++p)
            m_lookup->places.emplace(m_places[p], quint32(p));
        for (size_t t = 0; t < m_terms.size(); ++t)
            m_lookup->terms.emplace(TermsKey{m_terms[t].priceMd, bitsOf(m_terms[t].month), bitsOf(m_terms[t].day)}, quint32(t));
    }
    return *m_lookup;
}

void FeeMoveList::reserve(size_t moves)
{
    m_entries.reserve(moves);
}

void FeeMoveList::add(const FeeMove& move)
{
    Lookup& l = lookup();
    if (l.lastGoods == kNone || move.prod_code != l.lastCode) {
        const auto [at, added] = l.goods.try_emplace(move.prod_code, quint32(m_codes.size()));
        if (added) {
            Q_ASSERT(m_codes.size() < (size_t(1) << (32 - kKindBits)));
            m_codes.push_back(move.prod_code);
        }
        l.lastCode = move.prod_code;
        l.lastGoods = at->second;
    }
    const auto place = [this, &l](qint64 site, qint64 client) {
        const auto [at, added] = l.places.try_emplace(Place(site, client), quint32(m_places.size()));
        if (added)
            m_places.emplace_back(site, client);
        return at->second;
    };
    TextPool& pool = m_texts->pool;
    const quint32 priceMd = pool.id(move.priceMd);
    const auto [terms, newTerms] =
        l.terms.try_emplace(TermsKey{priceMd, bitsOf(move.month), bitsOf(move.day)}, quint32(m_terms.size()));
    if (newTerms)
        m_terms.push_back({priceMd, move.month, move.day});
    Entry e;
    e.pmove_code = move.pmove_code;
    e.out = move.out;
    e.in = move.in;
    e.dateIn = pool.id(move.dateIn);
    e.dateEnd = pool.id(move.dateEnd);
    e.from = place(move.out_site, move.out_client);
    e.into = place(move.in_site, move.in_client);
    e.terms = terms->second;
    e.goodsAndKind = (l.lastGoods << kKindBits) | (move.kind & ((1u << kKindBits) - 1));
    m_entries.push_back(e);
    m_goodsStart.clear();
}

FeeMove FeeMoveList::at(size_t i) const
{
    const Entry& e = m_entries[i];
    const Terms& t = m_terms[e.terms];
    const std::vector<QByteArray>& utf8 = m_texts->utf8;
    FeeMove m;
    m.pmove_code = e.pmove_code;
    m.prod_code = m_codes[e.goodsAndKind >> kKindBits];
    m.kind = quint8(e.goodsAndKind & ((1u << kKindBits) - 1));
    m.out_site = m_places[e.from].first;
    m.out_client = m_places[e.from].second;
    m.in_site = m_places[e.into].first;
    m.in_client = m_places[e.into].second;
    m.out = e.out;
    m.in = e.in;
    m.priceMd = utf8[t.priceMd];
    m.month = t.month;
    m.day = t.day;
    m.dateIn = utf8[e.dateIn];
    m.dateEnd = utf8[e.dateEnd];
    return m;
}

void FeeMoveList::sortForSpans()
{
    // The goods numbered in the order of their codes.
    if (!std::is_sorted(m_codes.begin(), m_codes.end())) {
        std::vector<quint32> byCode(m_codes.size());
        std::iota(byCode.begin(), byCode.end(), 0u);
        std::sort(byCode.begin(), byCode.end(), [this](quint32 a, quint32 b) { return m_codes[a] < m_codes[b]; });
        std::vector<quint32> renumbered(m_codes.size());
        std::vector<qint64> codes(m_codes.size());
        for (size_t i = 0; i < byCode.size(); ++i) {
            renumbered[byCode[i]] = quint32(i);
            codes[i] = m_codes[byCode[i]];
        }
        const quint32 kindMask = (1u << kKindBits) - 1;
        for (Entry& e : m_entries)
            e.goodsAndKind = (renumbered[e.goodsAndKind >> kKindBits] << kKindBits) | (e.goodsAndKind & kindMask);
        m_codes = std::move(codes);
        m_lookup.reset();
    }
    sortEntries();
}

void FeeMoveList::sortEntries()
{
    const std::vector<quint32> rank = m_texts->pool.ranks();
    const quint32 kindMask = (1u << kKindBits) - 1;
    std::sort(m_entries.begin(), m_entries.end(), [&rank, kindMask](const Entry& a, const Entry& b) {
        if ((a.goodsAndKind >> kKindBits) != (b.goodsAndKind >> kKindBits))
            return (a.goodsAndKind >> kKindBits) < (b.goodsAndKind >> kKindBits);
        if (a.dateIn != b.dateIn)
            return rank[a.dateIn] < rank[b.dateIn];
        if ((a.goodsAndKind & kindMask) != (b.goodsAndKind & kindMask))
            return (a.goodsAndKind & kindMask) < (b.goodsAndKind & kindMask);
        return a.pmove_code < b.pmove_code;
    });
    m_goodsStart.assign(m_codes.size() + 1, m_entries.size());
    size_t at = 0;
    for (size_t g = 0; g < m_codes.size(); ++g) {
        m_goodsStart[g] = at;
        while (at < m_entries.size() && (m_entries[at].goodsAndKind >> kKindBits) == g)
            ++at;
    }
}

std::pair<size_t, size_t> FeeMoveList::ofGoods(qint64 code) const
{
    Q_ASSERT(m_goodsStart.size() == m_codes.size() + 1);
    const auto at = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    if (at == m_codes.end() || *at != code || m_goodsStart.size() != m_codes.size() + 1)
        return {0, 0};
    const auto g = size_t(at - m_codes.begin());
    return {m_goodsStart[g], m_goodsStart[g + 1]};
}

namespace FeeMoveRepo {

BoundStatement movesStatement(const QStringList& classNames, const QString& endDate)
{
    using namespace MovementKind;
    QString sql = kPackedColumns
                  + QStringLiteral(", IFNULL(p.prod_classname, '')"
                                   // One pass over the ledger in its stored order, sorted once: walking the goods index instead
                                   // would visit the same rows (every goods, all dates up to the end) one random seek at a time.
                                   " FROM product_move AS m NOT INDEXED INNER JOIN product AS p ON p.prod_code = m.prod_code"
                                   " WHERE p.prod_code > 1 AND ")
                  + kFeeMoves + QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
    QVariantList values{kIn, kVoucher, kIn, kOut, kVoucher, endDate};
    appendClasses(classNames, sql, values);
    sql += QStringLiteral(
        " ORDER BY m.prod_code, IFNULL(m.pmove_date_in, ''), CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END,"
        " m.pmove_code");
    values.append(kIn);
    values.append(kVoucher);
    return {sql, values};
}

void forEachMove(const QStringList& classNames, const QString& endDate,
                 const std::function<void(const FeeMove& move, QByteArrayView className)>& each)
{
    const BoundStatement statement = movesStatement(classNames, endDate);
    DBQueryRows(statement.sql, statement.values, [&each](const QueryRow& row) { each(rowMove(row), row.fieldUtf8(16)); });
}

FeeMoveList readPacked(const QStringList& classNames, const QString& endDate)
{
    using namespace MovementKind;
    // The ledger in its stored order without sorting: the caller orders the packed moves itself, which
    // costs far less than the engine's sort of whole rows.
    QString sql =
        kPackedColumns
        + QStringLiteral(
            " FROM product_move AS m NOT INDEXED INNER JOIN product AS p ON p.prod_code = m.prod_code WHERE p.prod_code > 1 AND ")
        + kFeeMoves + QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
    QVariantList values{kIn, kVoucher, kIn, kOut, kVoucher, endDate};
    appendClasses(classNames, sql, values);
    FeeMoveList packed;
    // Room for the whole ledger from the start: growing the list step by step would copy it and touch
    // twice its memory. The span of the keys bounds the number of moves and is read from the key's
    // tree at once (each of the two in a query of its own: together in one they would scan the ledger);
    // more than kReserveCap moves still grow the list as they come.
    DBQueryRows(
        QStringLiteral("SELECT (SELECT max(pmove_code) FROM product_move) - (SELECT min(pmove_code) FROM product_move) + 1"), {},
        [&](const QueryRow& row) {
            const qint64 span = row.fieldInteger(0);
            try {
                if (span > 0)
                    packed.reserve(size_t(std::min(span, kReserveCap)));
            } catch (const std::bad_alloc&) {
                // No room ahead (a system that commits no memory it was not given): the list grows instead.
            }
        });
    // In statements of a moment each, in the order of the keys (the table's own), each going on after the
    // last move the one before read.
    std::optional<qint64> last;
    DBSteppedRead().all(
        [&]() -> BoundStatement {
            if (!last)
                return {sql + QStringLiteral(" ORDER BY m.pmove_code"), values};
            return {sql + QStringLiteral(" AND m.pmove_code > ? ORDER BY m.pmove_code"), values + QVariantList{*last}};
        },
        [](const QueryRow&) { return true; },
        [&](const QueryRow& row) {
            last = row.fieldInteger(0);
            packed.add(rowMove(row));
        });
    return packed;
}

struct PackedReader::Impl {
    DBReadConnection* connection = nullptr;
    FeeMoveList packed;
    QVariantList kinds{MovementKind::kIn, MovementKind::kVoucher, MovementKind::kIn, MovementKind::kOut, MovementKind::kVoucher};
    std::function<bool(qint64)> keep;
    std::function<bool(const FeeMove&)> take;
    std::function<void(const FeeMove&)> handOn;

    void read(const QString& where, QVariantList values, bool indexed = true)
    {
        // The goods are the caller's (never the built-in one); a bound "prod_code > 1" beside a range of
        // codes would make the engine seek from the first code on.
        const QString sql =
            kPackedColumns
            + (indexed ? QStringLiteral(" FROM product_move AS m") : QStringLiteral(" FROM product_move AS m NOT INDEXED"))
            + QStringLiteral(" WHERE ") + kFeeMoves + QStringLiteral(" AND ") + where;
        values = kinds + values;
        const auto each = [this](const QueryRow& row) {
            if (keep && !keep(row.fieldInteger(1)))
                return;
            const FeeMove move = rowMove(row);
            if (take && take(move))
                return;
            if (handOn)
                handOn(move);
            else
                packed.add(move);
        };
        // Read by the program's connection in a write transaction, or in a settling run's read transaction,
        // the statement sees one state however it is cut: read whole.
        if (DBReadRuns::current() == DBReadRuns::Run::Settling || (!connection && DBInWriteTransaction())) {
            DBQueryRowsOn(connection, sql, values, each);
            return;
        }
        // Else in statements of a moment each: through the goods index goods after goods, each statement
        // going on after the last goods it read whole; over the table in the order of its keys, after the
        // last move.
        const QString order = indexed ? QStringLiteral("m.prod_code") : QStringLiteral("m.pmove_code");
        const int orderColumn = indexed ? 1 : 0;
        std::optional<qint64> after;
        std::optional<qint64> last;
        DBSteppedRead(connection)
            .all(
                [&]() -> BoundStatement {
                    if (!after)
                        return {sql + QStringLiteral(" ORDER BY ") + order, values};
                    return {sql + QStringLiteral(" AND ") + order + QStringLiteral(" > ? ORDER BY ") + order,
                            values + QVariantList{*after}};
                },
                [&](const QueryRow& row) { return !indexed || row.fieldInteger(orderColumn) != last; },
                [&](const QueryRow& row) {
                    last = row.fieldInteger(orderColumn);
                    each(row);
                },
                [&](DBSteppedRead::Ended ended) {
                    if (ended == DBSteppedRead::Ended::Stopped)
                        after = last;
                });
    }
};

PackedReader::PackedReader(DBReadConnection* connection) : m(std::make_unique<Impl>())
{
    m->connection = connection;
}

PackedReader::~PackedReader() = default;

void PackedReader::ofGoods(qint64 prodCode, const QString& before)
{
    m->read(QStringLiteral("m.prod_code = ? AND IFNULL(m.pmove_date_in, '') < ?"), {prodCode, before});
}

void PackedReader::ofGoodsBefore(qint64 firstCode, qint64 lastCode, const QString& before)
{
    m->read(QStringLiteral("m.prod_code >= ? AND m.prod_code <= ? AND IFNULL(m.pmove_date_in, '') < ?"),
            {firstCode, lastCode, before});
}

void PackedReader::ofGoodsDated(qint64 firstCode, qint64 lastCode, const QString& from, const QString& to)
{
    // The goods index (its entries hold the date): dates compared as bytes, never through the date index.
    m->read(QStringLiteral("m.prod_code >= ? AND m.prod_code <= ? AND IFNULL(m.pmove_date_in, '') >= ?"
                           " AND IFNULL(m.pmove_date_in, '') <= ?"),
            {firstCode, lastCode, from, to});
}

void PackedReader::ofKeys(qint64 firstKey, qint64 lastKey, qint64 firstCode, qint64 lastCode, const QString& to)
{
    // Without an index the key's range is one walk over the table's own tree.
    m->read(QStringLiteral("m.pmove_code >= ? AND m.pmove_code <= ? AND m.prod_code >= ? AND m.prod_code <= ?"
                           " AND IFNULL(m.pmove_date_in, '') <= ?"),
            {firstKey, lastKey, firstCode, lastCode, to}, false);
}

void PackedReader::onlyGoods(std::function<bool(qint64 prodCode)> keep)
{
    m->keep = std::move(keep);
}

void PackedReader::takeFirst(std::function<bool(const FeeMove& move)> take)
{
    m->take = std::move(take);
}

void PackedReader::handOn(std::function<void(const FeeMove& move)> each)
{
    m->handOn = std::move(each);
}

FeeMoveList& PackedReader::moves()
{
    return m->packed;
}

qint64 openingMovesBefore(DBReadConnection* connection, qint64 prodCode, const QString& before)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM product_move WHERE prod_code = ? AND ")
                        + BuiltInRows::CountedMovement(QStringLiteral("pmove_code"))
                        + QStringLiteral(" AND pmove_check IN (?, ?) AND IFNULL(pmove_date_in, '') < ?");
    const QVariantList values{prodCode, MovementKind::kIn, MovementKind::kVoucher, before};
    qint64 count = 0;
    const auto row = [&count](const QueryRow& r) { count = r.fieldInteger(0); };
    DBQueryRowsOn(connection, sql, values, row);
    return count;
}

qint64 movesDatedFrom(const QString& from)
{
    return DBGetValue(QStringLiteral("SELECT COUNT(*) FROM product_move WHERE pmove_date_in >= ?"), {from}).toLongLong();
}

std::pair<qint64, qint64> keyRange()
{
    std::pair<qint64, qint64> range{0, -1};
    // Each in a subquery of its own: both in one query would scan the ledger.
    DBQueryRows(QStringLiteral("SELECT (SELECT min(pmove_code) FROM product_move), (SELECT max(pmove_code) FROM product_move)"),
                {}, [&range](const QueryRow& row) {
                    if (!row.fieldIsNull(0))
                        range = {row.fieldInteger(0), row.fieldInteger(1)};
                });
    return range;
}

std::vector<std::unique_ptr<DBReadConnection>> readConnections(int count)
{
    try {
        return DBReadConnection::take(count);
    } catch (const AppError&) {
        return {};
    }
}

}  // namespace FeeMoveRepo
