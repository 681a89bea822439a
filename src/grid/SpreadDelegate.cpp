#include "grid/SpreadDelegate.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "grid/SpreadModel.h"

namespace {
int cellType(const QModelIndex& index)
{
    return index.data(SpreadModel::CellTypeRole).toInt();
}
}  // namespace

void SpreadDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (cellType(index) != Spread::CellTypeButton) {
        QStyleOptionViewItem opt = option;
        // The cell's own text colour (red negatives) also shows on the selection colour.
        const QVariant fore = index.data(Qt::ForegroundRole);
        if (fore.canConvert<QBrush>() && fore.value<QBrush>().color() == Qt::red)
            opt.palette.setColor(QPalette::HighlightedText, Qt::red);
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data(SpreadModel::ButtonTextRole).toString();
    button.state = QStyle::State_Raised;
    if (!index.data(SpreadModel::LockedRole).toBool())
        button.state |= QStyle::State_Enabled;
    button.palette = option.palette;
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, w);
}

QWidget* SpreadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!editor)
        editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (cellType(index) == Spread::CellTypeNumber) {
        const auto* model = qobject_cast<const SpreadModel*>(index.model());
        if (model) {
            const CellStyle st = model->style(index.column() + 1, index.row() + 1);
            auto* v = new QDoubleValidator(st.numberMin.gen ? st.numberMin.value : -99999999999999.0,
                                           st.numberMax.gen ? st.numberMax.value : 99999999999999.0,
                                           st.decPlaces.gen ? st.decPlaces.value : 2, editor);
            v->setNotation(QDoubleValidator::StandardNotation);
            v->setLocale(QLocale::c());
            editor->setValidator(v);
            editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    return editor;
}

bool SpreadDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (cellType(index) == Spread::CellTypeButton && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint())
            && !index.data(SpreadModel::LockedRole).toBool()) {
            emit buttonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SpreadDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        bool consumed = false;
        emit editorKeyPress(static_cast<QKeyEvent*>(event), consumed);
        if (consumed)
            return true;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
