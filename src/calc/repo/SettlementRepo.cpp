/*
 * Reads the movements into and out of one location and turns them into delivery and departure
 * records for the settlement. The usual path fetches the single moves by SQL, keeps them with
 * their goods in a SettlementGroups, and groups and sums them in memory. When a value has a type
 * that this grouping cannot order as the engine does, the same request goes to a grouped SQL
 * statement instead. Both paths must return the same records in the same order, so a filter,
 * grouping column or sort order changed in the SQL has to be changed in SettlementGroups too.
 * Moves can also be read by date range and the goods register as a whole, into the same
 * structures.
 */
#include "calc/repo/SettlementRepo.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "core/TextPool.h"
#include "db/BuiltInRows.h"
#include "db/DBReadRun.h"
#include "db/SteppedRead.h"
#include "db/KeptRows.h"
#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

/// The condition every read of the moves begins with: every movement but the built-in row.
const QString kCountedMoves = BuiltInRows::CountedMovement(QStringLiteral("m.pmove_code")) + QStringLiteral(" AND ");

/// The goods conditions both reads share: the print mark and the class names, bound as values.
void appendGoodsFilters(const SettlementParams& params, QString& sql, QVariantList& values)
{
    // The conditions go in together with their values, so a caller must append this part after its
    // own placeholders; the values are bound by position.
    if (params.printedOnly) {
        sql += QStringLiteral(" AND p.prod_check_print = ? COLLATE BINARY");
        values.append(QStringLiteral("표시"));
    }
    if (!params.classNames.isEmpty()) {
        // An empty class list means no class filter, so the condition is left out altogether; an
        // IN with an empty list would match no goods. The binary collation makes the comparison
        // byte by byte, which is how hasClass compares in memory.
        sql += QStringLiteral(" AND p.prod_classname COLLATE BINARY IN (") + DBPlaceholders(params.classNames.size())
               + QLatin1Char(')');
        for (const QString& name : params.classNames)
            values.append(name);
    }
}

/// The window and goods conditions of a read of the moves into the location, as the grouped read has them.
QString arrivalsWhere(const SettlementParams& params, QVariantList& values)
{
    using namespace MovementKind;
    // The first five values belong to these five placeholders, and the window and goods values
    // follow in the order their conditions are appended. The p.prod_code > 1 condition drops the
    // register's built-in row.
    QString sql = QStringLiteral("m.pmove_in_site = ? AND m.pmove_in_client = ? AND m.pmove_check IN (?, ?, ?) AND ")
                  + kCountedMoves + QStringLiteral("p.prod_code > 1");
    values = {params.location.site(), params.location.client(), kIn, kPurchase, kVoucher};
    switch (params.window) {
    case SettlementParams::DeliveryWindow::Month:
        // An undated move fails this test, because substr of a null is null and equals nothing.
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 7) = ?");
        values.append(params.month.monthKey());
        break;
    case SettlementParams::DeliveryWindow::YearToMonth:
        // The upper bound is a text that no real day reaches: for March 2024 it is "2024-03-32",
        // so "2024-03-31" is below it and "2024-04-01" is not. The month's length therefore
        // doesn't matter.
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 4) = ? AND m.pmove_date_in < ?");
        values.append(params.month.yearKey());
        values.append(params.month.monthKey() + QStringLiteral("-32"));
        break;
    case SettlementParams::DeliveryWindow::UpToMonthEnd:
        // Here a null date counts as "", which sorts before any day, so undated deliveries are
        // taken in this window but not in the other two.
        sql += QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
        values.append(params.month.lastDay);
        break;
    }
    appendGoodsFilters(params, sql, values);
    return sql;
}

/// The same for the moves out of the location, sales included.
QString departuresWhere(const SettlementParams& params, QVariantList& values)
{
    using namespace MovementKind;
    // The date bound stands inside this text, so lastDay is bound right after the three kinds. A
    // null date counts as "" and passes this upper bound.
    QString sql = QStringLiteral("m.pmove_out_site = ? AND m.pmove_out_client = ? AND m.pmove_check IN (?, ?, ?)"
                                 " AND IFNULL(m.pmove_date_in, '') <= ? AND ")
                  + kCountedMoves + QStringLiteral("p.prod_code > 1");
    values = {params.location.site(), params.location.client(), kOut, kSale, kVoucher, params.month.lastDay};
    // Every delivery of a month or of a year to it is dated from that month or year on (its date begins
    // with the month's or the year's key), and a batch closes only on a move out dated on or after its
    // start, so earlier moves out change nothing. An undated move out closes a batch at its start when
    // the settlement is set so; then it is read whatever the window.
    if (const QString from = SettlementWindowKey(params); !from.isEmpty()) {
        // Only a settlement that closes batches at their start needs the undated moves; otherwise
        // the second form drops them, since "" is below any month or year key.
        if (params.emptyReturnDate == SettlementParams::EmptyReturnDate::BatchStart)
            sql += QStringLiteral(" AND (IFNULL(m.pmove_date_in, '') = '' OR m.pmove_date_in >= ?)");
        else
            sql += QStringLiteral(" AND IFNULL(m.pmove_date_in, '') >= ?");
        values.append(from);
    }
    appendGoodsFilters(params, sql, values);
    return sql;
}

}  // namespace

// The key works as an inclusive lower bound because a prefix sorts before the longer texts that
// begin with it: "2024-03" is less than "2024-03-01" but greater than "2024-02-29".
QString SettlementWindowKey(const SettlementParams& params)
{
    switch (params.window) {
    case SettlementParams::DeliveryWindow::Month: return params.month.monthKey();
    case SettlementParams::DeliveryWindow::YearToMonth: return params.month.yearKey();
    case SettlementParams::DeliveryWindow::UpToMonthEnd: return QString();
    }
    return QString();
}

// Groups the deliveries in the engine. The source place is part of the grouping though it is not
// selected, so two deliveries alike but for their source stay two rows. TOTAL gives 0.0 where all
// the counts of a group are null, while SUM would give null. The column order is what
// groupedDeliveries reads by index.
BoundStatement SettlementRepo::deliveriesStatement(const SettlementParams& params)
{
    QVariantList values;
    const QString where = arrivalsWhere(params, values);
    return {QStringLiteral("SELECT p.prod_code, IFNULL(p.prod_check_one, ''), IFNULL(p.prod_prodcode, ''),"
                           " IFNULL(p.prod_classname, ''), IFNULL(p.prod_name, ''), IFNULL(p.prod_stand, ''),"
                           " IFNULL(p.prod_car_number, ''), m.pmove_check, TOTAL(m.pmove_in_count), TOTAL(m.pmove_in_quality),"
                           " TOTAL(m.pmove_out_count), TOTAL(m.pmove_out_quality), IFNULL(m.pmove_price_day, 0) AS price_day,"
                           " IFNULL(m.pmove_price_month, 0) AS price_month, IFNULL(m.pmove_price_md, '') AS price_md,"
                           " IFNULL(m.pmove_date_in, '') AS date_in, IFNULL(m.pmove_date_end, '') AS date_end"
                           " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code WHERE ")
                + where
                + QStringLiteral(" GROUP BY m.prod_code, m.pmove_check, m.pmove_out_site, m.pmove_out_client, price_day,"
                                 " price_month, price_md, date_in, date_end ORDER BY m.prod_code, date_in"),
            values};
}

// The sale kind is bound twice, first for the CASE in the select list and later among the
// conditions; as the select list comes first in the text, its value is put in front of the others.
// The fee columns are selected only to name them for grouping and sorting.
BoundStatement SettlementRepo::departuresStatement(const SettlementParams& params)
{
    using namespace MovementKind;
    QVariantList values;
    const QString where = departuresWhere(params, values);
    return {QStringLiteral("SELECT m.prod_code, CASE WHEN m.pmove_check = ? THEN 0"
                           " ELSE TOTAL(m.pmove_out_count) + TOTAL(m.pmove_out_quality) END,"
                           " IFNULL(m.pmove_date_in, '') AS date_in, IFNULL(m.pmove_price_day, 0) AS price_day,"
                           " IFNULL(m.pmove_price_month, 0) AS price_month, IFNULL(m.pmove_price_md, '') AS price_md,"
                           " IFNULL(m.pmove_date_end, '') AS date_end"
                           " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code WHERE ")
                + where
                + QStringLiteral(" GROUP BY m.prod_code, m.pmove_check, price_day, price_month, price_md, date_in, date_end"
                                 " ORDER BY m.prod_code, date_in, m.pmove_check, price_day, price_month, price_md, date_end"),
            QVariantList{kSale} + values};
}

// Runs the grouped statement as it stands, for moves that are not plain. The indexes 0 to 16
// follow the select list of deliveriesStatement, so a column added there shifts the ones after it
// here.
std::vector<DeliveryRecord> SettlementRepo::groupedDeliveries(const SettlementParams& params)
{
    const BoundStatement statement = deliveriesStatement(params);
    std::vector<DeliveryRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        DeliveryRecord r;
        r.prod_code = row.fieldInteger(0);
        r.takeGoods({row.fieldText(1), row.fieldText(2), row.fieldText(3), row.fieldText(4), row.fieldText(5), row.fieldText(6)});
        r.pmove_check = row.fieldText(7);
        r.inCount = row.fieldReal(8);
        r.inQuality = row.fieldReal(9);
        r.outCount = row.fieldReal(10);
        r.outQuality = row.fieldReal(11);
        r.pmove_price_day = row.fieldReal(12);
        r.pmove_price_month = row.fieldReal(13);
        r.pmove_price_md = row.fieldText(14);
        r.pmove_date_in = row.fieldText(15);
        r.pmove_date_end = row.fieldText(16);
        records.push_back(std::move(r));
    });
    return records;
}

// Takes only the goods key, the quantity and the date, the first three columns; the sale's zero
// quantity already comes from the statement.
std::vector<DepartureRecord> SettlementRepo::groupedDepartures(const SettlementParams& params)
{
    const BoundStatement statement = departuresStatement(params);
    std::vector<DepartureRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        records.push_back({row.fieldInteger(0), row.fieldReal(1), row.fieldText(2)});
    });
    return records;
}

namespace {

/// The columns of a move as readMove takes them; the kinds ("입고", "매입", "전표", "매출", the rest
/// "출고") are bound as the first four values. Then the goods' columns when the read joins them.
const QString kMoveColumns = QStringLiteral(
    "SELECT m.pmove_code, m.prod_code, CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 WHEN ? THEN 2 WHEN ? THEN 4 ELSE 3 END,"
    " m.pmove_out_site, m.pmove_out_client, m.pmove_in_site, m.pmove_in_client, m.pmove_in_count, m.pmove_in_quality,"
    " m.pmove_out_count, m.pmove_out_quality, IFNULL(m.pmove_price_day, 0), IFNULL(m.pmove_price_month, 0),"
    " IFNULL(m.pmove_price_md, ''), IFNULL(m.pmove_date_in, ''), IFNULL(m.pmove_date_end, ''), m.pmove_date_in IS NULL");
// The move columns take the indexes 0 to 16, so the goods columns begin at 17. A column added to
// kMoveColumns moves this number, and also the indexes in readMove.
constexpr int kGoodsColumn = 17;
// The order must be that of SettlementGoodsList::Text, as add finds a text by its offset from the
// first one. The columns are not wrapped in IFNULL, so that add can still tell a null class from
// an empty one.
const QString kGoodsColumns = QStringLiteral(
    ", p.prod_check_one, p.prod_prodcode, p.prod_classname, p.prod_name, p.prod_stand, p.prod_car_number, p.prod_check_print");

// The values answer the WHEN branches of kMoveColumns in turn, giving 0, 1, 2 and 4; stock-out
// needs none, as it is the ELSE branch with 3. These numbers are the positions in
// SettlementMove::Kind.
QVariantList kindValues()
{
    using namespace MovementKind;
    return {kIn, kPurchase, kVoucher, kSale};
}

/// Reads a move's columns; a number or place held as a text or a blob makes the moves not plain.
SettlementMove readMove(const QueryRow& row, TextPool& texts, SettlementMoves& moves)
{
    // Anything but an integer clears the flag here, a null or a real number included, so one move
    // with a null place is enough to send the whole request to the grouped statement.
    const auto whole = [&](int index) {
        if (row.fieldKind(index) != QueryRow::Kind::Integer)
            moves.plain = false;
        return row.fieldInteger(index);
    };
    // A null is let through, unlike in a place column, and so are integers and reals.
    const auto number = [&](int index) {
        const QueryRow::Kind kind = row.fieldKind(index);
        if (kind == QueryRow::Kind::Text || kind == QueryRow::Kind::Blob)
            moves.plain = false;
        return EngineNumber::of(row, index);
    };
    // Equal texts share one position in the pool, so moves can be compared by number rather than
    // by text.
    const auto text = [&](int index) {
        if (row.fieldKind(index) == QueryRow::Kind::Blob)
            moves.plain = false;
        return texts.id(row.fieldUtf8(index));
    };
    SettlementMove m;
    m.pmove_code = row.fieldInteger(0);
    m.prod_code = whole(1);
    // The cast relies on the CASE in kMoveColumns giving the enumerators' own numbers; reordering
    // Kind would silently change the kinds.
    m.kind = SettlementMove::Kind(row.fieldInteger(2));
    m.outSite = whole(3);
    m.outClient = whole(4);
    m.inSite = whole(5);
    m.inClient = whole(6);
    m.inCount = number(7);
    m.inQuality = number(8);
    m.outCount = number(9);
    m.outQuality = number(10);
    // These two calls are made only for their type check; the prices themselves are read as plain
    // doubles below, since they are grouped and reported but not summed.
    number(11);
    number(12);
    m.priceDay = row.fieldReal(11);
    m.priceMonth = row.fieldReal(12);
    m.priceMd = text(13);
    m.dateIn = text(14);
    m.dateEnd = text(15);
    m.dateNull = row.fieldInteger(16) != 0;
    return m;
}

/// Reads a location's moves (with their goods) into groups; the positions of the moves read.
std::vector<quint32> readLocation(SettlementGroups& into, const QString& where, const QVariantList& values)
{
    // The pool enters the texts directly in the two lists of the moves, so the positions kept in a
    // move stay usable after the pool is gone.
    TextPool texts(into.moves.texts, into.moves.utf8);
    std::vector<quint32> read;
    DBQueryRows(kMoveColumns + kGoodsColumns
                    + QStringLiteral(" FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code WHERE ")
                    + where,
                kindValues() + values, [&](const QueryRow& row) {
                    // The position is taken before the move is appended, so the size of the list
                    // is the index the move is about to get.
                    read.push_back(quint32(into.moves.moves.size()));
                    into.moves.moves.push_back(readMove(row, texts, into.moves));
                    into.goods.add(into.moves.moves.back().prod_code, row, kGoodsColumn);
                });
    // Ranking has to wait for the last row, since a text read later may sort between two earlier
    // ones.
    into.rankTexts();
    return read;
}

using Kind = SettlementMove::Kind;

const QString& kindText(Kind kind)
{
    using namespace MovementKind;
    switch (kind) {
    case Kind::In: return kIn;
    case Kind::Purchase: return kPurchase;
    case Kind::Voucher: return kVoucher;
    case Kind::Out: return kOut;
    case Kind::Sale: return kSale;
    }
    return kOut;
}

/// The kinds in the order the engine sorts their texts (byte by byte; the kinds have no letters).
int kindRank(Kind kind)
{
    // The list is built once and must keep the enumerators' order, because the kind's number is
    // used as its index.
    static const std::vector<QByteArray> order = [] {
        std::vector<QByteArray> texts;
        for (Kind k : {Kind::In, Kind::Purchase, Kind::Voucher, Kind::Out, Kind::Sale})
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

// The names are converted once for a whole grouping, so that hasClass can compare bytes without
// making a text for each goods.
QList<QByteArray> classBytes(const SettlementParams& params)
{
    QList<QByteArray> classes;
    for (const QString& name : params.classNames)
        classes.append(name.toUtf8());
    return classes;
}

}  // namespace

// Reads the single moves with the conditions of the grouped statement, then groups them in memory.
// If one value was not plain, the moves read are dropped and the engine reads and groups them
// again.
std::vector<DeliveryRecord> SettlementRepo::deliveries(const SettlementParams& params)
{
    SettlementGroups groups;
    QVariantList values;
    const QString where = arrivalsWhere(params, values);
    std::vector<quint32> read = readLocation(groups, where, values);
    if (!groups.moves.plain)
        return groupedDeliveries(params);
    return groups.deliveries(params, std::move(read));
}

// Works as deliveries does, with the conditions and the grouping of the moves out.
std::vector<DepartureRecord> SettlementRepo::departures(const SettlementParams& params)
{
    SettlementGroups groups;
    QVariantList values;
    const QString where = departuresWhere(params, values);
    std::vector<quint32> read = readLocation(groups, where, values);
    if (!groups.moves.plain)
        return groupedDepartures(params);
    return groups.departures(params, std::move(read));
}

// Adds to what the list already holds and doesn't rank the texts, so a caller that groups the
// moves must call rankTexts afterwards. An undated move is not read, as a null fails both date
// bounds.
void SettlementRepo::readDatedMoves(SettlementMoves& into, const QString& from, const QString& before, const DatedMovesRead& how)
{
    using namespace MovementKind;
    TextPool texts(into.texts, into.utf8);
    // The date index compares without regard to case, which for bounds of digits and dashes orders every
    // text as its bytes do. A read of one goods seeks the goods' own index instead (the date index would
    // walk every move of the window).
    const QString dated = how.onlyGoods
                              ? QStringLiteral("m.prod_code = ? AND +m.pmove_date_in >= ? AND +m.pmove_date_in < ? AND ")
                              : QStringLiteral("m.pmove_date_in >= ? AND m.pmove_date_in < ? AND ");
    // In the form for one goods, the unary plus before the date column keeps SQLite from using an
    // index on that column. The conditions leave out the built-in goods by m.prod_code itself, as
    // the register is not joined here.
    const QString sql = kMoveColumns + QStringLiteral(" FROM product_move AS m WHERE ") + dated + kCountedMoves
                        + QStringLiteral("m.prod_code > 1 AND m.pmove_check IN (?, ?, ?, ?, ?)");
    // The values follow the text of the statement: four kinds for the CASE, the goods if there is
    // one, the two date bounds, then the five kinds. The lower bound is a parameter because a
    // later step starts from a later date.
    const auto valuesFrom = [&](const QVariant& lowest) {
        QVariantList values = kindValues();
        if (how.onlyGoods)
            values.append(*how.onlyGoods);
        return values + QVariantList{lowest, before, kIn, kPurchase, kVoucher, kOut, kSale};
    };
    const auto add = [&](const QueryRow& row) { into.moves.push_back(readMove(row, texts, into)); };
    // A read of one goods runs as a single statement even when steps were asked for.
    if (!how.stepped || how.onlyGoods) {
        DBQueryRows(sql, valuesFrom(from), add);
        return;
    }
    // Each statement walks the date index in its order (the date, then the key), stops once it has read for
    // its time, and the next seeks the move after the last one read.
    constexpr int kDate = 14;
    // Holds the date and key of the last move read, and stays empty until there is one; the next
    // statement is made from it.
    std::optional<std::pair<QByteArray, qint64>> last;
    DBSteppedRead().all(
        [&]() -> BoundStatement {
            if (!last)
                return {sql + QStringLiteral(" ORDER BY m.pmove_date_in, m.pmove_code"), valuesFrom(from)};
            // The raised lower bound brings the read to the last date, and the pair comparison
            // then skips the moves of that date already read. After move 120 of "2024-03-05" the
            // next statement begins with a move of that day whose key is above 120, or else with a
            // later date. Without the key, moves sharing a date would be read twice or lost.
            const QString date = QString::fromUtf8(last->first);
            return {sql + QStringLiteral(" AND (m.pmove_date_in, m.pmove_code) > (?, ?) ORDER BY m.pmove_date_in, m.pmove_code"),
                    valuesFrom(date) + QVariantList{date, last->second}};
        },
        [](const QueryRow&) { return true; },
        [&](const QueryRow& row) {
            add(row);
            const QByteArrayView date = row.fieldUtf8(kDate);
            if (!last)
                last.emplace();
            // The bytes are copied only when the date changes, since moves come in date order and
            // often share a date. The copy is needed because the view doesn't own the bytes of the
            // row.
            if (last->first != date)
                last->first = date.toByteArray();
            last->second = row.fieldInteger(0);
        });
}

// The code is column 0 and the goods texts begin at 1, in the same order as in kGoodsColumns, so
// add serves both reads.
void SettlementRepo::readRegisterGoods(SettlementGoodsList& into)
{
    DBQueryRowsKept(QStringLiteral("SELECT prod_code, prod_check_one, prod_prodcode, prod_classname, prod_name, prod_stand,"
                                   " prod_car_number, prod_check_print FROM product WHERE prod_code > 1"),
                    {}, [&into](const QueryRow& row) { into.add(row.fieldInteger(0), row, 1); });
}

void SettlementGoodsList::add(qint64 code, const QueryRow& row, int first)
{
    // In a joined read the same goods comes with each of its moves; only the first row is kept.
    if (m_index.contains(code))
        return;
    m_index.insert(code, qsizetype(m_codes.size()));
    m_codes.push_back(code);
    // The ends are offsets in the whole block, not lengths. If the block is empty and the texts
    // are "A", "12" and "", their ends are 1, 3 and 3, and the next text begins at 3; an empty
    // text just repeats the end before it.
    std::array<quint32, kTexts> ends{};
    for (int t = 0; t < kTexts; ++t) {
        m_bytes.append(row.fieldUtf8(first + t));
        ends[size_t(t)] = quint32(m_bytes.size());
    }
    m_ends.push_back(ends);
    // Kept apart because the block stores only bytes, where a null class would look like an empty
    // one.
    m_classNull.push_back(row.fieldIsNull(first + ClassName));
}

// The first text of a goods begins where the last text of the goods before it ends, and the very
// first one at 0. The view points into m_bytes, so it must not be held across an add, which may
// move the block.
QByteArrayView SettlementGoodsList::text(qsizetype index, Text t) const
{
    const quint32 end = m_ends[size_t(index)][size_t(t)];
    const quint32 begin = t > 0 ? m_ends[size_t(index)][size_t(t - 1)] : index > 0 ? m_ends[size_t(index - 1)].back() : 0;
    return QByteArrayView(m_bytes).sliced(begin, end - begin);
}

// A goods with a null class matches no list, not even one naming an empty class, just as a null is
// never IN a list in SQL.
bool SettlementGoodsList::hasClass(qsizetype index, const QList<QByteArray>& classes) const
{
    if (m_classNull[size_t(index)])
        return false;
    const QByteArrayView mine = text(index, ClassName);
    return std::any_of(classes.begin(), classes.end(), [&mine](const QByteArray& c) { return mine == c; });
}

bool SettlementGoodsList::printed(qsizetype index) const
{
    return text(index, CheckPrint) == QByteArrayView("표시");
}

// The order is that of the SettlementGoods members; the print mark serves only as a filter and is
// not handed out.
SettlementGoods SettlementGoodsList::columns(qsizetype index) const
{
    return {QString::fromUtf8(text(index, CheckOne)),  QString::fromUtf8(text(index, ProdCode)),
            QString::fromUtf8(text(index, ClassName)), QString::fromUtf8(text(index, Name)),
            QString::fromUtf8(text(index, Stand)),     QString::fromUtf8(text(index, CarNumber))};
}

// Gives each text its place in byte order, so that the group keys can hold numbers instead of
// texts. For the texts "c", "a", "b" the sorted positions are 1, 2, 0 and the ranks become 2, 0,
// 1. The texts are distinct, so equal ranks mean equal texts. Moves or goods added later need
// another call before they are grouped.
void SettlementGroups::rankTexts()
{
    const size_t count = moves.utf8.size();
    std::vector<quint32> byBytes(count);
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [this](quint32 a, quint32 b) { return moves.utf8[a] < moves.utf8[b]; });
    m_rank.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        m_rank[byBytes[i]] = quint32(i);
    // One empty slot per goods, filled by columns when first asked for; columns made earlier are
    // dropped.
    m_columns.assign(size_t(goods.size()), std::nullopt);
}

// The in-memory counterpart of appendGoodsFilters. A code the list doesn't hold gives -1 as well,
// as the inner join would drop such a move.
qsizetype SettlementGroups::goodsTaken(qint64 code, const SettlementParams& params, const QList<QByteArray>& classes) const
{
    const qsizetype g = goods.find(code);
    if (g < 0 || (params.printedOnly && !goods.printed(g)) || (!classes.isEmpty() && !goods.hasClass(g, classes)))
        return -1;
    return g;
}

// Converts a goods' bytes to QString at its first use and keeps the result, as one goods may
// appear in many groups. The reference holds until rankTexts resets the slots.
const SettlementGoods& SettlementGroups::columns(qsizetype g)
{
    std::optional<SettlementGoods>& made = m_columns[size_t(g)];
    if (!made)
        made = goods.columns(g);
    return *made;
}

// The order matters because sums of floating-point numbers can depend on it, and because
// deliveries keeps the last move of a group and departures the first. Null and empty dates share
// the text "" and so fall in one group: there a null-dated move with key 9 comes before an
// empty-dated one with key 7. Moves with different dates never share a group, so their dates need
// no comparison.
void SettlementGroups::inEngineOrder(std::vector<quint32>& positions) const
{
    std::sort(positions.begin(), positions.end(), [this](quint32 a, quint32 b) {
        const SettlementMove& x = moves.moves[a];
        const SettlementMove& y = moves.moves[b];
        if (x.dateNull != y.dateNull)
            return x.dateNull;
        return x.pmove_code < y.pmove_code;
    });
}

// Repeats the conditions of arrivalsWhere in memory, so the positions may include moves that the
// params don't take. rankTexts must have been called, as the keys use the ranks.
std::vector<DeliveryRecord> SettlementGroups::deliveries(const SettlementParams& params, std::vector<quint32> arrivals)
{
    inEngineOrder(arrivals);
    const QByteArray monthKey = params.month.monthKey().toUtf8();
    const QByteArray yearKey = params.month.yearKey().toUtf8();
    const QByteArray yearBound = monthKey + QByteArrayLiteral("-32");
    const QByteArray lastDay = params.month.lastDay.toUtf8();
    const QList<QByteArray> classes = classBytes(params);

    // The engine's groups in the order it gives them: goods, date, then the other grouped columns.
    using Key = std::tuple<qint64, quint32, int, qint64, qint64, double, double, quint32, quint32>;
    struct Group {
        /// The group's last move, whose grouped columns the engine reports, and its goods.
        quint32 last;
        qsizetype goods;
        EngineTotal inCount, inQuality, outCount, outQuality;
    };
    // The map is sorted by its key, so walking it gives the records in goods and date order, with
    // ties settled by the remaining key parts; no sort is needed afterwards.
    std::map<Key, Group> groups;
    for (quint32 i : arrivals) {
        const SettlementMove& m = moves.moves[i];
        if (m.kind == Kind::Out || m.kind == Kind::Sale || m.inSite != params.location.site()
            || m.inClient != params.location.client())
            continue;
        const QByteArray& date = moves.utf8[m.dateIn];
        // The continue statements in this switch go on to the next move, while break leads to the
        // goods filter. The null tests stand for SQL's rule that a null date meets no comparison.
        switch (params.window) {
        case SettlementParams::DeliveryWindow::Month:
            if (m.dateNull || !date.startsWith(monthKey))
                continue;
            break;
        case SettlementParams::DeliveryWindow::YearToMonth:
            if (m.dateNull || !date.startsWith(yearKey) || !(date < yearBound))
                continue;
            break;
        case SettlementParams::DeliveryWindow::UpToMonthEnd:
            // A null date has the text "" here and passes, as the IFNULL in arrivalsWhere lets it.
            if (lastDay < date)
                continue;
            break;
        }
        const qsizetype g = goodsTaken(m.prod_code, params, classes);
        if (g < 0)
            continue;
        // The parts stand in sorting order: goods, date, kind, source place, prices, basis and fee
        // end. Places and prices compare as numbers, texts by their rank.
        const Key key{m.prod_code,       m_rank[m.dateIn],    kindRank(m.kind),  m.outSite,        m.outClient,
                      ::key(m.priceDay), ::key(m.priceMonth), m_rank[m.priceMd], m_rank[m.dateEnd]};
        // try_emplace leaves a group that already exists untouched, so the sums go on from where
        // they were; a new group starts with empty totals.
        Group& group = groups.try_emplace(key, Group{i, g, {}, {}, {}, {}}).first->second;
        group.last = i;
        group.inCount.add(m.inCount);
        group.inQuality.add(m.inQuality);
        group.outCount.add(m.outCount);
        group.outQuality.add(m.outQuality);
    }
    std::vector<DeliveryRecord> records;
    records.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        // The moves of a group agree in all the columns taken from this one; only the sign of a
        // zero price can differ, which is why it matters which move is reported.
        const SettlementMove& m = moves.moves[group.last];
        const SettlementGoods& g = columns(group.goods);
        DeliveryRecord r;
        r.prod_code = m.prod_code;
        r.takeGoods(g);
        r.pmove_check = kindText(m.kind);
        r.inCount = group.inCount.value();
        r.inQuality = group.inQuality.value();
        r.outCount = group.outCount.value();
        r.outQuality = group.outQuality.value();
        r.pmove_price_day = m.priceDay;
        r.pmove_price_month = m.priceMonth;
        r.pmove_price_md = moves.texts[m.priceMd];
        r.pmove_date_in = moves.texts[m.dateIn];
        r.pmove_date_end = moves.texts[m.dateEnd];
        records.push_back(std::move(r));
    }
    return records;
}

// Repeats the conditions of departuresWhere and groups more coarsely than deliveries does: the
// destination is not in the key, so moves out to different places join one group if the rest
// agrees.
std::vector<DepartureRecord> SettlementGroups::departures(const SettlementParams& params, std::vector<quint32> departures)
{
    inEngineOrder(departures);
    const QByteArray lastDay = params.month.lastDay.toUtf8();
    // For the window without a lower bound this is empty, and as no text is less than an empty
    // one, the test below then skips nothing for being too early.
    const QByteArray from = SettlementWindowKey(params).toUtf8();
    const bool undatedRead = params.emptyReturnDate == SettlementParams::EmptyReturnDate::BatchStart;
    const QList<QByteArray> classes = classBytes(params);
    // The engine's groups in the order it gives them: goods, date, kind, fees, basis and fee end; the
    // counts of a group added in the order the moves were read.
    using Key = std::tuple<qint64, quint32, int, double, double, quint32, quint32>;
    struct Group {
        quint32 first;
        EngineTotal count, quality;
    };
    std::map<Key, Group> groups;
    for (quint32 i : departures) {
        const SettlementMove& m = moves.moves[i];
        if ((m.kind != Kind::Out && m.kind != Kind::Voucher && m.kind != Kind::Sale) || m.outSite != params.location.site()
            || m.outClient != params.location.client())
            continue;
        const QByteArray& date = moves.utf8[m.dateIn];
        // With the window key "2024-03" and the last day "2024-03-31", a move of "2024-02-29" is
        // skipped and one of "2024-03-01" taken. An undated one is below the key as well and gets
        // through only when undatedRead is set.
        if (lastDay < date || (date < from && !(undatedRead && date.isEmpty())))
            continue;
        if (goodsTaken(m.prod_code, params, classes) < 0)
            continue;
        const Key key{m.prod_code,         m_rank[m.dateIn],  kindRank(m.kind), ::key(m.priceDay),
                      ::key(m.priceMonth), m_rank[m.priceMd], m_rank[m.dateEnd]};
        // The index goes in only when the group is made, so it stays that of the group's first
        // move.
        Group& group = groups.try_emplace(key, Group{i, {}, {}}).first->second;
        group.count.add(m.outCount);
        group.quality.add(m.outQuality);
    }
    std::vector<DepartureRecord> records;
    records.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        // Any move of the group would do here, since goods, kind and date are all part of the key.
        const SettlementMove& m = moves.moves[group.first];
        // A sale closes no batch; its record counts all the same.
        const double quantity = m.kind == Kind::Sale ? 0.0 : group.count.value() + group.quality.value();
        records.push_back({m.prod_code, quantity, moves.texts[m.dateIn]});
    }
    return records;
}
