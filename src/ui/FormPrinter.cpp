/*
 * Holds one printer name for the whole process and replaces it when a window's stored choice is
 * installed. Selection and the public list both read printers through one replaceable source, so
 * they follow the same override. Job titles are worked out separately, by walking up the widget
 * tree.
 */
#include "ui/FormPrinter.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QWidget>

#include <exception>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"

namespace {

QString& currentPrinter()
{
    static QString name;
    return name;
}

FormPrinter::PrinterListSource& listOverride()
{
    static FormPrinter::PrinterListSource source;
    return source;
}

QStringList installedPrinters()
{
    // An empty std::function tests false, which selects Qt's list; nothing is cached, so each call
    // asks the source again.
    return listOverride() ? listOverride()() : QPrinterInfo::availablePrinterNames();
}

}  // namespace

void SetFormPrinter(const QString& windowKey)
{
    QStringList printers;
    try {
        printers = installedPrinters();
    } catch (const std::exception&) {
        MsgPlain(QStringLiteral("정상적으로 수행할 수 없습니다.\r\n\r\n프린터가 설치되어있는지 확인하세요."));
        return;
    }
    if (printers.isEmpty()) {
        MsgPlain(QStringLiteral("연결된 프린트기가 없습니다. 프린트 연결 후 재시작 하세요."));
        return;
    }
    const QString wanted =
        GetSetting(g_sAppTitle, QStringLiteral("config"), windowKey + QStringLiteral("_Printer"), QStringLiteral("0"));
    // The match is exact and case-sensitive: a stored "Laser" does not select "LASER", and the
    // name set for an earlier window stays in force.
    if (printers.contains(wanted))
        currentPrinter() = wanted;
}

namespace FormPrinter {

QString currentPrinterName()
{
    return currentPrinter();
}

void setCurrentPrinterName(const QString& deviceName)
{
    currentPrinter() = deviceName;
}

QStringList installedPrinterNames()
{
    return installedPrinters();
}

void setPrinterListSource(PrinterListSource source)
{
    listOverride() = std::move(source);
}

}  // namespace FormPrinter

QString FormPrinter::JobTitle(const QWidget* from)
{
    const QWidget* start = from ? from : QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // The walk goes past window borders to the owner: an untitled dialog whose parent is titled
    // "Orders[*]" yields "Orders".
    for (const QWidget* w = start; w; w = w->parentWidget()) {
        // A window's title may carry the mark of unsaved changes, which is no part of its name.
        const QString title = QString(w->windowTitle()).remove(QStringLiteral("[*]")).trimmed();
        if (!title.isEmpty())
            return title;
    }
    return g_sAppTitle;
}
