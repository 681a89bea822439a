#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "bills/rows/RepairRow.h"
#include "db/TableDef.h"

/// The repair records `repair`: their declaration and every statement on them. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace RepairRepo {

/// "완료": the mark of a finished repair.
inline const QString kFinished = QStringLiteral("완료");

/// The table's declaration: every column and the built-in row 1 (of no goods, by no firm).
const TableDef& table();

/// Inserts a repair with the business place and audit stamps of the logged-in user; its key becomes
/// the new one, which is returned.
qint64 insert(RepairRow& row);

/// Saves the repair of row.repair_code: every column but the key, `office_code` and the insert stamps.
/// Returns the number of rows changed (0 when the key is gone).
int update(RepairRow& row);

/// Deletes the repair of a key. Returns the number of rows deleted.
int remove(qint64 repairCode);

/// The repair of a key with the goods name of its item and its firm's name (empty where the goods or
/// the firm row is gone); nullopt when there is none.
std::optional<RepairListRow> byKey(qint64 repairCode);

/// Which repairs the list shows by their state.
enum class State { Any, Open, Finished };

/// The conditions of the repair list.
struct ListFilter {
    /// The business place whose repairs are listed.
    qint64 officeCode = 1;
    /// Leave the period out (기간무시).
    bool ignorePeriod = true;
    /// The period the start date must lie in, "yyyy-mm-dd", both ends included, compared as texts.
    QString dateFrom;
    QString dateTo;
    State state = State::Any;
    /// Text the goods name must contain, as typed ("%" and "_" are plain characters); empty: any.
    QString goodsText;
};

/// The repairs above the built-in row that meet the filter and whose goods and firm rows exist, ordered
/// by key, handed one by one to each. Returns the number of repairs.
int list(const ListFilter& filter, const std::function<void(const RepairListRow&)>& each);

/// One repair as list shows it (whatever the filter, its goods and firm rows existing); nullopt when
/// there is none.
std::optional<RepairListRow> listRow(qint64 repairCode);

}  // namespace RepairRepo
