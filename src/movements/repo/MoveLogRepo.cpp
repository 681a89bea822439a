/*
 * Builds the log table and its two copy statements from the column list that MovementRepo::table()
 * declares, so a column added to the ledger also enters the log's declaration, its INSERT and its
 * UPDATE. Both writes copy inside the database from the stored movement row, so the movement must
 * be saved before either one runs. count tells whether a movement and date already have their row,
 * which is what separates the case for insertFrom from the case for updateFrom.
 */
#include "movements/repo/MoveLogRepo.h"

#include <QStringList>

#include "core/AppState.h"
#include "db/OptionValues.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"

namespace {

const QString kPrefix = QStringLiteral("pmove_");

bool isAudit(const ColumnDef& column)
{
    for (const char* suffix : {"insemp", "insdate", "editemp", "editdate"}) {
        if (column.name == kPrefix + QLatin1String(suffix))
            return true;
    }
    return false;
}

/// The columns copied from the movement: every column of `product_move` but its audit stamps.
QStringList copiedColumns()
{
    QStringList names;
    for (const ColumnDef& c : MovementRepo::table().columns) {
        if (!isAudit(c))
            names.append(c.name);
    }
    return names;
}

TableDef makeTable()
{
    std::vector<ColumnDef> columns{TextColumn(QStringLiteral("pmove_log_date"))};
    for (ColumnDef c : MovementRepo::table().columns) {
        if (isAudit(c))
            continue;
        // A movement has one log row per date, so its code repeats here and cannot stay the key
        // column.
        if (c.isKey())
            c = IntegerColumn(c.name, 0);
        columns.push_back(c);
    }
    // The loop skipped the ledger's stamps because these carry the same names; copying both would
    // declare each twice.
    for (const ColumnDef& c : AuditColumns(kPrefix))
        columns.push_back(c);
    IndexDef pair{QStringLiteral("product_move_log_pair"),
                  {QStringLiteral("pmove_code"), QStringLiteral("pmove_log_date")},
                  true,
                  QString(),
                  true};
    return TableDef{QStringLiteral("product_move_log"), kPrefix, 0, std::move(columns), {std::move(pair)}, {}};
}

int run(const QString& sql, const QVariantList& values)
{
    return DBExecute(sql, values, DBExecOption::Raise | DBExecOption::NoMessage);
}

}  // namespace

namespace MoveLogRepo {

const TableDef& table()
{
    static const TableDef log = makeTable();
    return log;
}

qint32 count(qint64 pmoveCode, const QString& logDate)
{
    return DBGetCount(QStringLiteral("product_move_log"), QStringLiteral("pmove_code = ? AND pmove_log_date = ?"),
                      {pmoveCode, logDate});
}

int insertFrom(qint64 pmoveCode, const QString& logDate)
{
    // The same joined list names the target columns and the selected ones, so the two sides cannot
    // fall out of step.
    static const QString columns = copiedColumns().join(QStringLiteral(", "));
    static const QString sql = QStringLiteral("INSERT INTO product_move_log (pmove_log_date, ") + columns
                               + QStringLiteral(", pmove_insemp, pmove_insdate, pmove_editemp, pmove_editdate) SELECT ?, ")
                               + columns + QStringLiteral(", ?, ?, ?, ? FROM product_move WHERE pmove_code = ?");
    // Read once, so that the insert and edit stamps of a new row are equal.
    const QString now = GetDBNow();
    // Bound in the order of the question marks: the log date opens the SELECT, the four stamps
    // follow the copied columns, and the movement code closes the WHERE.
    return run(sql, {logDate, g_nUserCode, now, g_nUserCode, now, pmoveCode});
}

int updateFrom(qint64 pmoveCode, const QString& logDate)
{
    static const QString sql = [] {
        QStringList sets;
        // Gives terms such as "pmove_bigo = m.pmove_bigo". The list includes pmove_code, which the
        // WHERE clause makes equal on both sides, so the pair that identifies the log row does not
        // change.
        for (const QString& name : copiedColumns())
            sets.append(name + QStringLiteral(" = m.") + name);
        return QStringLiteral("UPDATE product_move_log SET ") + sets.join(QStringLiteral(", "))
               + QStringLiteral(", pmove_editemp = ?, pmove_editdate = ? FROM product_move AS m"
                                " WHERE m.pmove_code = product_move_log.pmove_code AND product_move_log.pmove_code = ?"
                                " AND product_move_log.pmove_log_date = ?");
    }();
    return run(sql, {g_nUserCode, GetDBNow(), pmoveCode, logDate});
}

}  // namespace MoveLogRepo
