/*
 * Keeps the registered factory in a function-local static, created on first use, so registering
 * works at whatever point of program start it happens.
 */
#include "goods/windows/AccountItemPicker.h"

namespace {

AccountItemPickerFactory& registered()
{
    static AccountItemPickerFactory factory;
    return factory;
}

}  // namespace

void RegisterAccountItemPicker(AccountItemPickerFactory factory)
{
    registered() = std::move(factory);
}

std::unique_ptr<AccountItemPicker> MakeAccountItemPicker(QWidget* parent)
{
    if (!registered())
        return nullptr;
    return registered()(parent);
}
