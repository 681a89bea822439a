#pragma once
#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QPainter;

/// The graph control: a series of labelled values drawn as bars, a line or both, a page of columns at a
/// time, painted by the widget itself and printed on the current printer.
///
/// The display follows the properties set on it at the next DrawGraph. A page holds ColsPerPage points;
/// the last page may be partly empty, and a graph without points still has one (empty) page. Values are
/// shown divided by the data unit's divisor. The bottom margin (twips) is the room below the plot for the
/// labels. Colours are RGB values r + 256·g + 65536·b.
class ucTLGraph : public QWidget {
    Q_OBJECT
public:
    /// Graph types, the index of each in FillGraphTypes' list.
    enum GraphTypeIndex : qint32 { kBars = 0, kLine = 1, kBarsAndLine = 2 };

    explicit ucTLGraph(QWidget* parent = nullptr);

    /// The graph types' names in list order, and the data units' names and divisors.
    static QStringList graphTypeNames();
    static QStringList dataUnitNames();
    static double dataUnitDivisor(qint32 index);

    /// Index in the graph-type list; an index outside it acts as bars.
    void setGraphType(qint32 index) { m_graphType = index; }
    qint32 GraphType() const { return m_graphType; }
    /// Index in the data-unit list; an index outside it acts as the first unit.
    void setDataUnit(qint32 index) { m_dataUnit = index; }
    qint32 DataUnit() const { return m_dataUnit; }
    /// Points per page; below 1 acts as 1.
    void setColsPerPage(int cols) { m_colsPerPage = cols; }
    int ColsPerPage() const { return m_colsPerPage; }
    /// Room below the plot, twips; below 0 acts as 0.
    void setMarginBottom(qint32 twips) { m_marginBottom = twips; }
    qint32 MarginBottom() const { return m_marginBottom; }
    void setShowValues(bool on) { m_showValues = on; }
    bool ShowValues() const { return m_showValues; }
    void setHorzLines(bool on) { m_horzLines = on; }
    bool HorzLines() const { return m_horzLines; }
    void setBarFill(bool on) { m_barFill = on; }
    bool BarFill() const { return m_barFill; }
    void setRotateLabels(bool on) { m_rotateLabels = on; }
    bool RotateLabels() const { return m_rotateLabels; }
    void setBarColor(quint32 rgb) { m_barColor = rgb; }
    quint32 BarColor() const { return m_barColor; }
    void setLineColor(quint32 rgb) { m_lineColor = rgb; }
    quint32 LineColor() const { return m_lineColor; }

    /// Fills a drop-down list with the graph types (or data units), replacing its items; nothing is chosen
    /// in it afterwards but the first item.
    void FillGraphTypes(QComboBox* list) const;
    void FillDataUnits(QComboBox* list) const;

    void AddValue(double value, const QString& label);
    void ClearValues();
    qint32 DataCount() const { return qint32(m_points.size()); }
    /// Pages at the present points per page, at least 1.
    int PageCount() const;

    /// Shows a page (brought into 1 .. PageCount) with the present properties.
    void DrawGraph(int page);
    /// Shows the current page again with the present properties.
    void DrawGraph();
    int CurrentPage() const { return m_page; }

    /// Prints every page on the program's current printer, landscape, each under the title. A printer
    /// that cannot start throws AppError 482.
    void PrintGraph(const QString& title);

    /// Paints one page into the area (device pixels of the painter's device) on a white ground.
    void renderPage(QPainter& painter, const QRectF& area, int page) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Point {
        double value;
        QString label;
    };

    class PageLayout;

    int colsPerPage() const { return m_colsPerPage < 1 ? 1 : m_colsPerPage; }
    void drawValueAxis(PageLayout& layout, const QRectF& area, const std::vector<Point>& shown) const;
    void drawSeries(PageLayout& layout, const std::vector<Point>& shown) const;
    void drawLabels(PageLayout& layout, const QRectF& area, const std::vector<Point>& shown) const;

    std::vector<Point> m_points;
    qint32 m_graphType = kBars;
    qint32 m_dataUnit = 0;
    int m_colsPerPage = 50;
    qint32 m_marginBottom = 500;
    bool m_showValues = false;
    bool m_horzLines = true;
    bool m_barFill = true;
    bool m_rotateLabels = false;
    quint32 m_barColor = 255;
    quint32 m_lineColor = 16711680;
    int m_page = 1;
};
