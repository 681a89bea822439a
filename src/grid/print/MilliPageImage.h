#pragma once
#include <QColor>
#include <QImage>

#include "grid/print/MilliPaintTarget.h"

/// One page on screen as a millimetre-printing target: an image at the screen's resolution that keeps
/// its drawing (the page preview's paper). A new page changes nothing on it.
class MilliPageImage : public MilliPaintTarget {
public:
    /// A page of the size in twips, filled with the background colour.
    MilliPageImage(int widthTwips, int heightTwips, const QColor& background = Qt::white);

    /// Gives the page a new size (twips); the drawing starts again on an empty page.
    void setPageSize(int widthTwips, int heightTwips);
    int pageWidthTwips() const { return m_widthTwips; }
    int pageHeightTwips() const { return m_heightTwips; }
    QColor background() const { return m_background; }

    /// The page as drawn so far.
    const QImage& image() const { return m_image; }

    void NewPage() override {}

protected:
    /// Told after every change of the image.
    virtual void pageChanged() {}

    double dpiX() const override { return m_dpiX; }
    double dpiY() const override { return m_dpiY; }
    const QPaintDevice* metricsDevice() const override { return &m_image; }
    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape) override;

private:
    int m_widthTwips;
    int m_heightTwips;
    QColor m_background;
    double m_dpiX = 96;
    double m_dpiY = 96;
    QImage m_image;
};
