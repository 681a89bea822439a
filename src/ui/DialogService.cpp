#include "ui/DialogService.h"

#include <QCoreApplication>
#include <QDialog>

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
    std::optional<TypedAheadGuard> guard;
    if (dialog.property(kKeysAfterShown).toBool())
        guard.emplace(dialog, InputClock::program(), TypedAheadGuard::Kind::Window);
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
