#pragma once
#include <functional>
#include <memory>

#include "masters/rows/SiteRow.h"
#include "shell/GridSource.h"

class FrmSite_Admin;
class FrmSite_Search;

/// The grids of the site windows.
namespace SiteGrids {

/// Text colour of a hidden site's row (red) and of a managed one (black).
inline constexpr quint32 kHiddenColour = 255;
inline constexpr quint32 kManagedColour = 0;

/// The site list: the sites of the logged-in user's business place whose name holds the text of the
/// list's name box, the hidden ones (painted red) only while 숨김포함 is ticked; by name, then key.
std::shared_ptr<const GridSource> List(const FrmSite_Admin* window);
/// The site search: the managed sites of the business place whose name holds the search text, in key
/// order. onRead hears whether a record read by key (SyncUpdate) was found.
std::shared_ptr<const GridSource> Search(const FrmSite_Search* window, std::function<void(bool found)> onRead);

}  // namespace SiteGrids
