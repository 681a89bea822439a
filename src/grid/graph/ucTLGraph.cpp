/*
 * Paints labelled values as bars, a line or both, on the widget and on paper through the same
 * renderPage. That function cuts one page out of the stored points, divides the values by the
 * unit, and passes this list with a PageLayout to three drawing steps. The axis step must run
 * first, because it sets the value range that the series and label steps use to turn values into
 * heights. Setters and AddValue just store state, so a change needs DrawGraph to bring the page
 * number back into range and queue a repaint.
 */
#include "grid/graph/ucTLGraph.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "grid/print/CurrentPrinter.h"
#include "ui/Twips.h"

namespace {

struct Unit {
    const char* name;
    double divisor;
};

// The position in this table is the data unit's index, shared by names and divisors, so reordering
// rows changes what a stored index means. The first row is also the fallback for an index out of
// range. With index 3 a value of 2500000 is drawn as 2.5.
const Unit kUnits[] = {
    {"원", 1},
    {"천원", 1000},
    {"만원", 10000},
    {"백만원", 1000000},
};

const QString kGraphFont = QStringLiteral("굴림");

// A round step for about five intervals between low and high.
double niceStep(double low, double high)
{
    // Needs high above low, since equal bounds would give log10(0). For 0 to 1200, raw is 240,
    // magnitude 100 and norm 2.4, so the factor is 5 and the step 500.
    const double raw = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double factor = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return factor * magnitude;
}

QString numberText(double value)
{
    // The tolerance lets a value that misses a whole number by rounding error still print without
    // decimals.
    const bool whole = std::fabs(value - std::round(value)) < 1e-9;
    return DUTextFormat::FormatValue(value, whole ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}

QFont graphFont(double points, bool bold = false)
{
    QFont font(kGraphFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

// Everything one page's drawing needs, in device pixels.
class ucTLGraph::PageLayout {
public:
    // Pixel constants are meant for 96 dpi and multiplied by the scale, so a 600 dpi printer uses
    // 6.25 and keeps the same proportions.
    PageLayout(QPainter& painter, const QRectF& area, double marginBottomTwips)
        : m_painter(painter), m_scale(painter.device()->logicalDpiY() / 96.0)
    {
        const QFontMetricsF metrics(graphFont(9), painter.device());
        m_textHeight = metrics.height();
        // A twip is 1/1440 inch: 500 twips at 96 dpi leave about 33 pixels.
        const double bottomRoom = std::max(0.0, marginBottomTwips) * painter.device()->logicalDpiY() / 1440.0;
        // The left 70 units hold the axis numbers and 10 stay free on the right. The 2.5 text
        // lines on top hold the unit caption and a value written above the highest point.
        m_plot = QRectF(area.left() + 70 * m_scale, area.top() + 2.5 * m_textHeight, area.width() - 80 * m_scale,
                        area.height() - 2.5 * m_textHeight - bottomRoom);
        // A large bottom margin in a low window could make the height zero or negative, which
        // would turn the axis upside down.
        if (m_plot.height() < m_textHeight)
            m_plot.setHeight(m_textHeight);
    }

    QPainter& painter() const { return m_painter; }
    const QRectF& plot() const { return m_plot; }
    double scale() const { return m_scale; }
    double textHeight() const { return m_textHeight; }

    void setRange(double low, double high)
    {
        m_low = low;
        m_high = high;
    }
    // Device y grows downwards, so the height is taken off the bottom. With a range of 0 to 40,
    // the value 10 lies a quarter of the way up. Equal bounds would divide by zero.
    double yOf(double value) const { return m_plot.bottom() - (value - m_low) / (m_high - m_low) * m_plot.height(); }
    /// The page's points share the plot's width.
    double slot(size_t count) const { return m_plot.width() / double(std::max<size_t>(1, count)); }
    // Half a slot is added to reach the middle: five points on a width of 500 have their centres
    // at 50, 150, 250, 350 and 450 from the left edge.
    double centre(size_t index, size_t count) const { return m_plot.left() + (double(index) + 0.5) * slot(count); }

private:
    QPainter& m_painter;
    double m_scale;
    double m_textHeight;
    QRectF m_plot;
    double m_low = 0;
    double m_high = 1;
};

ucTLGraph::ucTLGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TLGraph"));
    // Qt then skips erasing the background, which relies on renderPage filling the whole widget
    // white.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The order must match GraphTypeIndex, because the position in the list is used as the type.
QStringList ucTLGraph::graphTypeNames()
{
    return {QStringLiteral("막대그래프"), QStringLiteral("꺾은선그래프"), QStringLiteral("막대+꺾은선그래프")};
}

QStringList ucTLGraph::dataUnitNames()
{
    QStringList names;
    for (const Unit& unit : kUnits)
        names << QString::fromUtf8(unit.name);
    return names;
}

double ucTLGraph::dataUnitDivisor(qint32 index)
{
    if (index < 0 || index >= qint32(std::size(kUnits)))
        return kUnits[0].divisor;
    return kUnits[index].divisor;
}

// Clearing and refilling moves the list's current index, so handlers connected to it may run
// during this call.
void ucTLGraph::FillGraphTypes(QComboBox* list) const
{
    if (!list)
        return;
    list->clear();
    list->addItems(graphTypeNames());
}

void ucTLGraph::FillDataUnits(QComboBox* list) const
{
    if (!list)
        return;
    list->clear();
    list->addItems(dataUnitNames());
}

// Keeps the undivided value, so the unit can change later without loss. No repaint is requested
// here.
void ucTLGraph::AddValue(double value, const QString& label)
{
    m_points.push_back({value, label});
}

void ucTLGraph::ClearValues()
{
    m_points.clear();
    m_page = 1;
    update();
}

int ucTLGraph::PageCount() const
{
    const int cols = colsPerPage();
    // Rounds up: 101 points at 50 per page give 150 / 50 = 3 pages. No points give 0, which the
    // next line raises to 1.
    const int pages = (int(m_points.size()) + cols - 1) / cols;
    return std::max(1, pages);
}

void ucTLGraph::DrawGraph(int page)
{
    m_page = std::clamp(page, 1, PageCount());
    update();
}

void ucTLGraph::DrawGraph()
{
    // Passing the current page through the clamp again matters when more points per page have
    // reduced the page count.
    DrawGraph(m_page);
}

void ucTLGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    renderPage(painter, QRectF(rect()), m_page);
}

void ucTLGraph::renderPage(QPainter& painter, const QRectF& area, int page) const
{
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(graphFont(9));
    PageLayout layout(painter, area, m_marginBottom);
    const int cols = colsPerPage();
    // Clamped here too, since the points per page may have changed after m_page was set. Page 3 of
    // 120 points at 50 per page covers indexes 100 to 119.
    const int first = (std::clamp(page, 1, PageCount()) - 1) * cols;
    const int last = std::min(int(m_points.size()), first + cols);
    const double divisor = dataUnitDivisor(m_dataUnit);
    std::vector<Point> shown;
    for (int i = first; i < last; ++i)
        shown.push_back({m_points[size_t(i)].value / divisor, m_points[size_t(i)].label});

    drawValueAxis(layout, area, shown);
    drawSeries(layout, shown);
    drawLabels(layout, area, shown);
    painter.restore();
}

void ucTLGraph::drawValueAxis(PageLayout& layout, const QRectF& area, const std::vector<Point>& shown) const
{
    // Starting both bounds at 0 keeps the zero line inside the range, even when all values have
    // the same sign.
    double low = 0;
    double high = 0;
    for (const Point& p : shown) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    // Reached when the page is empty or holds zeros alone; the axis then runs from 0 to 1.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(low, high);
    // Widens both ends to whole steps, so 0 to 1200 with step 500 becomes 0 to 1500 and ticks fall
    // on the plot's edges.
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    layout.setRange(low, high);

    QPainter& painter = layout.painter();
    const QRectF plot = layout.plot();
    const double s = layout.scale();
    const double th = layout.textHeight();
    // Applies the same fallback as dataUnitDivisor, so caption and values agree and at() gets a
    // valid index.
    const int unitIndex = (m_dataUnit < 0 || m_dataUnit >= qint32(std::size(kUnits))) ? 0 : m_dataUnit;
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left() + 4 * s, area.top() + 0.5 * th, area.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("(단위: ") + dataUnitNames().at(unitIndex) + QStringLiteral(")"));
    // The value labels always, the horizontal lines when asked for.
    for (double tick = low; tick <= high + step / 2; tick += step) {
        const double y = layout.yOf(tick);
        if (m_horzLines) {
            painter.setPen(QPen(QColor(200, 200, 200), 1 * s));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - th / 2, plot.left() - area.left() - 6 * s, th),
                         Qt::AlignRight | Qt::AlignVCenter, numberText(std::fabs(tick) < step / 1e6 ? 0 : tick));
    }
    painter.setPen(QPen(Qt::black, 1 * s));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.drawLine(QPointF(plot.left(), layout.yOf(0)), QPointF(plot.right(), layout.yOf(0)));
}

void ucTLGraph::drawSeries(PageLayout& layout, const std::vector<Point>& shown) const
{
    QPainter& painter = layout.painter();
    const double s = layout.scale();
    const double zero = layout.yOf(0);
    const QColor barColor = colorFromBgr(m_barColor & 0xFFFFFF);
    const QColor lineColor = colorFromBgr(m_lineColor & 0xFFFFFF);
    // Testing for "not a line" makes an unknown type index draw bars.
    const bool bars = m_graphType != kLine;
    const bool line = m_graphType == kLine || m_graphType == kBarsAndLine;
    // A bar never grows wider than a hand's breadth.
    const double halfBar = std::min(layout.slot(shown.size()) * 0.3, 30 * s);
    QPolygonF points;
    for (size_t i = 0; i < shown.size(); ++i) {
        const QPointF at(layout.centre(i, shown.size()), layout.yOf(shown[i].value));
        if (bars) {
            painter.setPen(QPen(barColor, 1 * s));
            painter.setBrush(m_barFill ? QBrush(barColor) : QBrush(Qt::NoBrush));
            // Ordering the two heights lets a negative value's bar hang down from the zero line.
            painter.drawRect(
                QRectF(QPointF(at.x() - halfBar, std::min(at.y(), zero)), QPointF(at.x() + halfBar, std::max(at.y(), zero))));
        }
        points << at;
    }
    // The line is drawn after the loop so that it lies over the bars. A single point has no
    // segment and shows as its dot.
    if (!line || points.isEmpty())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(lineColor, 2 * s));
    painter.drawPolyline(points);
    painter.setBrush(lineColor);
    for (const QPointF& at : points)
        painter.drawEllipse(at, 2.5 * s, 2.5 * s);
}

void ucTLGraph::drawLabels(PageLayout& layout, const QRectF& area, const std::vector<Point>& shown) const
{
    QPainter& painter = layout.painter();
    const QRectF plot = layout.plot();
    const double s = layout.scale();
    const double th = layout.textHeight();
    const double slot = layout.slot(shown.size());
    // Measured for the painter's device, so labels are shortened to the right width on a printer
    // as well.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.setPen(Qt::black);
    for (size_t i = 0; i < shown.size(); ++i) {
        const double centre = layout.centre(i, shown.size());
        if (m_showValues) {
            const double y = layout.yOf(shown[i].value);
            painter.drawText(QRectF(centre - slot, y - th - 2 * s, 2 * slot, th), Qt::AlignHCenter | Qt::AlignBottom,
                             numberText(shown[i].value));
        }
        if (m_rotateLabels) {
            painter.save();
            // After the quarter turn, text runs downwards and its line height extends to the left,
            // so starting half a line right of the centre puts the label under its point.
            painter.translate(centre + th / 2, plot.bottom() + 4 * s);
            painter.rotate(90);
            painter.drawText(QRectF(0, 0, area.bottom() - plot.bottom(), th), Qt::AlignLeft | Qt::AlignVCenter, shown[i].label);
            painter.restore();
        } else {
            painter.drawText(QRectF(centre - slot / 2, plot.bottom() + 4 * s, slot, th), Qt::AlignHCenter | Qt::AlignTop,
                             metrics.elidedText(shown[i].label, Qt::ElideRight, slot));
        }
    }
}

void ucTLGraph::PrintGraph(const QString& title)
{
    std::unique_ptr<QPrinter> printer = CurrentPrinter::make();
    // Set before painting begins and before the width and height are read, so the page rectangle
    // is landscape.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw AppError(482, QStringLiteral("Printer error"));
    const QFont titleFont = graphFont(16, true);
    const double titleHeight = QFontMetricsF(titleFont, printer.get()).height() * 1.5;
    const QRectF page(QPointF(0, 0), QSizeF(printer->width(), printer->height()));
    for (int p = 1; p <= PageCount(); ++p) {
        // The first page is already open after begin, so a new one is started just between pages
        // and no blank sheet follows the last.
        if (p > 1)
            printer->newPage();
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(page.left(), page.top(), page.width(), titleHeight), Qt::AlignCenter, title);
        renderPage(painter, page.adjusted(0, titleHeight, 0, 0), p);
    }
    painter.end();
}
