#include "grid/SpreadDelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <cmath>

#include "core/DUTextFormat.h"
#include "grid/SpreadModel.h"

namespace {
int cellType(const QModelIndex& index)
{
    return index.data(SpreadModel::CellTypeRole).toInt();
}

/// What a number cell takes: its range and decimals (the grid's defaults where the cell sets none).
struct NumberLimits {
    double min;
    double max;
    int decimals;
};

NumberLimits limitsOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const SpreadModel*>(index.model());
    const CellStyle st = model ? model->style(index.column() + 1, index.row() + 1) : CellStyle();
    return {st.numberMin.gen ? st.numberMin.value : -99999999999999.0, st.numberMax.gen ? st.numberMax.value : 99999999999999.0,
            st.decPlaces.gen ? st.decPlaces.value : 2};
}

/// Decimals a typed number needs: the digits after its point, trailing zeros left out.
int decimalsOf(const QString& typed)
{
    const qsizetype point = typed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    qsizetype end = typed.size();
    while (end > point + 1 && typed.at(end - 1) == QLatin1Char('0'))
        --end;
    return int(end - point - 1);
}

/// A bound as the message shows it: separators, and its cents when it has them.
QString boundText(double value)
{
    return DUTextFormat::FormatValue(value, value == std::floor(value) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}
}  // namespace

QString SpreadDelegate::numberRefusedText(const QString& typed, double min, double max, int decimals)
{
    const QString places = decimals > 0 ? QStringLiteral("소수점 이하는 %1자리까지 입력할 수 있습니다.").arg(decimals)
                                        : QStringLiteral("소수점 이하는 입력할 수 없습니다.");
    return QLatin1Char('[') + typed + QStringLiteral("]은(는) 입력할 수 없는 숫자입니다.\r\n\r\n입력할 수 있는 범위는 ")
           + boundText(min) + QStringLiteral(" ~ ") + boundText(max) + QStringLiteral(" 이며, ") + places;
}

void SpreadDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    if (cellType(index) != Spread::CellTypeButton) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The cell's own text colour (red negatives) also shows on the selection colour.
        const QVariant fore = index.data(Qt::ForegroundRole);
        if (fore.canConvert<QBrush>() && fore.value<QBrush>().color() == Qt::red)
            opt.palette.setColor(QPalette::HighlightedText, Qt::red);
        // A text too wide for its cell shows a mark of its own, never nothing: a number "#" marks across
        // the cell (a number cut short would read as another), any other text its start and "…".
        QString mark;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const int room = textRect.width() - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1);
        if (!opt.text.isEmpty() && opt.fontMetrics.horizontalAdvance(opt.text) > room) {
            const bool number =
                cellType(index) == Spread::CellTypeNumber || SpreadModel::isNumberValue(index.data(SpreadModel::RawValueRole));
            const QString ellipsis(QChar(0x2026));
            if (number) {
                const int marks = room / std::max(1, opt.fontMetrics.horizontalAdvance(QLatin1Char('#')));
                opt.text = QString(std::max(0, marks), QLatin1Char('#'));
                if (marks < 1)
                    mark = QStringLiteral("#");
            } else if (opt.fontMetrics.horizontalAdvance(ellipsis) > room) {
                opt.text.clear();
                mark = ellipsis;
            }
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        if (!mark.isEmpty()) {
            // Not even one mark fits beside the margins: it stands in the middle of the cell, as much of it
            // as the cell holds.
            painter->save();
            painter->setClipRect(option.rect);
            painter->setFont(opt.font);
            const bool selected = opt.state & QStyle::State_Selected;
            painter->setPen(opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(option.rect, Qt::AlignCenter, mark);
            painter->restore();
        }
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data(SpreadModel::ButtonTextRole).toString();
    button.state = QStyle::State_Raised;
    if (!index.data(SpreadModel::LockedRole).toBool())
        button.state |= QStyle::State_Enabled;
    button.palette = option.palette;
    style->drawControl(QStyle::CE_PushButton, &button, painter, w);
}

QWidget* SpreadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!editor)
        editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (cellType(index) == Spread::CellTypeNumber) {
        // Every digit typed stays: the range and the decimals are checked when the edit ends, so that
        // no digit is dropped on the way and an amount is never shortened into another one.
        static const QRegularExpression number(QStringLiteral("-?[0-9,]*\\.?[0-9]*"));
        editor->setValidator(new QRegularExpressionValidator(number, editor));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return editor;
}

void SpreadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || cellType(index) != Spread::CellTypeNumber) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString typed = line->text().trimmed();
    if (!typed.isEmpty()) {
        const NumberLimits limits = limitsOf(index);
        const std::optional<double> value = SpreadModel::parseNumber(typed);
        if (!value || *value < limits.min || *value > limits.max || decimalsOf(typed) > limits.decimals) {
            emit numberRefused(index, numberRefusedText(typed, limits.min, limits.max, limits.decimals));
            return;
        }
    }
    model->setData(index, typed, Qt::EditRole);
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
