#pragma once
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <memory>

/// A printer that writes an A4 PDF file: what the tests print on in place of a printer.
inline std::unique_ptr<QPrinter> pdfPrinterTo(const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}
