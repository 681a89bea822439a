/*
 * Passes both questions about the goods code to ProductRepo: a count decides whether it is taken,
 * and a series description feeds DBGetNewCode.
 */
#include "goods/rules/ProdCode.h"

#include "db/modMDB_Func.h"
#include "goods/repo/ProductRepo.h"

bool ProdCodeExists(const QString& code, qint64 key)
{
    return ProductRepo::codeCount(code, key) > 0;
}

QString NextProdCode(qint16 length)
{
    const NewCodeSeries series = ProductRepo::codeSeries(length);
    return DBGetNewCode(series.table, series.column, series.totalLength, series.prefix, series.extraCondition,
                        series.extraValues);
}
