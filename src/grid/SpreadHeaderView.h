#pragma once
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <vector>

class SpreadModel;

/// The column header of a grid: one to three header rows with their texts and joined cells, shaded in the
/// header colours. Resizing and clicking work as in any QHeaderView; only the painting is the grid's own.
class SpreadHeaderView : public QHeaderView {
    Q_OBJECT
public:
    SpreadHeaderView(SpreadModel* model, QWidget* parent = nullptr);

    /// Height of one header row in pixels.
    void setRowHeightPixels(int px);
    int rowHeightPixels() const { return m_rowPx; }
    void setColors(const QColor& shadow, const QColor& text);
    QColor shadowColor() const { return m_shadow; }
    QColor textColor() const { return m_text; }
    /// Header row (grid coordinates -1000..) at a y position of the header, or 0 when outside.
    int headerRowAt(int y) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCell(QPainter& p, const QRect& rect, int col, int row) const;

    SpreadModel* m_model;
    int m_rowPx = 20;
    QColor m_shadow{204, 226, 244};
    QColor m_text{0, 0, 0};
};

/// The row headers of a grid: the row-header column's texts, or the row numbers, centred on the header
/// shading.
class SpreadRowHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SpreadRowHeaderView(QWidget* parent = nullptr);
    void setColors(const QColor& shadow, const QColor& text);

    /// A joined block of row-header cells: first column (0 = the leftmost) and row (0-based), extents.
    struct Span {
        int col = 0, row = 0, cols = 1, rows = 1;
    };
    /// Several row-header columns, each of a width in pixels, with texts per (column, row) and joined
    /// blocks. The texts of column 0 are the model's row headers (the row numbers unless set); the others
    /// are kept here. One column without joined cells paints as a plain header.
    void setColumnWidths(const std::vector<int>& widths);
    const std::vector<int>& columnWidths() const { return m_widths; }
    void setCellText(int col, int row, const QString& text);
    QString cellText(int col, int row) const;
    void addSpan(const Span& span);
    void clearSpans();
    const std::vector<Span>& spans() const { return m_spans; }
    /// The block that covers (col, row): its own 1 x 1 block when no span does.
    Span blockAt(int col, int row) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool ownLayout() const { return m_widths.size() > 1 || !m_spans.empty(); }
    void paintBlock(QPainter& painter, const QRect& rect, const QString& text, bool current) const;

    QColor m_shadow{204, 226, 244};
    QColor m_text{0, 0, 0};
    std::vector<int> m_widths;
    QHash<QPair<int, int>, QString> m_texts;
    std::vector<Span> m_spans;
};
