/*
 * Describes the columns and data of the site list and the site search as grid sources. Each source
 * pairs column titles and widths with SiteRow members, a function that reads all matching rows and
 * one that reads a single row by key. The filters are fetched from the window at each read, so a
 * source always works with the window's present state.
 */
#include "masters/windows/SiteGrids.h"

#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmSite_Admin.h"
#include "masters/windows/FrmSite_Search.h"

namespace SiteGrids {

using Grid = RowGridSource<SiteRow>;

namespace {

/// The design width of the columns that keep the grid's own.
constexpr double kGridDefault = 8;

/// The text colour of the whole row by the site's hidden flag.
void paintRow(SpreadGrid& grid, int row, const SiteRow& site)
{
    // Column -1 addresses all columns of the row, so the colour set below applies to the whole
    // row; column and row must be chosen before it.
    grid.setCol(-1);
    grid.setRow(row);
    // Only the value 1 counts as hidden; anything else gets the managed colour.
    grid.setForeColor(site.hidden == 1 ? kHiddenColour : kManagedColour);
}

}  // namespace

// The source keeps the bare window pointer and calls it at each read, so it must not be read after
// the window is gone. The list can contain hidden sites, which is why this grid has a paint
// function and the search has none.
std::shared_ptr<const GridSource> List(const FrmSite_Admin* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("현장 code"), kGridDefault, Grid::field(&SiteRow::site_code)},
                                  {QStringLiteral("현 장 명"), 18.62, Grid::field(&SiteRow::site_name)},
                                  {QStringLiteral("본    부"), 5.75, Grid::field(&SiteRow::site_headoffice)},
                                  {QStringLiteral("전화번호"), 12.83, Grid::field(&SiteRow::site_tel1)},
                                  {QStringLiteral("팩    스"), 12.83, Grid::field(&SiteRow::site_fax)},
                                  {QStringLiteral("주    소"), 25.37, Grid::field(&SiteRow::site_addr1)},
                                  {QStringLiteral("상세주소"), 17.5, Grid::field(&SiteRow::site_addr2)},
                                  {QStringLiteral("우편번호"), kGridDefault, Grid::field(&SiteRow::site_postzip)},
                                  {QStringLiteral("소    장"), 5.75, Grid::field(&SiteRow::site_captain)},
                                  {QStringLiteral("담당직원"), 9.58, Grid::field(&SiteRow::site_empname)}},
        [window](const Grid::Each& each) { SiteRepo::list(g_nOfficeCode, window->nameFilter(), window->includeHidden(), each); },
        &SiteRepo::byKey, &paintRow);
}

// The callback is moved into the by-key reader and lives as long as the source. It is not called
// for the rows of a normal search.
std::shared_ptr<const GridSource> Search(const FrmSite_Search* window, std::function<void(bool found)> onRead)
{
    constexpr double kWidth = 12.33;
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("현장 code"), kWidth, Grid::field(&SiteRow::site_code)},
                                  {QStringLiteral("현 장 명"), kWidth, Grid::field(&SiteRow::site_name)},
                                  {QStringLiteral("본    부"), kWidth, Grid::field(&SiteRow::site_headoffice)},
                                  {QStringLiteral("전화번호"), kWidth, Grid::field(&SiteRow::site_tel1)},
                                  {QStringLiteral("팩    스"), kWidth, Grid::field(&SiteRow::site_fax)},
                                  {QStringLiteral("소    장"), kWidth, Grid::field(&SiteRow::site_captain)},
                                  {QStringLiteral("담당직원"), kWidth, Grid::field(&SiteRow::site_empname)}},
        [window](const Grid::Each& each) { SiteRepo::search(g_nOfficeCode, window->searchText(), each); },
        [onRead = std::move(onRead)](qint64 key) {
            // The caller hears of a missing row as well, with false, before the empty result goes
            // back to the grid; an empty onRead is allowed.
            std::optional<SiteRow> site = SiteRepo::byKey(key);
            if (onRead)
                onRead(site.has_value());
            return site;
        });
}

}  // namespace SiteGrids
