#pragma once
#include <QStyledItemDelegate>

class QKeyEvent;

/// Paints and edits grid cells by their cell type: edit and number cells get a line editor, button cells
/// a push button that reports its click.
///
/// A text wider than its cell (in a column the user narrowed) shows a mark of its own, never an empty
/// cell: a number (a number cell, or a number held by another cell) shows "#" marks across the cell, as
/// many as fit and at least one; any other text its start and an ellipsis, or the ellipsis alone.
///
/// A number cell's editor takes a number as typed or pasted ("-", digits, "," and one "."; other
/// characters are refused), however long. When the edit ends, a number the cell cannot hold (outside
/// its range, more decimals than it shows, or no number at all) is not written: the cell keeps its
/// value and numberRefused() tells why. A typed amount is thus stored whole or not at all.
class SpreadDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The message of a refused number: what was typed, the cell's range and its decimals.
    static QString numberRefusedText(const QString& typed, double min, double max, int decimals);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

signals:
    /// A key is pressed in a cell editor; a handler sets consumed to keep it from the editor.
    void editorKeyPress(QKeyEvent* event, bool& consumed);
    /// A button cell that is not locked was clicked (model index).
    void buttonClicked(const QModelIndex& index);
    /// The number typed into a cell's editor was not written (numberRefusedText()).
    void numberRefused(const QModelIndex& index, const QString& message) const;
};
