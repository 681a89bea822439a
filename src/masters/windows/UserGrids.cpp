/*
 * Describes the columns and data of the user list and the user search as grid sources. Both take
 * their rows from UserRepo for the session's business place and share byKey for reading a single
 * row again.
 */
#include "masters/windows/UserGrids.h"

#include "core/AppState.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/FrmUser_Search.h"

namespace UserGrids {

using Grid = RowGridSource<UserRow>;

// The business place is read from g_nOfficeCode at each read, not when the source is made.
std::shared_ptr<const GridSource> List()
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("사용자 code"), 8, Grid::field(&UserRow::code)},
                                  {QStringLiteral("사용자 ID"), 12, Grid::field(&UserRow::loginid)},
                                  {QStringLiteral("사용자명"), 14, Grid::field(&UserRow::local_name)},
                                  {QStringLiteral("전화번호1"), 14, Grid::field(&UserRow::local_tel1)},
                                  {QStringLiteral("E - Mail"), 26, Grid::field(&UserRow::local_email)},
                                  {QStringLiteral("생    일"), 11, Grid::field(&UserRow::local_birthday)},
                                  {QStringLiteral("기 념 일"), 11, Grid::field(&UserRow::local_memoryday)}},
        [](const Grid::Each& each) { UserRepo::listByOffice(g_nOfficeCode, each); }, &UserRepo::byKey);
}

// Only the pointer is stored here, as FrmUser_Search calls this while it is still being
// constructed. The search text is asked for at each read, so the window must be complete by then
// and outlive the last read.
std::shared_ptr<const GridSource> Search(const FrmUser_Search* window)
{
    return std::make_shared<Grid>(
        std::vector<Grid::Column>{{QStringLiteral("사용자 code"), 8, Grid::field(&UserRow::code)},
                                  {QStringLiteral("사용자명"), 16, Grid::field(&UserRow::local_name)},
                                  {QStringLiteral("LogIn ID"), 14, Grid::field(&UserRow::loginid)},
                                  {QStringLiteral("전화번호1"), 16, Grid::field(&UserRow::local_tel1)},
                                  {QStringLiteral("휴대전화"), 16, Grid::field(&UserRow::local_hp)}},
        [window](const Grid::Each& each) { UserRepo::search(g_nOfficeCode, window->searchText(), each); }, &UserRepo::byKey);
}

}  // namespace UserGrids
