/*
 * Shows a popup menu at the mouse pointer and returns the command number of the chosen entry. The
 * texts are parsed into items, each item becomes an action carrying its command as data, and the
 * choice is read back from that data. A failing item is reported and the rest are still added.
 */
#include "shell/modWinApi.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <exception>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "shell/PopupMenuItems.h"

namespace {

const QString kClosingText = QStringLiteral(") in procedure ShowPopupMenu of Module ModWinApi");

// The number shown for a failure that carries none (not raised as an AppError).
constexpr long kUnexpectedErrorNumber = 5;

PopupMenuSeam::Exec& execOverride()
{
    static PopupMenuSeam::Exec exec;
    return exec;
}

// An installed override stands in for the modal menu, and the action it returns counts as the
// choice.
QAction* execMenu(QMenu& menu, const QPoint& pos)
{
    if (execOverride())
        return execOverride()(menu, pos);
    return menu.exec(pos);
}

// Runs one step of the menu; a failure shows the procedure error box and the caller goes on.
template <typename Step>
bool guarded(Step&& step)
{
    try {
        step();
        return true;
    } catch (const AppError& e) {
        ShowProcedureError(e.number(), e.description(), kClosingText);
    } catch (const std::exception& e) {
        ShowProcedureError(kUnexpectedErrorNumber, QString::fromLocal8Bit(e.what()), kClosingText);
    }
    return false;
}

void addItem(QMenu& menu, const PopupMenuItem& item)
{
    if (item.kind == PopupMenuItem::Kind::Separator) {
        menu.addSeparator();
        return;
    }
    QAction* action = menu.addAction(item.caption);
    action->setData(item.command);
    // Must come before setChecked, which Qt ignores on an action that is not checkable.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
}

}  // namespace

qint32 ShowPopupMenu(QWidget* owner, const QStringList& items)
{
    QPoint pos;
    guarded([&] { pos = QCursor::pos(); });
    QMenu menu(owner);
    for (const PopupMenuItem& item : ParsePopupMenuItems(items))
        guarded([&] { addItem(menu, item); });
    qint32 chosen = 0;
    guarded([&] {
        // A menu closed without a choice gives a null action, and the result stays 0.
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
