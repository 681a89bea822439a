/*
 * Fills a zip box and an address box from a search window made by an installed factory.
 * SearchZipCode passes the box's text to FindZipCode, which creates the window, lets InitForm
 * search, and shows the window only when the search alone didn't settle it.
 */
#include "ui/ZipCodeLookup.h"

#include <QWidget>

#include "core/modMsgBox.h"
#include "ui/ControlText.h"
#include "ui/ZipCodeWindow.h"

namespace {

constexpr quint8 kNotFound = 0;
constexpr quint8 kOneFound = 1;

ZipCodeWindowFactory::Factory& factory()
{
    static ZipCodeWindowFactory::Factory f;
    return f;
}

void focus(QWidget* control)
{
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

namespace ZipCodeWindowFactory {

void set(Factory f)
{
    factory() = std::move(f);
}

std::unique_ptr<ZipCodeWindow> create()
{
    return factory() ? factory()() : nullptr;
}

}  // namespace ZipCodeWindowFactory

bool FindZipCode(const QString& keyword, QString& zipCode, QString& address)
{
    // The window lives for this call only: unloaded when it goes out of scope, whatever the path.
    const std::unique_ptr<ZipCodeWindow> window = ZipCodeWindowFactory::create();
    if (!window)
        return false;
    const quint8 found = window->InitForm(keyword);
    if (found == kNotFound) {
        MsgInfo(QStringLiteral("해당 주소를 찾을 수 없습니다."));
        return false;
    }
    // With several rows (or an empty keyword, which InitForm answers with 2) the user chooses; an
    // empty Post afterwards means the window was closed without a choice.
    if (found != kOneFound) {
        window->ShowModal();
        if (window->Post().isEmpty())
            return false;
    }
    zipCode = window->Post();
    address = window->Addr();
    return true;
}

void SearchZipCode(QWidget* zipBox, QWidget* addressBox, QWidget* nextControl)
{
    QString zipCode;
    QString address;
    // The results land in local strings first, so a failed lookup touches neither box.
    if (FindZipCode(ControlText(zipBox), zipCode, address)) {
        SetControlText(zipBox, zipCode);
        SetControlText(addressBox, address);
        focus(nextControl);
    } else {
        focus(zipBox);
    }
}
