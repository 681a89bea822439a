#pragma once
#include <memory>

#include "masters/rows/UserRow.h"
#include "shell/GridSource.h"

class FrmUser_Search;

/// The grids of the user windows.
namespace UserGrids {

/// The user list: the users of the logged-in user's business place.
std::shared_ptr<const GridSource> List();
/// The user search: the users of the business place whose name or login ID holds the search text.
std::shared_ptr<const GridSource> Search(const FrmUser_Search* window);

}  // namespace UserGrids
