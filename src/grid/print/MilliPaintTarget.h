#pragma once
#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <QString>
#include <QtGlobal>

class QPaintDevice;

/// A surface that the millimetre printing (modMy_VBPrintMilli) draws on: the printer, or a page image that
/// stands for one page on screen.
///
/// A target keeps what the drawing routines set on it: the scale unit, the font (name, size in points,
/// bold), the text colour, transparent text and the current position. Positions and sizes are in the
/// scale unit, measured from the top-left corner of the drawing area (on a printer, the corner of its
/// printable area). Line widths are device pixels. Colours are RGB values r + 256·g + 65536·b.
class MilliPaintTarget {
public:
    /// What Line draws between its two corners.
    enum class Shape {
        Line,       ///< a straight line
        Box,        ///< the outline of the rectangle
        FilledBox,  ///< the rectangle filled with the colour
    };

    /// Scale modes: 1 twip, 2 point, 3 pixel, 5 inch, 6 millimetre, 7 centimetre.
    static constexpr int kScaleTwip = 1;
    static constexpr int kScalePoint = 2;
    static constexpr int kScalePixel = 3;
    static constexpr int kScaleInch = 5;
    static constexpr int kScaleMillimetre = 6;
    static constexpr int kScaleCentimetre = 7;

    MilliPaintTarget() = default;
    /// A target that goes away while a job runs on it ends that job's use of it (later drawing fails
    /// with error 91 instead of reaching freed memory).
    virtual ~MilliPaintTarget();
    MilliPaintTarget(const MilliPaintTarget&) = delete;
    MilliPaintTarget& operator=(const MilliPaintTarget&) = delete;

    /// True for a printer, false for a page image.
    virtual bool isPrinter() const { return false; }

    /// Sets the scale unit; any other mode than those above throws AppError 380 and keeps the old one.
    /// Changing the unit does not move the current position's numbers.
    void setScaleMode(int mode);
    int ScaleMode() const { return m_scaleMode; }

    void setFontName(const QString& name) { m_fontName = name; }
    QString FontName() const { return m_fontName; }
    /// Font size in points; a size of 0 or less throws AppError 380.
    void setFontSize(double points);
    double FontSize() const { return m_fontSize; }
    void setFontBold(bool bold) { m_fontBold = bold; }
    bool FontBold() const { return m_fontBold; }
    void setForeColor(quint32 rgb) { m_foreColor = rgb; }
    quint32 ForeColor() const { return m_foreColor; }
    /// Transparent text leaves the drawing under a text visible; opaque text first fills its box with
    /// the surface's background.
    void setFontTransparent(bool transparent) { m_fontTransparent = transparent; }
    bool FontTransparent() const { return m_fontTransparent; }

    double CurrentX() const { return m_currentX; }
    double CurrentY() const { return m_currentY; }
    void setCurrentX(double x) { m_currentX = x; }
    void setCurrentY(double y) { m_currentY = y; }

    /// Width and height of a text in the current font, in the scale unit; 0 for an empty text.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    /// Puts the text with its top-left corner at the current position in the current font and colour,
    /// then moves the current position to the start of the next line (x 0, y one text height lower).
    void Print(const QString& text);
    /// Draws between the corners (x1, y1) and (x2, y2): see Shape. drawWidth is in device pixels and must
    /// be at least 1 (else AppError 380).
    void Line(double x1, double y1, double x2, double y2, int drawWidth, quint32 rgb, Shape shape);
    /// Ends the page. A printer goes on on a new page; a page image keeps its drawing.
    virtual void NewPage() = 0;

    /// The font the texts use now.
    QFont currentFont() const;
    /// Device pixels per scale unit.
    double dotsPerUnitX() const;
    double dotsPerUnitY() const;

protected:
    /// Device resolution in dots per inch.
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    /// The device whose font metrics measure the texts.
    virtual const QPaintDevice* metricsDevice() const = 0;
    /// Draws the text with its top-left corner at the position (scale unit) in currentFont().
    virtual void drawText(const QPointF& topLeft, const QString& text) = 0;
    /// Draws a shape between two corners (scale unit).
    virtual void drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape) = 0;

    /// A position in the scale unit as device pixels.
    QPointF toDots(const QPointF& units) const;

private:
    double unitsPerInch(bool horizontal) const;

    int m_scaleMode = kScaleTwip;
    QString m_fontName;
    double m_fontSize = 9;
    bool m_fontBold = false;
    quint32 m_foreColor = 0;
    bool m_fontTransparent = true;
    double m_currentX = 0;
    double m_currentY = 0;
};

/// A printer as a millimetre-printing target. The copy count and the orientation belong to the printer
/// and stay from one job to the next, as the caller last set them.
class MilliPrinter : public MilliPaintTarget {
public:
    bool isPrinter() const override { return true; }

    /// Makes the program's current printer (FormPrinter::currentPrinterName()) the device of the next
    /// document; a document in progress goes on where it is.
    virtual void useCurrentPrinter() {}
    /// The PDF file that the next document is written to instead of the printer; empty: the printer.
    QString OutputFile() const { return m_outputFile; }
    void setOutputFile(const QString& pdfFile) { m_outputFile = pdfFile; }
    /// The name the print queue lists the next document under; empty: the window printed from.
    QString DocName() const { return m_docName; }
    void setDocName(const QString& name) { m_docName = name; }
    /// Ends the document: what was drawn goes to the printer. Without a document nothing happens.
    virtual void EndDoc() = 0;

    int Copies() const { return m_copies; }
    /// Copies of each page; fewer than 1 throws AppError 380.
    void setCopies(int copies);
    QPageLayout::Orientation Orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }

private:
    int m_copies = 1;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_outputFile;
    QString m_docName;
};
