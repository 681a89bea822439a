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

/// Inserts the movements in order, each with the audit stamps it holds, by one statement prepared once
/// (the caller runs them under a DBTransaction). Returns the index of the first row the database did not
/// write (as a trigger that ignores the row does), -1 when all were written. Throws AppError when one is
/// refused.
int insertStamped(const std::vector<MovementRow>& rows);

}  // namespace FeeTermChangeRepo
