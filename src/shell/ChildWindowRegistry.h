#pragma once
#include <QString>

#include <functional>

class QWidget;

/// The windows the main window opens, by class name ("FrmClient_Admin", "FrmReport_1", ...).
/// Each subsystem registers the windows it builds when the program starts; a menu command or toolbar
/// button whose window is not registered stays disabled.
namespace ChildWindowRegistry {

/// Makes a new instance of a list, ledger or report window (shown as an MDI child).
using ChildFactory = std::function<QWidget*()>;
/// Runs a modal dialog or a tool command with the main window as its owner.
using Command = std::function<void(QWidget* mainWindow)>;

void registerChild(const QString& name, ChildFactory factory);
void registerCommand(const QString& name, Command command);
bool hasChild(const QString& name);
bool hasCommand(const QString& name);
/// A new instance of the window, or nullptr when none is registered. Its objectName is the name.
QWidget* createChild(const QString& name);
/// Runs the command; false when none is registered.
bool runCommand(const QString& name, QWidget* mainWindow);
/// Forgets every registration (tests).
void clear();

}  // namespace ChildWindowRegistry
