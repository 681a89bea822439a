#pragma once
#include <memory>

#include "masters/rows/ClientRow.h"
#include "shell/GridSource.h"

class FrmClient_Admin;
class FrmClient_Search;

/// The grids of the client windows.
namespace ClientGrids {

/// The client list: the clients of the logged-in user's business place whose name holds the text of
/// the list's name box.
std::shared_ptr<const GridSource> List(const FrmClient_Admin* window);
/// The client search: the clients of the business place whose name or short name holds the search
/// text, narrowed to the clients of the window's site filter.
std::shared_ptr<const GridSource> Search(const FrmClient_Search* window);

}  // namespace ClientGrids
