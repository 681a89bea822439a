#include "ui/DialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <deque>
#include <optional>

#include "ui/InputClock.h"
#include "ui/TypedAheadGuard.h"

namespace {

const char* const kKeysAfterShown = "equipKeysAfterShown";

std::deque<DialogService::Driver>& drivers()
{
    static std::deque<DialogService::Driver> queue;
    return queue;
}

DialogService::Driver& unexpectedHandler()
{
    static DialogService::Driver handler;
    return handler;
}

/// Notes a command of the clerk's while the program takes it in, until the event loop turns again: a
/// click of the mouse, a key in a menu, a keyboard shortcut. A window that opens meanwhile was opened by
/// the command.
class CommandInHand final : public QObject {
public:
    static CommandInHand& instance()
    {
        static CommandInHand* watch = nullptr;
        if (!watch) {
            watch = new CommandInHand;
            watch->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return *watch;
    }
    bool inHand() const { return m_inHand; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (watched->isWidgetType())
                noteCommand();
            return false;
        case QEvent::KeyPress:
            if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
                noteCommand();
            return false;
        case QEvent::Shortcut: noteCommand(); return false;
        default: return false;
        }
    }

private:
    void noteCommand()
    {
        if (m_inHand)
            return;
        m_inHand = true;
        QTimer::singleShot(0, this, [this] { m_inHand = false; });
    }

    bool m_inHand = false;
};

/// Whether the clerk asked for the window being opened: the program runs what the clerk asks for from a
/// command (a click on a button, a menu or a list's row; a menu's key; a shortcut) or from a button
/// pressed by its key (a function key or an access key gives its button the focus before it clicks it;
/// Enter or a blank on a button that has the focus), so that the button has the focus as the window opens.
/// A window that opens while a box or a list has the focus and no command is being taken in came of typing
/// (a lookup on Enter, the stored record a list opens on Enter) or of the program itself.
bool askedFor(const QDialog& dialog)
{
    if (CommandInHand::instance().inHand())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus && dialog.parentWidget())
        focus = dialog.parentWidget()->window()->focusWidget();
    return qobject_cast<const QAbstractButton*>(focus) != nullptr;
}

int drive(QDialog& dialog, const DialogService::Driver& driver)
{
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QCoreApplication::processEvents();
    driver(dialog);
    const int result = dialog.result();
    dialog.hide();
    return result;
}

}  // namespace

int ExecDialog(QDialog& dialog)
{
    // A window the clerk did not ask for takes only the keys pressed once the clerk has seen it; one asked
    // for takes them all, or, when it is marked so, those pressed after it showed.
    std::optional<TypedAheadGuard> guard;
    if (!askedFor(dialog))
        guard.emplace(dialog, InputClock::program(), TypedAheadGuard::Kind::Window, TypedAheadGuard::Takes::KeysOnceSeen);
    else if (dialog.property(kKeysAfterShown).toBool())
        guard.emplace(dialog, InputClock::program(), TypedAheadGuard::Kind::Window, TypedAheadGuard::Takes::KeysAfterShown);
    if (!drivers().empty()) {
        DialogService::Driver driver = std::move(drivers().front());
        drivers().pop_front();
        return drive(dialog, driver);
    }
    if (unexpectedHandler())
        return drive(dialog, unexpectedHandler());
    return dialog.exec();
}

void TakeOnlyKeysPressedAfterShown(QDialog& dialog, bool only)
{
    dialog.setProperty(kKeysAfterShown, only);
}

namespace DialogService {

void watchCommands()
{
    CommandInHand::instance();
}

void pushDriver(Driver driver)
{
    drivers().push_back(std::move(driver));
}

int pendingDrivers()
{
    return static_cast<int>(drivers().size());
}

void clearDrivers()
{
    drivers().clear();
}

void setUnexpectedDialogHandler(Driver handler)
{
    unexpectedHandler() = std::move(handler);
}

}  // namespace DialogService
