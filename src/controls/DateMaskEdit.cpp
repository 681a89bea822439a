#include "controls/DateMaskEdit.h"

#include <QDate>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

#include "controls/DateText.h"

DateMaskEdit::DateMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    // "0" takes a digit without requiring one, so partial entries stay as typed; "_" is the prompt.
    setInputMask(QStringLiteral("0000-00-00;_"));
    showText(QString());
    setContextMenuPolicy(Qt::NoContextMenu);
}

QString DateMaskEdit::shownText() const
{
    return displayText();
}

QString DateMaskEdit::dateText() const
{
    const QString shown = displayText();
    return shown == DateText::kEmptyMask ? QString() : shown;
}

void DateMaskEdit::showText(const QString& text)
{
    // QLineEdit puts the caret after the text it is given; a digit typed there would go nowhere.
    setText(text);
    setCursorPosition(0);
}

bool DateMaskEdit::writeDateText(const QString& text)
{
    const std::optional<QDate> date = DateText::ParseDate(text);
    if (date)
        showDate(*date);
    else
        clearDate();
    return date.has_value();
}

void DateMaskEdit::showDate(const QDate& date)
{
    showText(DateText::FormatDate(date));
}

void DateMaskEdit::clearDate()
{
    showText(QString());
}

bool DateMaskEdit::isEmptyMask() const
{
    return displayText() == DateText::kEmptyMask;
}

std::optional<QDate> DateMaskEdit::heldDate() const
{
    return DateText::MaskedDate(displayText());
}

void DateMaskEdit::selectCharAtCursor()
{
    const int position = cursorPosition();
    if (position < displayText().size())
        setSelection(position, 1);
}

void DateMaskEdit::typeKey(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
}

int DateMaskEdit::fittingWidth() const
{
    // The widest text: each of the eight places holding the font's widest digit (or the prompt).
    const QFontMetricsF metrics(font());
    QChar widest = QLatin1Char('_');
    for (char c = '0'; c <= '9'; ++c) {
        if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    }
    const QString text = QString(4, widest) + QLatin1Char('-') + QString(2, widest) + QLatin1Char('-') + QString(2, widest);
    // What the style keeps of the field for its frame, measured on a wide field.
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 1000, std::max(height(), 20));
    const int frame = 1000 - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
    // A line edit keeps two pixels on either side of its text and one more for the caret.
    constexpr int kLineEditRoom = 2 * 2 + 1;
    const QMargins margins = textMargins();
    return int(std::ceil(metrics.horizontalAdvance(text))) + kLineEditRoom + margins.left() + margins.right() + frame;
}

void DateMaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusEntered(event->reason());
}

void DateMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLeft(event->reason());
}
