#pragma once
#include <QColor>
#include <QHeaderView>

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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor m_shadow{204, 226, 244};
    QColor m_text{0, 0, 0};
};
