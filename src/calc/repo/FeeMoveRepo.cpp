#include "calc/repo/FeeMoveRepo.h"

#include <algorithm>
#include <numeric>
#include <new>

#include "core/TextPool.h"
#include "db/BuiltInRows.h"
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

/// The columns of a packed read, in the order packedMove reads them; the kinds' order (stock-in,
/// voucher item, stock-out) is bound as the first two values.
const QString kPackedColumns = QStringLiteral(
    "SELECT m.pmove_code, m.prod_code, CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END, m.pmove_out_site,"
    " m.pmove_out_client, m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count,"
    " m.pmove_in_quality, IFNULL(m.pmove_price_md, ''), m.pmove_price_month, m.pmove_price_day,"
    " IFNULL(m.pmove_date_in, ''), IFNULL(m.pmove_date_end, '')");

/// A row of a packed read as the span builder reads it, its texts valid while the row is.
FeeMoveFields rowFields(const QueryRow& row)
{
    FeeMoveFields f;
    f.pmove_code = row.fieldInteger(0);
    f.kind = quint8(row.fieldInteger(2));
    f.out_site = row.fieldInteger(3);
    f.out_client = row.fieldInteger(4);
    f.in_site = row.fieldInteger(5);
    f.in_client = row.fieldInteger(6);
    f.out = row.fieldReal(7) + row.fieldReal(8);
    f.in = row.fieldReal(9) + row.fieldReal(10);
    f.priceMd = row.fieldUtf8(11);
    f.month = row.fieldReal(12);
    f.day = row.fieldReal(13);
    f.dateIn = row.fieldUtf8(14);
    f.dateEnd = row.fieldUtf8(15);
    return f;
}

PackedFeeMoves::Move packedMove(const FeeMoveFields& f, qint64 prodCode, TextPool& pool)
{
    PackedFeeMoves::Move m;
    m.pmove_code = f.pmove_code;
    m.prod_code = prodCode;
    m.kind = f.kind;
    m.out_site = f.out_site;
    m.out_client = f.out_client;
    m.in_site = f.in_site;
    m.in_client = f.in_client;
    m.out = f.out;
    m.in = f.in;
    m.priceMd = pool.id(f.priceMd);
    m.pmove_price_month = f.month;
    m.pmove_price_day = f.day;
    m.dateIn = pool.id(f.dateIn);
    m.dateEnd = pool.id(f.dateEnd);
    return m;
}

PackedFeeMoves::Move packedMove(const QueryRow& row, TextPool& pool)
{
    return packedMove(rowFields(row), row.fieldInteger(1), pool);
}

/// The most moves room is made for ahead of the read (about 400 MB).
constexpr qint64 kReserveCap = 4'000'000;

}  // namespace

void PackedFeeMoves::sortForSpans()
{
    const size_t count = texts.size();
    std::vector<quint32> byBytes(count);
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [this](quint32 a, quint32 b) { return utf8[a] < utf8[b]; });
    std::vector<quint32> rank(count);
    for (size_t i = 0; i < count; ++i)
        rank[byBytes[i]] = quint32(i);
    SortMovesForSpans(moves, rank, [](const Move& m) { return m.prod_code; });
}

const QString& PackedFeeMoves::kindText(quint8 kind)
{
    using namespace MovementKind;
    static const QString kinds[] = {kIn, kVoucher, kOut};
    return kinds[std::min<quint32>(kind, 2)];
}

void PackedFeeMoves::fill(const Move& m, FeeMove& into) const
{
    into.pmove_code = m.pmove_code;
    into.prod_code = m.prod_code;
    into.pmove_check = kindText(m.kind);
    into.out_site = m.out_site;
    into.out_client = m.out_client;
    into.in_site = m.in_site;
    into.in_client = m.in_client;
    // The counts of a side are packed as their sum.
    into.outCount = m.out;
    into.outQuality = 0;
    into.inCount = m.in;
    into.inQuality = 0;
    into.pmove_price_md = texts[m.priceMd];
    into.pmove_price_month = m.pmove_price_month;
    into.pmove_price_day = m.pmove_price_day;
    into.pmove_date_in = texts[m.dateIn];
    into.pmove_date_end = texts[m.dateEnd];
}

namespace FeeMoveRepo {

BoundStatement movesStatement(const QStringList& classNames, const QString& endDate)
{
    using namespace MovementKind;
    QString sql =
        QStringLiteral(
            "SELECT m.pmove_code, m.prod_code, IFNULL(p.prod_classname, ''), m.pmove_check, m.pmove_out_site, m.pmove_out_client,"
            " m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count, m.pmove_in_quality,"
            " IFNULL(m.pmove_price_md, ''), m.pmove_price_month, m.pmove_price_day, IFNULL(m.pmove_date_in, '') AS date_in,"
            " IFNULL(m.pmove_date_end, '')"
            // One pass over the ledger in its stored order, sorted once: walking the goods index instead would
            // visit the same rows (every goods, all dates up to the end) one random seek at a time.
            " FROM product_move AS m NOT INDEXED INNER JOIN product AS p ON p.prod_code = m.prod_code"
            " WHERE p.prod_code > 1 AND ")
        + kFeeMoves + QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
    QVariantList values{kIn, kOut, kVoucher, endDate};
    appendClasses(classNames, sql, values);
    sql +=
        QStringLiteral(" ORDER BY m.prod_code, date_in, CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END, m.pmove_code");
    values.append(kIn);
    values.append(kVoucher);
    return {sql, values};
}

void forEachMove(const QStringList& classNames, const QString& endDate, const std::function<void(const FeeMove&)>& each)
{
    const BoundStatement statement = movesStatement(classNames, endDate);
    DBQueryRows(statement.sql, statement.values, [&each](const QueryRow& row) {
        FeeMove m;
        m.pmove_code = row.fieldInteger(0);
        m.prod_code = row.fieldInteger(1);
        m.prod_classname = row.fieldText(2);
        m.pmove_check = row.fieldText(3);
        m.out_site = row.fieldInteger(4);
        m.out_client = row.fieldInteger(5);
        m.in_site = row.fieldInteger(6);
        m.in_client = row.fieldInteger(7);
        m.outCount = row.fieldReal(8);
        m.outQuality = row.fieldReal(9);
        m.inCount = row.fieldReal(10);
        m.inQuality = row.fieldReal(11);
        m.pmove_price_md = row.fieldText(12);
        m.pmove_price_month = row.fieldReal(13);
        m.pmove_price_day = row.fieldReal(14);
        m.pmove_date_in = row.fieldText(15);
        m.pmove_date_end = row.fieldText(16);
        each(m);
    });
}

PackedFeeMoves readPacked(const QStringList& classNames, const QString& endDate)
{
    using namespace MovementKind;
    // The ledger in its stored order without sorting: the caller orders the packed moves itself, which
    // costs far less than the engine's sort of whole rows.
    QString sql =
        kPackedColumns
        + QStringLiteral(
            ", p.prod_classname"
            " FROM product_move AS m NOT INDEXED INNER JOIN product AS p ON p.prod_code = m.prod_code WHERE p.prod_code > 1 AND ")
        + kFeeMoves + QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
    QVariantList values{kIn, kVoucher, kIn, kOut, kVoucher, endDate};
    appendClasses(classNames, sql, values);
    PackedFeeMoves packed;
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
                    packed.moves.reserve(size_t(std::min(span, kReserveCap)));
            } catch (const std::bad_alloc&) {
                // No room ahead (a system that commits no memory it was not given): the list grows instead.
            }
        });
    TextPool pool(packed.texts, packed.utf8);
    DBQueryRows(sql, values, [&](const QueryRow& row) {
        PackedFeeMoves::Move m = packedMove(row, pool);
        m.classNull = row.fieldIsNull(16);
        m.className = pool.id(row.fieldUtf8(16));
        packed.moves.push_back(m);
    });
    return packed;
}

struct PackedReader::Impl {
    DBReadConnection* connection = nullptr;
    PackedFeeMoves packed;
    TextPool pool{packed.texts, packed.utf8};
    QVariantList kinds{MovementKind::kIn, MovementKind::kVoucher, MovementKind::kIn, MovementKind::kOut, MovementKind::kVoucher};
    std::function<bool(qint64)> keep;
    std::function<bool(qint64, const FeeMoveFields&)> take;
    std::function<void(const PackedFeeMoves::Move&)> handOn;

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
            const qint64 prodCode = row.fieldInteger(1);
            if (keep && !keep(prodCode))
                return;
            const FeeMoveFields fields = rowFields(row);
            if (take && take(prodCode, fields))
                return;
            if (handOn)
                handOn(packedMove(fields, prodCode, pool));
            else
                packed.moves.push_back(packedMove(fields, prodCode, pool));
        };
        DBQueryRowsOn(connection, sql, values, each);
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

void PackedReader::takeFirst(std::function<bool(qint64 prodCode, const FeeMoveFields& move)> take)
{
    m->take = std::move(take);
}

void PackedReader::handOn(std::function<void(const PackedFeeMoves::Move&)> each)
{
    m->handOn = std::move(each);
}

PackedFeeMoves& PackedReader::moves()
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
