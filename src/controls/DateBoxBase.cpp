#include "controls/DateBoxBase.h"

#include <QEvent>
#include <QFont>

#include "controls/ControlPropertyStore.h"
#include "controls/DUControlColours.h"
#include "controls/DateMaskEdit.h"
#include "controls/DateText.h"
#include "core/Clock.h"

namespace {
constexpr quint32 kSystemWindowBackground = 0x80000005;
using DUControlColours::kDefaultFocusEffectParam;
}  // namespace

QColor colorFromOle(quint32 value)
{
    // One reading of stored colours for every control of the family.
    return DUControlColours::resolve(value);
}

DateBoxBase::DateBoxBase(DateEntryGroup::Options options, QWidget* parent)
    : QWidget(parent)
{
    m_parts = new DateEntryGroup(&m_settings, options, QString(), this);
    m_parts->setObjectName(options.border ? QStringLiteral("RectRound") : QStringLiteral("Parts"));
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_parts->field());

    forwardDateEntryEvents(m_parts, this, &m_hasFocus);
}

DateMaskEdit* DateBoxBase::meDate() const
{
    return m_parts->field();
}

QSize DateBoxBase::sizeHint() const
{
    return m_parts->sizeHint();
}

void DateBoxBase::setForeColor(quint32 colour)
{
    m_foreColor = colour;
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void DateBoxBase::setBackStyle(int style)
{
    m_backStyle = style;
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void DateBoxBase::setBorderStyle(int style)
{
    m_borderStyle = style;
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

QString DateBoxBase::Text() const
{
    return meDate()->dateText();
}

void DateBoxBase::setText(const QString& text)
{
    meDate()->writeDateText(text);
    emit PropertyChanged(QStringLiteral("Text"));
}

void DateBoxBase::ToDay()
{
    meDate()->showDate(Clock::today());
}

bool DateBoxBase::Enabled() const
{
    return meDate()->isEnabled();
}

void DateBoxBase::setFocusEffect(bool on)
{
    m_settings.FocusEffect = on;
    emit PropertyChanged(QStringLiteral("FocusEffect"));
}

void DateBoxBase::setFocusEffectParam(quint32 colour)
{
    m_settings.FocusEffectParam = colour;
    emit PropertyChanged(QStringLiteral("FocusEffectParam"));
}

void DateBoxBase::setBackColor(quint32 colour)
{
    m_backColor = colour;
    applyBackColor();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void DateBoxBase::applyBackColor()
{
    m_parts->setFieldBackground(colorFromOle(m_backColor));
}

void DateBoxBase::setAutoTab(bool on)
{
    m_settings.AutoTab = on;
    emit PropertyChanged(QStringLiteral("AutoTab"));
}

void DateBoxBase::setAllowEmpty(bool on)
{
    m_settings.AllowEmpty = on;
    emit PropertyChanged(QStringLiteral("AllowEmpty"));
}

bool DateBoxBase::TabStop() const
{
    return meDate()->focusPolicy() == Qt::StrongFocus;
}

void DateBoxBase::setTabStop(bool on)
{
    meDate()->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

void DateBoxBase::ReadProperties(const ControlPropertyStore& store)
{
    m_foreColor = store.read(QStringLiteral("ForeColor"), 0u).toUInt();
    m_backStyle = store.read(QStringLiteral("BackStyle"), 0).toInt();
    m_borderStyle = store.read(QStringLiteral("BorderStyle"), 0).toInt();
    meDate()->setText(store.read(QStringLiteral("Text"), DateText::kEmptyMask).toString());
    m_settings.AllowEmpty = store.read(QStringLiteral("AllowEmpty"), false).toBool();
    setEnabled(store.read(QStringLiteral("Enabled"), true).toBool());
    m_settings.FocusEffect = store.read(QStringLiteral("FocusEffect"), false).toBool();
    m_settings.FocusEffectParam = store.read(QStringLiteral("FocusEffectParam"), kDefaultFocusEffectParam).toUInt();
    m_backColor = store.read(QStringLiteral("BackColor"), kSystemWindowBackground).toUInt();
    applyBackColor();
    const QVariant font = store.read(QStringLiteral("Font"), QVariant());
    if (font.isValid())
        setFont(font.value<QFont>());
    m_settings.AutoTab = store.read(QStringLiteral("AutoTab"), true).toBool();
}

void DateBoxBase::WriteProperties(ControlPropertyStore& store) const
{
    store.write(QStringLiteral("ForeColor"), m_foreColor, 0u);
    store.write(QStringLiteral("BackStyle"), m_backStyle, 0);
    store.write(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    store.write(QStringLiteral("Text"), meDate()->shownText(), DateText::kEmptyMask);
    store.write(QStringLiteral("AllowEmpty"), m_settings.AllowEmpty, false);
    store.write(QStringLiteral("Enabled"), Enabled(), true);
    store.write(QStringLiteral("FocusEffect"), m_settings.FocusEffect, false);
    store.write(QStringLiteral("FocusEffectParam"), m_settings.FocusEffectParam, kDefaultFocusEffectParam);
    store.write(QStringLiteral("BackColor"), m_backColor, kSystemWindowBackground);
    // The host window's font is the default: only a font set on the control itself is stored.
    if (testAttribute(Qt::WA_SetFont))
        store.write(QStringLiteral("Font"), meDate()->font(), QVariant());
    else
        store.write(QStringLiteral("Font"), QVariant(), QVariant());
    store.write(QStringLiteral("AutoTab"), m_settings.AutoTab, true);
}

void DateBoxBase::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        emit PropertyChanged(QStringLiteral("Enabled"));
    else if (event->type() == QEvent::FontChange)
        emit PropertyChanged(QStringLiteral("Font"));
}

void DateBoxBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_parts->setGeometry(rect());
}
