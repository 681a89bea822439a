/*
 * Gives a control a single date part and forwards text, date and enabled state to that part's
 * field. The shown text lives in the field, while the background colour is kept here and painted
 * onto it. Writes through setText() and setBackColor() are recorded by property name; quiet writes
 * and ToDay() are not. The stored settings table ties key names to the accessors.
 */
#include "controls/DateBoxBase.h"

#include <QEvent>

#include "controls/DUControlColours.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "core/Clock.h"

namespace {
// Equals the starting value of m_backColor; keep the two in step, or the stored default no longer
// describes a new box.
constexpr quint32 kSystemWindowBackground = 0x80000005;
}  // namespace

QColor colorFromOle(quint32 value)
{
    // One reading of stored colours for every control of the family.
    return DUControlColours::resolve(value);
}

DateBoxBase::DateBoxBase(DateEntryGroup::Options options, QWidget* parent) : DateControlBase(parent)
{
    m_parts = addDatePart(options, QString());
    m_parts->setObjectName(options.border ? QStringLiteral("RectRound") : QStringLiteral("Parts"));
    setFocusProxy(m_parts->field());
    // Has to follow addDatePart(), because fittingWidth() reads m_parts.
    keepFittingWidth();
}

int DateBoxBase::fittingWidth() const
{
    return m_parts->fittingWidth();
}

DateMaskEdit* DateBoxBase::meDate() const
{
    return m_parts->field();
}

QWidget* DateBoxBase::entryWidget() const
{
    return meDate();
}

QSize DateBoxBase::sizeHint() const
{
    return m_parts->sizeHint();
}

QString DateBoxBase::Text() const
{
    return meDate()->dateText();
}

void DateBoxBase::setText(const QString& text)
{
    meDate()->writeDateText(text);
    recordPropertyChange(QStringLiteral("Text"));
}

void DateBoxBase::writeValueQuietly(const QString& value)
{
    // The change guard is not set here; without it, the wiring made in addDatePart() raises Change
    // when the text changes.
    meDate()->writeDateText(value);
}

void DateBoxBase::ToDay()
{
    meDate()->showDate(Clock::today());
}

bool DateBoxBase::Enabled() const
{
    // Also false while a parent is disabled, as Qt takes a widget's ancestors into account.
    return meDate()->isEnabled();
}

void DateBoxBase::setBackColor(quint32 colour)
{
    m_backColor = colour;
    applyBackColor();
    recordPropertyChange(QStringLiteral("BackColor"));
}

void DateBoxBase::applyBackColor()
{
    m_parts->setFieldBackground(colorFromOle(m_backColor));
}

std::span<const StoredSetting> DateBoxBase::storedSettings() const
{
    using S = StoredSettingsOf<DateBoxBase>;
    // Static because the returned span only points at the entries and does not keep them alive.
    static const StoredSetting table[] = {
        S::key("ForeColor", 0u, &DateBoxBase::ForeColor, &DateBoxBase::setForeColor),
        S::key("BackStyle", 0, &DateBoxBase::BackStyle, &DateBoxBase::setBackStyle),
        S::key("BorderStyle", 0, &DateBoxBase::BorderStyle, &DateBoxBase::setBorderStyle),
        // The text as shown; a stored text is taken without a check.
        S::key(
            "Text", DateText::kEmptyMask, [](const DateBoxBase& c) { return c.meDate()->shownText(); },
            [](DateBoxBase& c, const QVariant& v) { c.meDate()->showText(v.toString()); }),
        S::key("AllowEmpty", false, &DateBoxBase::AllowEmpty, &DateBoxBase::setAllowEmpty),
        // The calendar button and the spin arrows follow the text part.
        S::key("Enabled", true, &DateBoxBase::Enabled, [](DateBoxBase& c, const QVariant& v) { c.setEnabled(v.toBool()); }),
        S::key("FocusEffect", false, &DateBoxBase::FocusEffect, &DateBoxBase::setFocusEffect),
        S::key("FocusEffectParam", kDefaultFocusEffectParam, &DateBoxBase::FocusEffectParam, &DateBoxBase::setFocusEffectParam),
        S::key("BackColor", kSystemWindowBackground, &DateBoxBase::BackColor, &DateBoxBase::setBackColor),
        S::key("Font", QVariant(), &DateBoxBase::storedFont, &DateBoxBase::loadFont),
        S::key("AutoTab", true, &DateBoxBase::AutoTab, &DateBoxBase::setAutoTab),
    };
    return table;
}

void DateBoxBase::changeEvent(QEvent* event)
{
    DateControlBase::changeEvent(event);
    // Recorded from the event because no setter here does it; the setEnabled() call of the stored
    // key also ends up here.
    if (event->type() == QEvent::EnabledChange)
        recordPropertyChange(QStringLiteral("Enabled"));
}

void DateBoxBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The part fills the whole control; its own resize then places the field and the buttons.
    m_parts->setGeometry(rect());
}
