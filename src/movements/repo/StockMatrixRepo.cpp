#include "movements/repo/StockMatrixRepo.h"

#include <array>
#include <optional>

#include "db/BuiltInRows.h"
#include "db/DBReadRun.h"
#include "db/EngineTotal.h"
#include "db/SteppedRead.h"
#include "db/TextMatch.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

/// Conditions of a statement joined by " AND ", with their values in placeholder order.
struct Conditions {
    QStringList terms;
    QVariantList values;

    void add(const QString& term, const QVariantList& termValues = {})
    {
        terms.append(term);
        values.append(termValues);
    }
    QString where() const
    {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
};

/// The name and class filters on the columns of `product`.
void addGoodsFilter(Conditions& conditions, const StockMatrixFilter& filter)
{
    if (!filter.nameContains.isEmpty()) {
        // Taken as typed: "50%" finds only names that hold "50%".
        conditions.add(QStringLiteral("(") + textmatch::ContainsLiteral(QStringLiteral("prod_name")) + QStringLiteral(" OR ")
                           + textmatch::ContainsLiteral(QStringLiteral("prod_alias")) + QStringLiteral(")"),
                       {filter.nameContains, filter.nameContains});
    }
    if (!filter.allClasses())
        conditions.add(QStringLiteral("prod_classname = ?"), {filter.className});
}

// A text column read with an absent value as the empty text, compared as the column is.
const QString kName = QStringLiteral("IFNULL(prod_name, '') COLLATE NOCASE");
const QString kStand = QStringLiteral("IFNULL(prod_stand, '') COLLATE NOCASE");

}  // namespace

namespace StockMatrixRepo {

std::vector<GoodsGroup> goodsGroups(const StockMatrixFilter& filter)
{
    Conditions conditions;
    conditions.add(QStringLiteral("office_code = ?"), {filter.officeCode});
    conditions.add(QStringLiteral("prod_code > 1"));
    addGoodsFilter(conditions, filter);
    // Names that differ in letter case only are one group; it shows the first of its spellings.
    const QString sql =
        QStringLiteral("SELECT MIN(IFNULL(prod_name, '') COLLATE BINARY), MIN(IFNULL(prod_stand, '') COLLATE BINARY)"
                       " FROM product")
        + conditions.where() + QStringLiteral(" GROUP BY ") + kName + QStringLiteral(", ") + kStand + QStringLiteral(" ORDER BY ")
        + kName + QStringLiteral(", ") + kStand;
    Recordset rs;
    DBQuery(rs, sql, conditions.values);
    std::vector<GoodsGroup> groups;
    groups.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext())
        groups.push_back({rs.field(0).toString(), rs.field(1).toString()});
    CloseRecordset(rs);
    return groups;
}

std::vector<GroupProduct> filteredProducts(const StockMatrixFilter& filter)
{
    Conditions conditions;
    addGoodsFilter(conditions, filter);
    std::vector<GroupProduct> products;
    DBQueryRows(QStringLiteral("SELECT prod_code, IFNULL(prod_name, ''), IFNULL(prod_stand, ''), office_code FROM product")
                    + conditions.where(),
                conditions.values, [&products](const QueryRow& row) {
                    products.push_back({row.fieldInteger(0), {row.fieldText(1), row.fieldText(2)}, row.fieldInteger(3)});
                });
    return products;
}

std::vector<LocationRow> locations(bool includeHiddenSites, StockMatrixRowOrder order)
{
    QString sql = QStringLiteral(
        "SELECT cs.site_code, s.site_name, cs.client_code, c.client_name FROM client_site AS cs"
        " INNER JOIN client AS c ON cs.client_code = c.client_code INNER JOIN site AS s ON cs.site_code = s.site_code");
    if (!includeHiddenSites)
        sql += QStringLiteral(" WHERE s.hidden = 0");
    sql += order == StockMatrixRowOrder::SiteNameThenClientName
               ? QStringLiteral(" ORDER BY s.site_name, c.client_name, cs.site_code, cs.client_code")
               : QStringLiteral(" ORDER BY cs.client_code, cs.site_code");
    Recordset rs;
    DBQuery(rs, sql);
    std::vector<LocationRow> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({StockLocation(SiteCode(rs.field(0).toLongLong()), ClientCode(rs.field(2).toLongLong())),
                        rs.field(1).toString(), rs.field(3).toString()});
    CloseRecordset(rs);
    return rows;
}

StockPartsStatements stockPartsStatements(const StockMatrixFilter& filter)
{
    using namespace MovementKind;
    // The conditions both sides share: not the built-in row, the products of the filters, the date.
    Conditions shared;
    shared.add(BuiltInRows::CountedMovement(QStringLiteral("pmove_code")));
    if (filter.referenceDate)
        shared.add(QStringLiteral("pmove_date_in <= ?"), {*filter.referenceDate});
    Conditions goods;
    addGoodsFilter(goods, filter);
    if (!goods.terms.isEmpty())
        shared.add(QStringLiteral("prod_code IN (SELECT prod_code FROM product") + goods.where() + QLatin1Char(')'),
                   goods.values);
    const QString sharedSql = shared.terms.join(QStringLiteral(" AND "));

    // Each side walks its covering index in its own order, so neither sorts the movements nor reads the
    // table; the movements of one product at one place by one kind come together and are added up as
    // they are read. The arriving side gives both quantities: the voucher rule picks one of them. The
    // index is named: a reference date would otherwise let the planner seek the date index and look up
    // each movement in the table and sort them, far slower than the walk at ten million movements,
    // whenever the statistics make the dates look few.
    const QString arriving =
        QStringLiteral("SELECT prod_code, pmove_in_site, pmove_in_client, CASE pmove_check WHEN ? THEN %1 WHEN ? THEN %2"
                       " ELSE %3 END, pmove_in_count, pmove_in_quality, pmove_out_count, pmove_out_quality FROM product_move"
                       " INDEXED BY product_move_in_stock WHERE pmove_check IN (?, ?, ?) AND ")
            .arg(StockKindBit::kVoucherIn)
            .arg(StockKindBit::kPurchase)
            .arg(StockKindBit::kIn)
        + sharedSql + QStringLiteral(" ORDER BY prod_code, pmove_in_site, pmove_in_client, pmove_check");
    const QString leaving =
        QStringLiteral("SELECT prod_code, pmove_out_site, pmove_out_client, pmove_out_count, pmove_out_quality,"
                       " CASE pmove_check WHEN ? THEN %1 WHEN ? THEN %2 ELSE %3 END"
                       " FROM product_move INDEXED BY product_move_out_stock WHERE pmove_check IN (?, ?, ?) AND ")
            .arg(StockKindBit::kVoucherOut)
            .arg(StockKindBit::kSale)
            .arg(StockKindBit::kOut)
        + sharedSql + QStringLiteral(" ORDER BY prod_code, pmove_out_site, pmove_out_client");
    QVariantList arrivingValues{kVoucher, kPurchase, kIn, kPurchase, kVoucher};
    arrivingValues.append(shared.values);
    QVariantList leavingValues{kVoucher, kSale, kOut, kSale, kVoucher};
    leavingValues.append(shared.values);
    return {{arriving, arrivingValues}, {leaving, leavingValues}};
}

int readStockParts(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot,
                   const std::function<void(const StockPart&)>& part, const StockReadSteps& steps)
{
    StockPartsStatements statements = stockPartsStatements(filter);
    if (steps.onlyProduct) {
        // The order of the index follows from the product on.
        for (BoundStatement* side : {&statements.arriving, &statements.leaving}) {
            const qsizetype order = side->sql.lastIndexOf(QStringLiteral(" ORDER BY "));
            side->sql.insert(order, QStringLiteral(" AND prod_code = ?"));
            side->values.append(*steps.onlyProduct);
        }
    }
    int count = 0;
    StockPart sum;
    // The open sum's quantities as the engine's TOTAL() adds them; a departure's are taken off.
    EngineTotal sumCount;
    EngineTotal sumGrade;
    bool open = false;
    const auto flush = [&] {
        if (open) {
            const bool departures = sum.part == StockRowPart::Departures;
            sum.count = departures ? 0.0 - sumCount.value() : sumCount.value();
            sum.grade = departures ? 0.0 - sumGrade.value() : sumGrade.value();
            part(sum);
            ++count;
        }
        open = false;
    };
    // Where the next statement of a side goes on: after this product and place.
    std::optional<std::array<qint64, 3>> after;
    // Adds one movement's quantities into the sum of its product, place and part, handing the sum on
    // when the next movement belongs elsewhere.
    const auto add = [&](qint64 prodCode, qint64 site, qint64 client, StockRowPart kind, const EngineNumber& count,
                         const EngineNumber& grade, quint8 kindBit) {
        const bool otherPlace = !open || prodCode != sum.prodCode || site != sum.at.site() || client != sum.at.client();
        if (otherPlace || kind != sum.part) {
            flush();
            sum = {prodCode, StockLocation(SiteCode(site), ClientCode(client)), kind, 0, 0, 0};
            sumCount = EngineTotal();
            sumGrade = EngineTotal();
            open = true;
        }
        sumCount.add(count);
        sumGrade.add(grade);
        sum.kinds |= kindBit;
    };
    // A stepped read goes on from a movement that begins another product or place of a whole place (site
    // and client known), after the place before it.
    const auto beginsAnotherPlace = [&](const QueryRow& row) {
        return open && !row.fieldIsNull(1) && !row.fieldIsNull(2)
               && (row.fieldInteger(0) != sum.prodCode || row.fieldInteger(1) != sum.at.site()
                   || row.fieldInteger(2) != sum.at.client());
    };
    // One side's statements, each going on after the place where the one before stopped.
    const auto readSide = [&](const BoundStatement& side, const char* site, const char* client,
                              const std::function<void(const QueryRow&)>& each) {
        after.reset();
        if (!steps.stepped) {
            DBQueryRows(side.sql, side.values, each);
            flush();
            return;
        }
        DBSteppedRead().all(
            [&] {
                BoundStatement statement = side;
                if (after) {
                    const qsizetype order = statement.sql.lastIndexOf(QStringLiteral(" ORDER BY "));
                    statement.sql.insert(
                        order,
                        QStringLiteral(" AND (prod_code, %1, %2) > (?, ?, ?)").arg(QLatin1String(site), QLatin1String(client)));
                    statement.values.append(QVariantList{(*after)[0], (*after)[1], (*after)[2]});
                }
                if (steps.beforeStep)
                    steps.beforeStep();
                return statement;
            },
            beginsAnotherPlace, each,
            [&](DBSteppedRead::Ended ended) {
                if (ended == DBSteppedRead::Ended::Interrupted)
                    return;
                flush();
                if (ended == DBSteppedRead::Ended::Stopped)
                    after = std::array<qint64, 3>{sum.prodCode, sum.at.site(), sum.at.client()};
            });
    };
    const qint64 depotSite = voucherArrivalDepot.site();
    const qint64 depotClient = voucherArrivalDepot.client();
    readSide(statements.arriving, "pmove_in_site", "pmove_in_client", [&](const QueryRow& row) {
        const qint64 site = row.fieldInteger(1);
        const qint64 client = row.fieldInteger(2);
        const auto kindBit = quint8(row.fieldInteger(3));
        const bool voucher = kindBit == StockKindBit::kVoucherIn;
        // A voucher item counts its arriving quantities at the depot that receives vouchers, and the
        // quantities that left its source anywhere else.
        const bool leftQuantities = voucher && (site != depotSite || client != depotClient);
        add(row.fieldInteger(0), site, client, voucher ? StockRowPart::VoucherArrivals : StockRowPart::Arrivals,
            EngineNumber::of(row, leftQuantities ? 6 : 4), EngineNumber::of(row, leftQuantities ? 7 : 5), kindBit);
    });
    readSide(statements.leaving, "pmove_out_site", "pmove_out_client", [&](const QueryRow& row) {
        add(row.fieldInteger(0), row.fieldInteger(1), row.fieldInteger(2), StockRowPart::Departures, EngineNumber::of(row, 3),
            EngineNumber::of(row, 4), quint8(row.fieldInteger(5)));
    });
    return count;
}

BoundStatement stockSumsStatement(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot)
{
    using namespace MovementKind;
    // The conditions both sides share: not the built-in row, the products of the filters, the date.
    Conditions shared;
    shared.add(BuiltInRows::CountedMovement(QStringLiteral("pmove_code")));
    if (filter.referenceDate)
        shared.add(QStringLiteral("pmove_date_in <= ?"), {*filter.referenceDate});
    Conditions goods;
    addGoodsFilter(goods, filter);
    if (!goods.terms.isEmpty())
        shared.add(QStringLiteral("prod_code IN (SELECT prod_code FROM product") + goods.where() + QLatin1Char(')'),
                   goods.values);
    const QString sharedSql = shared.terms.join(QStringLiteral(" AND "));

    // Each side is summed in the order of its covering index, so neither sorts nor reads the table.
    // Every result row is one product at one location: its number is bounded by the goods and the
    // locations, not by the movements.
    const QString voucherLeaving = QStringLiteral("pmove_check = ? AND NOT (pmove_in_site = ? AND pmove_in_client = ?)");
    const QString sql =
        QStringLiteral("SELECT 0, prod_code, pmove_in_site, pmove_in_client,"
                       " TOTAL(CASE WHEN ")
        + voucherLeaving
        + QStringLiteral(" THEN pmove_out_count ELSE pmove_in_count END),"
                         " TOTAL(CASE WHEN ")
        + voucherLeaving
        + QStringLiteral(" THEN pmove_out_quality ELSE pmove_in_quality END)"
                         " FROM product_move WHERE pmove_check IN (?, ?, ?) AND ")
        + sharedSql
        + QStringLiteral(
            " GROUP BY prod_code, pmove_in_site, pmove_in_client"
            " UNION ALL "
            "SELECT 1, prod_code, pmove_out_site, pmove_out_client, -TOTAL(pmove_out_count), -TOTAL(pmove_out_quality)"
            " FROM product_move WHERE pmove_check IN (?, ?, ?) AND ")
        + sharedSql + QStringLiteral(" GROUP BY prod_code, pmove_out_site, pmove_out_client");
    const qint64 depotSite = voucherArrivalDepot.site();
    const qint64 depotClient = voucherArrivalDepot.client();
    QVariantList values{kVoucher, depotSite, depotClient, kVoucher, depotSite, depotClient, kIn, kPurchase, kVoucher};
    values.append(shared.values);
    values.append(QVariantList{kOut, kSale, kVoucher});
    values.append(shared.values);
    return {sql, values};
}

int readStockSums(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot,
                  const std::function<void(const StockSum&)>& sum)
{
    const BoundStatement statement = stockSumsStatement(filter, voucherArrivalDepot);
    return DBQueryRows(statement.sql, statement.values, [&](const QueryRow& row) {
        sum({row.fieldInteger(1), StockLocation(SiteCode(row.fieldInteger(2)), ClientCode(row.fieldInteger(3))),
             row.fieldInteger(0) != 0, row.fieldReal(4), row.fieldReal(5)});
    });
}

QStringList goodsClasses(qint64 officeCode)
{
    Recordset rs;
    DBQuery(rs,
            QStringLiteral(
                "SELECT MIN(IFNULL(prod_classname, '') COLLATE BINARY) FROM product WHERE office_code = ? AND prod_code > 1"
                " GROUP BY IFNULL(prod_classname, '') COLLATE NOCASE ORDER BY IFNULL(prod_classname, '') COLLATE NOCASE"),
            {officeCode});
    QStringList classes;
    for (; !rs.eof(); rs.moveNext())
        classes.append(rs.field(0).toString());
    CloseRecordset(rs);
    return classes;
}

}  // namespace StockMatrixRepo
