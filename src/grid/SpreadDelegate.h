#pragma once
#include <QStyledItemDelegate>

class QKeyEvent;

/// Paints and edits grid cells by their cell type: edit and number cells get a line editor (numbers
/// restricted to the cell's range and decimals), button cells a push button that reports its click.
class SpreadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

signals:
    /// A key is pressed in a cell editor; a handler sets consumed to keep it from the editor.
    void editorKeyPress(QKeyEvent* event, bool& consumed);
    /// A button cell that is not locked was clicked (model index).
    void buttonClicked(const QModelIndex& index);
};
