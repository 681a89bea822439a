/*
 * Sets up the client list by handing the shared list window its grid source, delete guards,
 * protected keys, delete function and edit dialog, and adds a name box whose text the grid's query
 * reads back through nameFilter.
 */
#include "masters/windows/FrmClient_Admin.h"

#include <QLabel>

#include "controls/DUText.h"
#include "masters/repo/ClientRepo.h"
#include "masters/windows/ClientGrids.h"
#include "masters/windows/FrmClient_Sub.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

ListWindowDef clientList(const FrmClient_Admin* window)
{
    return {QStringLiteral("FrmClient_Admin"),
            QStringLiteral("거래처 관리"),
            ClientGrids::List(window),
            ClientRepo::inUseGuards(),
            ClientRepo::builtInKeys(),
            &ClientRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmClient_Sub(parent); }};
}

}  // namespace

// The window passes itself on before it is built, which works because the grid source only keeps
// the pointer. nameFilter dereferences the box, so no query may run before this body has created
// it.
FrmClient_Admin::FrmClient_Admin(QWidget* parent) : ListWindow(clientList(this), parent)
{
    m_label1 = new QLabel(QStringLiteral("거래처 :"), pnlTop(1));
    m_label1->setObjectName(QStringLiteral("Label1"));
    WindowParts::Place(m_label1, 120, 150, 705, 240);
    m_txtSelect = new DUText(pnlTop(1));
    m_txtSelect->setObjectName(QStringLiteral("txtSelect"));
    WindowParts::Place(m_txtSelect, 840, 60, 2265, 345);
}

QString FrmClient_Admin::nameFilter() const
{
    return m_txtSelect->Text();
}
