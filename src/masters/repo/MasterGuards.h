#pragma once
#include <optional>
#include <vector>

#include "db/InUseGuard.h"

/// The in-use guards of the client and site lists: the columns of other tables that hold a client or
/// site code and keep the row from being deleted.
namespace MasterGuards {

/// The guards whose table is registered (db/SchemaRegistry.h), in their order. The goods, movement,
/// voucher, cash-book and repair tables are registered by their own subsystems; a guard on one of them
/// is counted from the build that registers it on.
std::vector<InUseGuard> registeredOnly(const std::vector<InUseGuard>& guards);

/// The first guard, in order, whose table holds the key in its column (compared as a number); nullopt
/// when none does. Shows nothing; throws AppError when a count fails (a table missing from the file),
/// and then nothing may be deleted.
std::optional<InUseGuard> firstInUse(const std::vector<InUseGuard>& guards, qint64 key);

}  // namespace MasterGuards
