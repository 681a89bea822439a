/*
 * Opens a document lazily: drawing and new pages go through painter(), which configures the
 * QPrinter and begins painting if no document is active. Measuring needs only printer(), so text
 * can be measured without starting a document. An active painter is the sole mark of an open
 * document.
 */
#include "grid/print/MilliPrinterTarget.h"

#include <QPageLayout>
#include <QPrinter>

#include "core/AppError.h"
#include "grid/print/CurrentPrinter.h"
#include "grid/print/MilliPaintDrawing.h"

MilliPrinterTarget::MilliPrinterTarget() = default;

MilliPrinterTarget::~MilliPrinterTarget()
{
    if (m_painter.isActive())
        m_painter.end();
}

// Const because the measuring methods are const; the printer is created on first use.
QPrinter& MilliPrinterTarget::printer() const
{
    if (!m_printer)
        m_printer = CurrentPrinter::make();
    return *m_printer;
}

void MilliPrinterTarget::useCurrentPrinter()
{
    // Replacing the printer during a document would destroy the device the painter is drawing on.
    if (!m_painter.isActive())
        m_printer = CurrentPrinter::make();
}

QPainter& MilliPrinterTarget::painter()
{
    if (m_painter.isActive())
        return m_painter;
    QPrinter& p = printer();
    // All settings come before begin, since the print job takes them when it starts.
    if (!OutputFile().isEmpty()) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(OutputFile());
    }
    if (!DocName().isEmpty())
        p.setDocName(DocName());
    p.setCopyCount(Copies());
    p.setPageOrientation(Orientation());
    // The drawing area starts at the printable area's corner, as on the printers the layouts were made for.
    p.setFullPage(false);
    p.setPageMargins(p.pageLayout().minimumMargins(), p.pageLayout().units());
    if (!m_painter.begin(&p))
        throw AppError(482, QStringLiteral("Printer error"));
    return m_painter;
}

void MilliPrinterTarget::NewPage()
{
    // Opens the document if needed; called first, NewPage therefore leaves an empty page before
    // the new one.
    QPainter& active = painter();
    Q_UNUSED(active);
    // Set before newPage, because a QPrinter applies a changed orientation from the next page on.
    printer().setPageOrientation(Orientation());
    if (!printer().newPage())
        throw AppError(482, QStringLiteral("Printer error"));
}

void MilliPrinterTarget::EndDoc()
{
    // Ending the painter finishes the job. The QPrinter is kept, and later drawing would open
    // another document on it.
    if (m_painter.isActive())
        m_painter.end();
}

double MilliPrinterTarget::dpiX() const
{
    return printer().logicalDpiX();
}

double MilliPrinterTarget::dpiY() const
{
    return printer().logicalDpiY();
}

const QPaintDevice* MilliPrinterTarget::metricsDevice() const
{
    return &printer();
}

void MilliPrinterTarget::drawText(const QPointF& topLeft, const QString& text)
{
    MilliPaintDrawing::text(painter(), toDots(topLeft), text, currentFont(), ForeColor(), FontTransparent(), Qt::white);
}

void MilliPrinterTarget::drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape)
{
    MilliPaintDrawing::shape(painter(), toDots(from), toDots(to), drawWidth, rgb, shape);
}
