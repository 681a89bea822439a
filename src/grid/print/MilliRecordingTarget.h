#pragma once
#include <QImage>
#include <QString>

#include <vector>

#include "grid/print/MilliPaintTarget.h"

/// A millimetre-printing target that records what is drawn on it instead of drawing: the texts and
/// shapes with their positions in the scale unit, fonts and pages, the new pages and the ends of the
/// document. It serves as the printer or as a preview surface in tests of the callers' layouts. Text
/// metrics are the real ones of the fonts at the resolution given.
class MilliRecordingTarget final : public MilliPrinter {
public:
    struct Text {
        int page = 1;  ///< pages counted by this target's NewPage calls, from 1
        double x = 0;  ///< left edge, scale unit
        double y = 0;  ///< top edge, scale unit
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        quint32 color = 0;
    };
    struct Drawing {
        int page = 1;
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        int drawWidth = 1;
        quint32 color = 0;
        Shape shape = Shape::Line;
    };

    explicit MilliRecordingTarget(double dotsPerInch = 600);

    const std::vector<Text>& texts() const { return m_texts; }
    const std::vector<Drawing>& drawings() const { return m_drawings; }
    /// NewPage calls so far.
    int newPages() const { return m_page - 1; }
    /// EndDoc calls so far.
    int endDocs() const { return m_endDocs; }
    /// useCurrentPrinter calls so far.
    int printerSelections() const { return m_selections; }

    void useCurrentPrinter() override { ++m_selections; }
    void NewPage() override { ++m_page; }
    void EndDoc() override { ++m_endDocs; }

protected:
    double dpiX() const override { return m_dpi; }
    double dpiY() const override { return m_dpi; }
    const QPaintDevice* metricsDevice() const override { return &m_metrics; }
    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape) override;

private:
    double m_dpi;
    QImage m_metrics;
    std::vector<Text> m_texts;
    std::vector<Drawing> m_drawings;
    int m_page = 1;
    int m_endDocs = 0;
    int m_selections = 0;
};
