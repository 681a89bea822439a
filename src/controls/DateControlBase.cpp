/*
 * Joins date parts to their control: it passes on their events, merges their focus changes into
 * one gain and one loss, and records setting changes by name. The parts read the control's entry
 * settings through a pointer, so a new AllowEmpty needs no call to them.
 */
#include "controls/DateControlBase.h"

#include <QEvent>

DateControlBase::DateControlBase(QWidget* parent) : DUControlBase(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void DateControlBase::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    recordPropertyChange(QStringLiteral("ForeColor"));
}

void DateControlBase::setBackStyle(int style)
{
    m_backStyle = style;
    recordPropertyChange(QStringLiteral("BackStyle"));
}

void DateControlBase::setBorderStyle(int style)
{
    m_borderStyle = style;
    recordPropertyChange(QStringLiteral("BorderStyle"));
}

void DateControlBase::setAllowEmpty(bool on)
{
    setAllowEmptySetting(on);
    recordPropertyChange(QStringLiteral("AllowEmpty"));
}

DateEntryGroup* DateControlBase::addDatePart(DateEntryGroup::Options options, const QString& suffix)
{
    auto* group = new DateEntryGroup(entrySettings(), options, suffix, this);
    // The key signals must stay direct connections: the part looks at the code right after the
    // signal to see whether a handler set it to 0.
    connect(group, &DateEntryGroup::KeyDown, this, &DUControlBase::KeyDown);
    connect(group, &DateEntryGroup::KeyPress, this, &DUControlBase::KeyPress);
    connect(group, &DateEntryGroup::KeyUp, this, &DUControlBase::KeyUp);
    connect(group, &DateEntryGroup::Change, this, [this] {
        if (!changeGuardOn())
            emit Change();
    });
    connect(group, &DateEntryGroup::DateClick, this, &DateControlBase::DateClick);
    // The parts run their own entering and leaving rules; the control as a whole gains the focus with
    // its first part and loses it when the focus goes outside the control.
    connect(group, &DateEntryGroup::fieldEntered, this, [this] {
        if (m_hasFocus)
            return;
        m_hasFocus = true;
        emit GotFocus();
    });
    connect(group, &DateEntryGroup::fieldLeft, this, [this](QWidget* newFocus) {
        // A move from one part's field to another keeps m_hasFocus true, so the second part's
        // fieldEntered raises nothing.
        if (isAncestorOf(newFocus))
            return;
        m_hasFocus = false;
        emit LostFocus();
    });
    return group;
}

void DateControlBase::changeEvent(QEvent* event)
{
    DUControlBase::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        keepFittingWidth();
        recordPropertyChange(QStringLiteral("Font"));
    }
}

void DateControlBase::keepFittingWidth()
{
    // Qt widens a control that is now too narrow. fittingWidth() is pure virtual here, so this
    // class's constructor must not call this method.
    setMinimumWidth(fittingWidth());
}
