#include "controls/DateMaskEdit.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>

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
