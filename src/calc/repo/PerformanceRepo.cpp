/*
 * Totals account entries and goods cost records over a period for a performance calculation, and
 * lists the goods classes. Each total is added up by the database in one query, run through a
 * shared helper that turns the result into a number. Both end dates are included, rows without a
 * date drop out, and row 1 of each table is left out.
 */
#include "calc/repo/PerformanceRepo.h"

#include "db/TableDef.h"
#include "db/modMDB_Func.h"

namespace {

double sum(const QString& sql, const QVariantList& values)
{
    // TOTAL gives 0.0 rather than NULL when no row matches, so a period without entries sums to 0.
    const QVariant value = DBGetValue(sql, values);
    return value.toString().isEmpty() ? 0 : value.toDouble();
}

}  // namespace

namespace PerformanceRepo {

QStringList goodsClasses()
{
    QStringList classes;
    // A missing class and an empty one become a single empty entry, while BINARY keeps classes
    // differing only in case apart.
    DBQueryRows(QStringLiteral("SELECT DISTINCT IFNULL(prod_classname, '') COLLATE BINARY AS c FROM product WHERE prod_code > 1"
                               " ORDER BY c COLLATE BINARY"),
                {}, [&classes](const QueryRow& row) { classes.append(row.fieldText(0)); });
    return classes;
}

double accountByNames(const QStringList& names, const QString& from, const QString& to)
{
    // Values bind by position: the dates first, then one per name, so two names make four.
    QVariantList values{from, to};
    for (const QString& n : names)
        values.append(n);
    return sum(QStringLiteral("SELECT TOTAL(account_price) FROM account WHERE account_code > 1 AND account_date >= ?"
                              " AND account_date <= ? AND account_name COLLATE BINARY IN (")
                   + DBPlaceholders(names.size()) + QLatin1Char(')'),
               values);
}

double accountContaining(const QString& part, const QString& from, const QString& to)
{
    // instr matches case exactly and takes % and _ literally, unlike LIKE.
    return sum(QStringLiteral("SELECT TOTAL(account_price) FROM account WHERE account_code > 1 AND account_date >= ?"
                              " AND account_date <= ? AND instr(account_name, ?) > 0"),
               {from, to, part});
}

double accountOfCategoryExcept(const QString& category, const QStringList& names, const QString& from, const QString& to)
{
    QVariantList values{from, to, category};
    for (const QString& n : names)
        values.append(n);
    // Without IFNULL, a NULL name would make NOT IN yield NULL, and nameless entries of the
    // category would be lost from the total.
    return sum(QStringLiteral("SELECT TOTAL(account_price) FROM account WHERE account_code > 1 AND account_date >= ?"
                              " AND account_date <= ? AND account_check = ? COLLATE BINARY"
                              " AND IFNULL(account_name, '') COLLATE BINARY NOT IN (")
                   + DBPlaceholders(names.size()) + QLatin1Char(')'),
               values);
}

double costRecordsByName(const QString& name, const QString& from, const QString& to)
{
    return sum(QStringLiteral("SELECT TOTAL(pinfo_price) FROM product_info WHERE pinfo_code > 1 AND pinfo_date >= ?"
                              " AND pinfo_date <= ? AND pinfo_check = ? COLLATE BINARY"),
               {from, to, name});
}

double costRecordsContaining(const QString& part, const QString& from, const QString& to)
{
    return sum(QStringLiteral("SELECT TOTAL(pinfo_price) FROM product_info WHERE pinfo_code > 1 AND pinfo_date >= ?"
                              " AND pinfo_date <= ? AND instr(pinfo_check, ?) > 0"),
               {from, to, part});
}

}  // namespace PerformanceRepo
