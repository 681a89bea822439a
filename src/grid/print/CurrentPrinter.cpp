#include "grid/print/CurrentPrinter.h"

#include <QPrinter>

#include "ui/FormPrinter.h"

namespace {

CurrentPrinter::Factory& factoryOverride()
{
    static CurrentPrinter::Factory factory;
    return factory;
}

}  // namespace

namespace CurrentPrinter {

std::unique_ptr<QPrinter> make()
{
    std::unique_ptr<QPrinter> printer;
    if (factoryOverride()) {
        printer = factoryOverride()();
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A fresh QPrinter already stands for the system's default printer; an empty name given to it
        // would turn it into a PDF writer instead.
        const QString name = FormPrinter::currentPrinterName();
        if (!name.isEmpty())
            printer->setPrinterName(name);
    }
    // The print queue lists the job under the window it is printed from.
    if (printer && printer->docName().isEmpty())
        printer->setDocName(FormPrinter::JobTitle());
    return printer;
}

void setFactory(Factory factory)
{
    factoryOverride() = std::move(factory);
}

}  // namespace CurrentPrinter
