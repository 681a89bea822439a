/*
 * Hands the user search's definition to SearchWindow; the grid source made there may only store
 * the window pointer, since the base is not yet constructed.
 */
#include "masters/windows/FrmUser_Search.h"

#include "masters/windows/FrmUser_Sub.h"
#include "masters/windows/UserGrids.h"

FrmUser_Search::FrmUser_Search(QWidget* parent)
    : SearchWindow({QStringLiteral("FrmUser_Search"), QStringLiteral("사용자 검색"), UserGrids::Search(this),
                    CallerNames{QStringLiteral("FrmClient_Sub")}, [](QWidget* p) -> EditDialog* { return new FrmUser_Sub(p); },
                    10230, 7080},
                   parent)
{
    Form_Load();
}
