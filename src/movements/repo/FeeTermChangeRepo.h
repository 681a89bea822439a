#pragma once
#include <QString>
#include <vector>

#include "movements/rows/GoodsGroup.h"
#include "movements/rows/MovementRow.h"

/// The statements of the batch change of fee terms besides the stock matrix's: the goods it names and
/// the rows it writes. Failures throw AppError and show nothing (the repository convention of
/// db/modMDB_Func.h).
namespace FeeTermChangeRepo {

/// The number of products of any business place whose `prod_name` equals the name, as the database
/// compares texts (letter case of A to Z aside); the name is bound, never a pattern.
qint32 countNamed(const QString& name);

/// The products of any business place of a goods group, name and standard equal as the database
/// compares texts (an absent standard is the empty one), in ascending `prod_code`.
std::vector<qint64> codesOfGroup(const GoodsGroup& group);

/// Inserts one movement with the audit stamps it holds; returns the number of rows written (0 when
/// the database wrote none, as a trigger that ignores the row does).
int insertStamped(const MovementRow& row);

}  // namespace FeeTermChangeRepo
