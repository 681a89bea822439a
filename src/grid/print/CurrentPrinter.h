#pragma once
#include <functional>
#include <memory>

class QPrinter;

/// The printer that the millimetre printing and the graph print on: the program's current printer
/// (FormPrinter::currentPrinterName(); an empty name is the system's default printer), at high
/// resolution. Each document gets a fresh QPrinter from here.
namespace CurrentPrinter {

/// A new printer for the current printer name, its job named after the window printed from
/// (FormPrinter::JobTitle()).
std::unique_ptr<QPrinter> make();

/// Makes the printers in place of the default (tests give PDF printers). An empty function restores the
/// default.
using Factory = std::function<std::unique_ptr<QPrinter>()>;
void setFactory(Factory factory);

}  // namespace CurrentPrinter
