/*
 * Builds the user list window from one definition (grid, in-use guards, delete function, edit
 * dialog) that ListWindow works from, and adds a deletion rule of its own.
 */
#include "masters/windows/FrmUser_Admin.h"

#include "core/AppState.h"
#include "core/modMsgBox.h"
#include "masters/repo/UserRepo.h"
#include "masters/windows/FrmUser_Sub.h"
#include "masters/windows/UserGrids.h"

namespace {

ListWindowDef userList()
{
    return {QStringLiteral("FrmUser_Admin"),
            QStringLiteral("사용자 관리"),
            UserGrids::List(),
            UserRepo::inUseGuards(),
            {1},
            &UserRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmUser_Sub(parent); }};
}

}  // namespace

FrmUser_Admin::FrmUser_Admin(QWidget* parent) : ListWindow(userList(), parent)
{
}

// True refuses the deletion, after this method has told the user why; any other key gives false
// without a message.
bool FrmUser_Admin::deletionRefused(qint64 key)
{
    // The running session works under this user's code: its row must stay.
    if (key != g_nUserCode)
        return false;
    MsgInfo(QStringLiteral("현재 로그인한 사용자는 삭제할 수 없습니다."));
    return true;
}
