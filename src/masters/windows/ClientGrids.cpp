/*
 * Describes the client list and the client search as column tables over ClientRow, each paired
 * with a query that hands over rows one by one and a lookup that reads a single row by key. The
 * window supplies the filter texts, which are read when the query runs and not when the source is
 * built.
 */
#include "masters/windows/ClientGrids.h"

#include "core/AppState.h"
#include "masters/repo/ClientRepo.h"
#include "masters/windows/FrmClient_Admin.h"
#include "masters/windows/FrmClient_Search.h"

namespace ClientGrids {

using Grid = RowGridSource<ClientRow>;

// Only the pointer is stored here, so a window may call this while it is still under construction.
// The lambda reads the name box at each query and does not own the window, which therefore has to
// outlive every fill.
std::shared_ptr<const GridSource> List(const FrmClient_Admin* window)
{
    constexpr double kWidth = 16.75;
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("거래처 code"), kWidth, Grid::field(&ClientRow::client_code)},
                                  {QStringLiteral("상 호 명"), kWidth, Grid::field(&ClientRow::client_name)},
                                  {QStringLiteral("약    칭"), kWidth, Grid::field(&ClientRow::client_alias)},
                                  {QStringLiteral("대표자명"), kWidth, Grid::field(&ClientRow::client_ceo)},
                                  {QStringLiteral("전화번호1"), kWidth, Grid::field(&ClientRow::client_tel1)},
                                  {QStringLiteral("전화번호2"), kWidth, Grid::field(&ClientRow::client_tel2)},
                                  {QStringLiteral("전화번호3"), kWidth, Grid::field(&ClientRow::client_tel3)},
                                  {QStringLiteral("팩    스"), kWidth, Grid::field(&ClientRow::client_fax)}},
        [window](const Grid::Each& each) { ClientRepo::list(g_nOfficeCode, window->nameFilter(), each); }, &ClientRepo::byKey);
}

// Search text and site filter are fetched at each query, so one source serves successive searches.
// The same lifetime rule as in List applies to the window pointer.
std::shared_ptr<const GridSource> Search(const FrmClient_Search* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("거래처 code"), 9.83, Grid::field(&ClientRow::client_code)},
                                  {QStringLiteral("거래처명"), 15.5, Grid::field(&ClientRow::client_name)},
                                  {QStringLiteral("약    칭"), 15.5, Grid::field(&ClientRow::client_alias)},
                                  {QStringLiteral("전화번호1"), 16.87, Grid::field(&ClientRow::client_tel1)},
                                  {QStringLiteral("팩    스"), 16.87, Grid::field(&ClientRow::client_fax)},
                                  {QStringLiteral("담당직원"), 7, Grid::field(&ClientRow::client_empname)}},
        [window](const Grid::Each& each) { ClientRepo::search(g_nOfficeCode, window->searchText(), window->siteFilter(), each); },
        &ClientRepo::byKey);
}

}  // namespace ClientGrids
