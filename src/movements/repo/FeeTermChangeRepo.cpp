/*
 * Finds the goods that a batch change of fee terms applies to and writes the resulting movements,
 * with texts passed as bound values.
 */
#include "movements/repo/FeeTermChangeRepo.h"

#include "db/Recordset.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"

namespace FeeTermChangeRepo {

qint32 countNamed(const QString& name)
{
    return DBGetCount(QStringLiteral("product"), QStringLiteral("prod_name = ?"), {name});
}

std::vector<qint64> codesOfGroup(const GoodsGroup& group)
{
    Recordset rs;
    DBQuery(rs,
            QStringLiteral("SELECT prod_code FROM product WHERE prod_name = ? AND IFNULL(prod_stand, '') = ?"
                           " ORDER BY prod_code"),
            {group.name, group.stand});
    std::vector<qint64> codes;
    codes.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext())
        codes.push_back(rs.field(0).toLongLong());
    CloseRecordset(rs);
    return codes;
}

int insertStamped(const std::vector<MovementRow>& rows)
{
    // Without rows there is no first row to take the statement from; -1 also means that nothing
    // was left unwritten.
    if (rows.empty())
        return -1;
    std::vector<QVariantList> values;
    values.reserve(rows.size());
    for (const MovementRow& row : rows)
        values.push_back(MovementRepo::insertStatement(row).values);
    // The first row's SQL serves for the whole batch, so insertStatement must give the same text
    // and value order for every row.
    return DBExecuteEach(MovementRepo::insertStatement(rows.front()).sql, values);
}

}  // namespace FeeTermChangeRepo
