/*
 * Supplies the generic list window with what is particular to sites: the grid definition, the
 * delete guards, the built-in keys, the delete function and a factory for the edit dialog. The two
 * filter boxes are created here and read through nameFilter and includeHidden; the grid definition
 * gets a pointer to this window.
 */
#include "masters/windows/FrmSite_Admin.h"

#include <QCheckBox>
#include <QLabel>

#include "controls/DUText.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "masters/repo/SiteRepo.h"
#include "masters/windows/FrmSite_Sub.h"
#include "masters/windows/SiteGrids.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {

/// The 상세주소 column, kept in the grid but not shown.
constexpr int kDetailColumn = 7;

// Runs before the ListWindow base is constructed, so the window pointer may only be stored at this
// point; the filter getters work once the constructor body has created their boxes.
ListWindowDef siteList(const FrmSite_Admin* window)
{
    return {QStringLiteral("FrmSite_Admin"),
            QStringLiteral("현장 관리"),
            SiteGrids::List(window),
            SiteRepo::inUseGuards(),
            SiteRepo::builtInKeys(),
            &SiteRepo::remove,
            [](QWidget* parent) -> EditDialog* { return new FrmSite_Sub(parent); }};
}

}  // namespace

FrmSite_Admin::FrmSite_Admin(QWidget* parent) : ListWindow(siteList(this), parent)
{
    m_chkHidden = new QCheckBox(QStringLiteral("숨김포함"), pnlTop(0));
    m_chkHidden->setObjectName(QStringLiteral("chkHidden"));
    WindowParts::Place(m_chkHidden, 120, 120, 1500, 255);
    m_label1 = new QLabel(QStringLiteral("현장명 :"), pnlTop(1));
    m_label1->setObjectName(QStringLiteral("Label1"));
    WindowParts::Place(m_label1, 120, 150, 705, 240);
    m_txtSelect = new DUText(pnlTop(1));
    m_txtSelect->setObjectName(QStringLiteral("txtSelect"));
    WindowParts::Place(m_txtSelect, 840, 60, 2265, 345);
}

QString FrmSite_Admin::nameFilter() const
{
    return m_txtSelect->Text();
}

bool FrmSite_Admin::includeHidden() const
{
    return m_chkHidden->isChecked();
}

void FrmSite_Admin::designSheet()
{
    // Hiding comes after the shared design, so that it has the last word on the column.
    ListWindow::designSheet();
    SetColHidden(spList(), kDetailColumn, true);
}
