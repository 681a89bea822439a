#include "calc/repo/FeeMoveRepo.h"

#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace FeeMoveRepo {

BoundStatement movesStatement(const QStringList& classNames, const QString& endDate)
{
    using namespace MovementKind;
    QString sql = QStringLiteral(
        "SELECT m.pmove_code, m.prod_code, IFNULL(p.prod_classname, ''), m.pmove_check, m.pmove_out_site, m.pmove_out_client,"
        " m.pmove_in_site, m.pmove_in_client, m.pmove_out_count, m.pmove_out_quality, m.pmove_in_count, m.pmove_in_quality,"
        " IFNULL(m.pmove_price_md, ''), m.pmove_price_month, m.pmove_price_day, IFNULL(m.pmove_date_in, '') AS date_in,"
        " IFNULL(m.pmove_date_end, '')"
        // One pass over the ledger in its stored order, sorted once: walking the goods index instead would
        // visit the same rows (every goods, all dates up to the end) one random seek at a time.
        " FROM product_move AS m NOT INDEXED INNER JOIN product AS p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_code > 1 AND p.prod_code > 1 AND m.pmove_check IN (?, ?, ?) AND IFNULL(m.pmove_date_in, '') <= ?");
    QVariantList values{kIn, kOut, kVoucher, endDate};
    if (!classNames.isEmpty()) {
        QStringList marks;
        for (const QString& name : classNames) {
            marks.append(QStringLiteral("?"));
            values.append(name);
        }
        sql += QStringLiteral(" AND p.prod_classname COLLATE BINARY IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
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

}  // namespace FeeMoveRepo
