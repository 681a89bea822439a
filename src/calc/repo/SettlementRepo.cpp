#include "calc/repo/SettlementRepo.h"

#include <algorithm>

#include "db/QueryRow.h"
#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

/// The goods conditions both reads share: the print mark and the class names, bound as values.
void appendGoodsFilters(const SettlementParams& params, QString& sql, QVariantList& values)
{
    if (params.printedOnly) {
        sql += QStringLiteral(" AND p.prod_check_print = ? COLLATE BINARY");
        values.append(QStringLiteral("표시"));
    }
    if (!params.classNames.isEmpty()) {
        sql += QStringLiteral(" AND p.prod_classname COLLATE BINARY IN (") + placeholders(params.classNames.size())
               + QLatin1Char(')');
        for (const QString& name : params.classNames)
            values.append(name);
    }
}

}  // namespace

QString SettlementWindowKey(const SettlementParams& params)
{
    switch (params.window) {
    case SettlementParams::DeliveryWindow::Month: return params.month.monthKey();
    case SettlementParams::DeliveryWindow::YearToMonth: return params.month.yearKey();
    case SettlementParams::DeliveryWindow::UpToMonthEnd: return QString();
    }
    return QString();
}

BoundStatement SettlementRepo::deliveriesStatement(const SettlementParams& params)
{
    using namespace MovementKind;
    QString sql = QStringLiteral(
        "SELECT p.prod_code, IFNULL(p.prod_check_one, ''), IFNULL(p.prod_prodcode, ''), IFNULL(p.prod_classname, ''),"
        " IFNULL(p.prod_name, ''), IFNULL(p.prod_stand, ''), IFNULL(p.prod_car_number, ''), m.pmove_check,"
        " TOTAL(m.pmove_in_count), TOTAL(m.pmove_in_quality), TOTAL(m.pmove_out_count), TOTAL(m.pmove_out_quality),"
        " IFNULL(m.pmove_price_day, 0) AS price_day, IFNULL(m.pmove_price_month, 0) AS price_month,"
        " IFNULL(m.pmove_price_md, '') AS price_md, IFNULL(m.pmove_date_in, '') AS date_in,"
        " IFNULL(m.pmove_date_end, '') AS date_end"
        " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_in_site = ? AND m.pmove_in_client = ? AND m.pmove_check IN (?, ?, ?)"
        " AND m.pmove_code > 1 AND p.prod_code > 1");
    QVariantList values{params.location.site(), params.location.client(), kIn, kPurchase, kVoucher};
    switch (params.window) {
    case SettlementParams::DeliveryWindow::Month:
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 7) = ?");
        values.append(params.month.monthKey());
        break;
    case SettlementParams::DeliveryWindow::YearToMonth:
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 4) = ? AND m.pmove_date_in < ?");
        values.append(params.month.yearKey());
        values.append(params.month.monthKey() + QStringLiteral("-32"));
        break;
    case SettlementParams::DeliveryWindow::UpToMonthEnd:
        sql += QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
        values.append(params.month.lastDay);
        break;
    }
    appendGoodsFilters(params, sql, values);
    sql += QStringLiteral(
        " GROUP BY m.prod_code, m.pmove_check, m.pmove_out_site, m.pmove_out_client, price_day, price_month, price_md,"
        " date_in, date_end ORDER BY m.prod_code, date_in");
    return {sql, values};
}

BoundStatement SettlementRepo::departuresStatement(const SettlementParams& params)
{
    using namespace MovementKind;
    QString sql = QStringLiteral(
        "SELECT m.prod_code, TOTAL(m.pmove_out_count) + TOTAL(m.pmove_out_quality), IFNULL(m.pmove_date_in, '') AS date_in"
        " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_out_site = ? AND m.pmove_out_client = ? AND m.pmove_check IN (?, ?)"
        " AND IFNULL(m.pmove_date_in, '') <= ? AND m.pmove_code > 1 AND p.prod_code > 1");
    QVariantList values{params.location.site(), params.location.client(), kOut, kVoucher, params.month.lastDay};
    // Every delivery of a month or of a year to it is dated from that month or year on (its date begins
    // with the month's or the year's key), and a batch closes only on a move out dated on or after its
    // start, so earlier moves out change nothing.
    if (const QString from = SettlementWindowKey(params); !from.isEmpty()) {
        sql += QStringLiteral(" AND IFNULL(m.pmove_date_in, '') >= ?");
        values.append(from);
    }
    appendGoodsFilters(params, sql, values);
    sql += QStringLiteral(" GROUP BY m.prod_code, date_in ORDER BY m.prod_code, date_in");
    return {sql, values};
}

std::vector<DeliveryRecord> SettlementRepo::deliveries(const SettlementParams& params)
{
    const BoundStatement statement = deliveriesStatement(params);
    std::vector<DeliveryRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        DeliveryRecord r;
        r.prod_code = row.fieldInteger(0);
        r.prod_check_one = row.fieldText(1);
        r.prod_prodcode = row.fieldText(2);
        r.prod_classname = row.fieldText(3);
        r.prod_name = row.fieldText(4);
        r.prod_stand = row.fieldText(5);
        r.prod_car_number = row.fieldText(6);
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

std::vector<DepartureRecord> SettlementRepo::departures(const SettlementParams& params)
{
    const BoundStatement statement = departuresStatement(params);
    std::vector<DepartureRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        records.push_back({row.fieldInteger(0), row.fieldReal(1), row.fieldText(2)});
    });
    return records;
}

namespace {

/// Keeps each distinct text once, by its bytes.
class MoveTexts {
public:
    explicit MoveTexts(SettlementMoves& into) : m_into(into) {}
    quint32 id(QByteArrayView utf8)
    {
        const QByteArray key = utf8.toByteArray();
        const auto found = m_ids.constFind(key);
        if (found != m_ids.constEnd())
            return *found;
        const auto id = quint32(m_into.texts.size());
        m_into.texts.push_back(QString::fromUtf8(key));
        m_into.utf8.push_back(key);
        m_ids.insert(key, id);
        return id;
    }

private:
    SettlementMoves& m_into;
    QHash<QByteArray, quint32> m_ids;
};

}  // namespace

SettlementMoves SettlementRepo::movesDated(const QString& from, const QString& before)
{
    using namespace MovementKind;
    // The date index compares without regard to case, which for bounds of digits and dashes orders
    // every text as its bytes do.
    const QString sql = QStringLiteral(
        "SELECT m.pmove_code, m.prod_code, CASE m.pmove_check WHEN ? THEN 0 WHEN ? THEN 1 WHEN ? THEN 2 ELSE 3 END,"
        " m.pmove_out_site, m.pmove_out_client, m.pmove_in_site, m.pmove_in_client, m.pmove_in_count, m.pmove_in_quality,"
        " m.pmove_out_count, m.pmove_out_quality, IFNULL(m.pmove_price_day, 0), IFNULL(m.pmove_price_month, 0),"
        " IFNULL(m.pmove_price_md, ''), IFNULL(m.pmove_date_in, ''), IFNULL(m.pmove_date_end, '')"
        " FROM product_move AS m WHERE m.pmove_date_in >= ? AND m.pmove_date_in < ? AND m.pmove_code > 1"
        " AND m.prod_code > 1 AND m.pmove_check IN (?, ?, ?, ?)");
    SettlementMoves read;
    MoveTexts texts(read);
    const auto whole = [&read](const QueryRow& row, int index) {
        if (row.fieldKind(index) != QueryRow::Kind::Integer)
            read.plain = false;
        return row.fieldInteger(index);
    };
    const auto number = [&read](const QueryRow& row, int index) {
        const QueryRow::Kind kind = row.fieldKind(index);
        if (kind == QueryRow::Kind::Text || kind == QueryRow::Kind::Blob)
            read.plain = false;
        return EngineNumber::of(row, index);
    };
    const auto text = [&read, &texts](const QueryRow& row, int index) {
        if (row.fieldKind(index) == QueryRow::Kind::Blob)
            read.plain = false;
        return texts.id(row.fieldUtf8(index));
    };
    DBQueryRows(sql, {kIn, kPurchase, kVoucher, from, before, kIn, kPurchase, kVoucher, kOut}, [&](const QueryRow& row) {
        SettlementMove m;
        m.pmove_code = row.fieldInteger(0);
        m.prod_code = whole(row, 1);
        m.kind = SettlementMove::Kind(row.fieldInteger(2));
        m.outSite = whole(row, 3);
        m.outClient = whole(row, 4);
        m.inSite = whole(row, 5);
        m.inClient = whole(row, 6);
        m.inCount = number(row, 7);
        m.inQuality = number(row, 8);
        m.outCount = number(row, 9);
        m.outQuality = number(row, 10);
        number(row, 11);
        number(row, 12);
        m.priceDay = row.fieldReal(11);
        m.priceMonth = row.fieldReal(12);
        m.priceMd = text(row, 13);
        m.dateIn = text(row, 14);
        m.dateEnd = text(row, 15);
        read.moves.push_back(m);
    });
    return read;
}

SettlementGoodsList SettlementRepo::goods()
{
    SettlementGoodsList list;
    DBQueryRows(QStringLiteral("SELECT prod_code, prod_check_one, prod_prodcode, prod_classname, prod_name, prod_stand,"
                               " prod_car_number, prod_check_print FROM product WHERE prod_code > 1 ORDER BY prod_code"),
                {}, [&list](const QueryRow& row) {
                    list.m_codes.push_back(row.fieldInteger(0));
                    std::array<quint32, SettlementGoodsList::kTexts> ends{};
                    for (int t = 0; t < SettlementGoodsList::kTexts; ++t) {
                        list.m_bytes.append(row.fieldUtf8(t + 1));
                        ends[size_t(t)] = quint32(list.m_bytes.size());
                    }
                    list.m_ends.push_back(ends);
                    list.m_classNull.push_back(row.fieldIsNull(1 + SettlementGoodsList::ClassName));
                });
    return list;
}

qsizetype SettlementGoodsList::find(qint64 code) const
{
    const auto at = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    return at != m_codes.end() && *at == code ? at - m_codes.begin() : -1;
}

QByteArrayView SettlementGoodsList::text(qsizetype index, Text t) const
{
    const quint32 end = m_ends[size_t(index)][size_t(t)];
    const quint32 begin = t > 0 ? m_ends[size_t(index)][size_t(t - 1)] : index > 0 ? m_ends[size_t(index - 1)].back() : 0;
    return QByteArrayView(m_bytes).sliced(begin, end - begin);
}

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

SettlementGoods SettlementGoodsList::columns(qsizetype index) const
{
    return {QString::fromUtf8(text(index, CheckOne)),  QString::fromUtf8(text(index, ProdCode)),
            QString::fromUtf8(text(index, ClassName)), QString::fromUtf8(text(index, Name)),
            QString::fromUtf8(text(index, Stand)),     QString::fromUtf8(text(index, CarNumber))};
}
