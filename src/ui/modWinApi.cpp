/*
 * Shows a popup menu or a colour dialog modally and turns the user's choice into a number. For a
 * menu, the parsed items become actions carrying their command numbers, and the chosen action's
 * number is the result. The blocking call goes through one replaceable function shared by the
 * whole program.
 */
#include "ui/modWinApi.h"

#include <QAction>
#include <QColorDialog>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include "ui/DialogService.h"
#include "ui/GuardedStep.h"
#include "ui/Twips.h"
#include "ui/PopupMenuItems.h"

namespace {

const QString kClosingText = QStringLiteral(") in procedure ShowPopupMenu of Module ModWinApi");

PopupMenuSeam::Exec& execOverride()
{
    static PopupMenuSeam::Exec exec;
    return exec;
}

QAction* execMenu(QMenu& menu, const QPoint& pos)
{
    if (execOverride())
        return execOverride()(menu, pos);
    return menu.exec(pos);
}

void addItem(QMenu& menu, const PopupMenuItem& item)
{
    if (item.kind == PopupMenuItem::Kind::Separator) {
        menu.addSeparator();
        return;
    }
    QAction* action = menu.addAction(item.caption);
    action->setData(item.command);
    // An unchecked item is not checkable either, so choosing it toggles nothing.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
}

}  // namespace

qint32 ShowPopupMenu(QWidget* owner, const QStringList& items)
{
    QPoint pos;
    GuardedStep(kClosingText, [&] { pos = QCursor::pos(); });
    QMenu menu(owner);
    // Each item has its own guard, so a failure is reported per item.
    for (const PopupMenuItem& item : ParsePopupMenuItems(items))
        GuardedStep(kClosingText, [&] { addItem(menu, item); });
    // Stays 0 on dismissal or failure, so a command numbered 0 would look like a dismissal.
    qint32 chosen = 0;
    GuardedStep(kClosingText, [&] {
        if (QAction* action = execMenu(menu, pos))
            chosen = action->data().toInt();
    });
    return chosen;
}

namespace PopupMenuSeam {

void setExec(Exec exec)
{
    execOverride() = std::move(exec);
}

}  // namespace PopupMenuSeam

qint64 ShowColorDialog(const QString& title, quint32 color)
{
    // The mask drops the top byte: 0x800000FF becomes 0x0000FF, pure red.
    QColorDialog dialog(colorFromBgr(color & 0xFFFFFF));
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setWindowTitle(title);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return -1;
    // selectedColor is invalid until the dialog's own accept sets it; currentColor then serves
    // instead.
    return bgrFromColor(dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor());
}
