#pragma once
#include <QStyledItemDelegate>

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

signals:
    /// A button cell that is not locked was clicked (model index).
    void buttonClicked(const QModelIndex& index);
};
