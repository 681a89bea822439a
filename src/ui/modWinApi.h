#pragma once
#include <QPoint>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

/// Shows a context menu built from an item list (see ParsePopupMenuItems) at the mouse position, owned
/// by the owner window (may be null), waits for the choice and answers the command number of the chosen
/// item, or 0 when the menu is dismissed (Escape, a click elsewhere). Nothing else is told of the choice.
/// A failure while building or showing the menu shows the procedure error box with the closing text
/// ") in procedure ShowPopupMenu of Module ModWinApi"; a menu that cannot be shown answers 0.
qint32 ShowPopupMenu(QWidget* owner, const QStringList& items);

/// The colour dialog (object name "CommonDialog1") with the title and the colour (&H00BBGGRR) to start
/// from, run through ExecDialog: the chosen colour as &H00BBGGRR, or -1 when the user cancels.
qint64 ShowColorDialog(const QString& title, quint32 color);

namespace PopupMenuSeam {
/// Shows a built menu at a screen position and returns the chosen action (null when dismissed).
using Exec = std::function<QAction*(QMenu& menu, const QPoint& screenPos)>;
/// Replaces the blocking QMenu::exec (tests drive the menu instead); an empty function restores it.
void setExec(Exec exec);
}  // namespace PopupMenuSeam
