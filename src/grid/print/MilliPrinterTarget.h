#pragma once
#include <QPainter>

#include <memory>

#include "grid/print/MilliPaintTarget.h"

class QPrinter;

/// The program's printer as a millimetre-printing target, on a QPrinter.
///
/// Each document gets a fresh QPrinter for the current printer (CurrentPrinter::make()) when
/// useCurrentPrinter is called outside a document. The document begins with the first text, line or new
/// page, taking the copy count, the orientation and the output file set by then; EndDoc sends it.
/// Positions are measured from the corner of the printable area. A printer that cannot start a document
/// throws AppError 482.
class MilliPrinterTarget final : public MilliPrinter {
public:
    MilliPrinterTarget();
    ~MilliPrinterTarget() override;

    void useCurrentPrinter() override;
    void NewPage() override;
    void EndDoc() override;

    /// True while a document is open.
    bool documentActive() const { return m_painter.isActive(); }

protected:
    double dpiX() const override;
    double dpiY() const override;
    const QPaintDevice* metricsDevice() const override;
    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape) override;

private:
    QPrinter& printer() const;
    QPainter& painter();

    mutable std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
};
