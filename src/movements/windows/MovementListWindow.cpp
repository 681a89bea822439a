/*
 * Ties the kind and the code of a list's active row to the shared edit and delete steps. The kinds
 * given to the constructor fill the kind combo, widen its choice back into a list and decide which
 * rows may be edited. Both record actions read the active row afresh on each call, so no selection
 * is stored here.
 */
#include "movements/windows/MovementListWindow.h"

#include <QComboBox>
#include <QLabel>

#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "shell/ListFilters.h"
#include "shell/GridSource.h"
#include "shell/WindowParts.h"
#include "ui/SpreadCellAccess.h"

namespace {

const QString kAll = QStringLiteral("전체");

}  // namespace

MovementListWindow::MovementListWindow(ListWindowDef def, MovementDelete::ListKinds kinds, QString editRefusal, QWidget* parent)
    : ListWindow(std::move(def), parent), m_kinds(std::move(kinds)), m_editRefusal(std::move(editRefusal))
{
}

QComboBox* MovementListWindow::makeKindCombo(QWidget* bar)
{
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QStringLiteral("cmbSelect"));
    combo->addItem(kAll);
    combo->addItems(m_kinds.kinds);
    combo->setCurrentIndex(0);
    return combo;
}

QStringList MovementListWindow::kindsOf(const QString& choice) const
{
    // An empty choice counts as the whole list, the same as the first combo entry.
    return choice == kAll || choice.isEmpty() ? m_kinds.kinds : QStringList{choice};
}

QString MovementListWindow::activeKind() const
{
    // Without the row check an empty grid would be asked for its active cell; the empty string
    // matches no kind.
    return spList().MaxRows() > 0 ? SpreadGetText(&spList(), 2, kSpreadActiveCell) : QString();
}

void MovementListWindow::RecDelete()
{
    // The grid row goes only after the delete rule returned true, so a refused delete leaves the
    // list as it was.
    if (MovementDelete::RecDelete(activeKind(), GetSelCode(spList(), kSpreadActiveCell), m_kinds))
        DeleteSheetRow(spList(), kSpreadActiveCell, true, true);
    spList().SetFocus();
}

void MovementListWindow::EditRecord()
{
    // Code 0 skips the kind check and goes on to the base class, so the refusal shows only for a
    // row that has a code.
    if (GetSelCode(spList(), kSpreadActiveCell) != 0 && !m_kinds.kinds.contains(activeKind())) {
        MsgPlain(m_editRefusal);
        return;
    }
    ListWindow::EditRecord();
}

QLabel* MovementListWindow::filterCaption(QWidget* bar, const QString& text, int left, int width)
{
    return ListFilters::LineCaption(bar, text, left, width);
}
