#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

/// Chooses the printer of the program's following print jobs for a window: the installed printer whose
/// device name equals the settings entry application title / "config" / windowKey + "_Printer" (read
/// with "0" when missing). When none matches, the current printer stays.
/// With no printer installed it shows "연결된 프린트기가 없습니다. 프린트 연결 후 재시작 하세요." and
/// changes nothing; when the printer list cannot be read it shows "정상적으로 수행할 수 없습니다." and,
/// after two line breaks, "프린터가 설치되어있는지 확인하세요." (both OK, no icon, application title).
void SetFormPrinter(const QString& windowKey);

namespace FormPrinter {
/// The device name of the printer the program's print jobs use; "" means the system's default printer.
QString currentPrinterName();
void setCurrentPrinterName(const QString& deviceName);

/// The installed printers' device names, in their order, from the installed list source (it may throw
/// AppError when the list cannot be read).
QStringList installedPrinterNames();

/// The source of the installed printers' device names. By default QPrinterInfo's list; tests install
/// their own (a source may throw AppError to stand for a list that cannot be read). An empty function
/// restores the default.
using PrinterListSource = std::function<QStringList()>;
void setPrinterListSource(PrinterListSource source);

/// The name a print job is listed under in the print queue: the title of the window that `from` stands
/// in (the nearest widget above it that has a title, so an MDI child's own title), or, without `from`,
/// of the window of the widget with the focus; the application's title where none has one.
QString JobTitle(const QWidget* from = nullptr);
}  // namespace FormPrinter
