/*
 * Keeps one map of window factories and one of commands, both keyed by name, so a name may stand
 * in both without conflict.
 */
#include "shell/ChildWindowRegistry.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, ChildWindowRegistry::ChildFactory>& children()
{
    // Built on the first call, so a registration made during static initialisation finds the map
    // ready.
    static QHash<QString, ChildWindowRegistry::ChildFactory> map;
    return map;
}

QHash<QString, ChildWindowRegistry::Command>& commands()
{
    static QHash<QString, ChildWindowRegistry::Command> map;
    return map;
}

}  // namespace

namespace ChildWindowRegistry {

void registerChild(const QString& name, ChildFactory factory)
{
    // A second registration under the same name replaces the first.
    children().insert(name, std::move(factory));
}

void registerCommand(const QString& name, Command command)
{
    commands().insert(name, std::move(command));
}

bool hasChild(const QString& name)
{
    return children().contains(name);
}

bool hasCommand(const QString& name)
{
    return commands().contains(name);
}

QWidget* createChild(const QString& name)
{
    const auto it = children().constFind(name);
    if (it == children().cend())
        return nullptr;
    QWidget* w = (*it)();
    // A factory may itself return null, which the caller cannot tell from an unregistered name.
    if (w)
        w->setObjectName(name);
    return w;
}

bool runCommand(const QString& name, QWidget* mainWindow)
{
    const auto it = commands().constFind(name);
    if (it == commands().cend())
        return false;
    (*it)(mainWindow);
    // True says that the command was found and called, not how it ended.
    return true;
}

void clear()
{
    children().clear();
    commands().clear();
}

}  // namespace ChildWindowRegistry
