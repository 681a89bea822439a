/*
 * Runs the rules the entry controls share: focus periods, quiet value writes, and the loading and
 * saving of settings. Subclasses supply the value write, the entry parts and the settings table,
 * and this code calls them at the right moment. Focus events of the entry parts arrive here and
 * become one GotFocus and one LostFocus per period. The setters report through
 * recordPropertyChange(), which stays silent while ReadProperties() runs.
 */
#include "controls/DUControlBase.h"

#include <QApplication>

#include "controls/ControlPropertyStore.h"
#include "ui/KeyInjection.h"

namespace {

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

DUControlBase::DUControlBase(QWidget* parent) : QWidget(parent)
{
}

void DUControlBase::setAutoTab(bool value)
{
    m_entry.AutoTab = value;
    recordPropertyChange(QStringLiteral("AutoTab"));
}

void DUControlBase::setFocusEffect(bool value)
{
    m_entry.FocusEffect = value;
    recordPropertyChange(QStringLiteral("FocusEffect"));
}

void DUControlBase::setFocusEffectParam(quint32 bgr)
{
    m_entry.FocusEffectParam = bgr;
    recordPropertyChange(QStringLiteral("FocusEffectParam"));
}

bool DUControlBase::TabStop() const
{
    // Reads the first entry part alone; setTabStop() writes every part, which keeps them alike.
    return entryWidget()->focusPolicy() & Qt::TabFocus;
}

void DUControlBase::setTabStop(bool value)
{
    // Without a tab stop the control still takes the focus by a click or setFocus().
    for (QWidget* entry : entryWidgets())
        entry->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void DUControlBase::setValueQuietly(const QString& value)
{
    ChangeGuard guard(*this);
    writeValueQuietly(value);
}

void DUControlBase::ReadProperties(const ControlPropertyStore& store)
{
    // The earlier flag is kept and put back, so a load started inside another does not end the
    // outer one's silence.
    const bool was = m_loadingProperties;
    m_loadingProperties = true;
    for (const StoredSetting& setting : storedSettings()) {
        if (!setting.load)
            continue;
        // An entry without a key is a loading step: it runs at its place in the table with an
        // empty value.
        setting.load(*this, setting.key.isEmpty() ? QVariant() : store.read(setting.key, setting.currentDefault()));
    }
    m_loadingProperties = was;
}

void DUControlBase::WriteProperties(ControlPropertyStore& store) const
{
    for (const StoredSetting& setting : storedSettings()) {
        if (!setting.key.isEmpty() && setting.save)
            store.write(setting.key, setting.save(*this), setting.currentDefault());
    }
}

void DUControlBase::setDefaultFont(const QFont& font)
{
    m_defaultFont = font;
    setFont(font);
}

QVariant DUControlBase::storedFont() const
{
    if (!testAttribute(Qt::WA_SetFont))
        return {};
    // What the control was made with counts as unset; attributes it left open come from the host.
    if (m_defaultFont && font() == m_defaultFont->resolve(font()))
        return {};
    return font();
}

void DUControlBase::loadFont(const QVariant& stored)
{
    if (stored.isValid())
        setFont(stored.value<QFont>());
}

void DUControlBase::recordPropertyChange(const QString& name)
{
    if (!m_loadingProperties)
        emit PropertyChanged(name);
}

void DUControlBase::entryFocusIn(Qt::FocusReason)
{
    if (m_entered)
        return;
    m_entered = true;
    onEntering();
    emit GotFocus();
}

void DUControlBase::entryFocusOut(Qt::FocusReason reason)
{
    // The period stays open here, so the focus-in that follows a closed popup stops at the
    // m_entered check and raises nothing.
    if (!m_entered || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // Cleared before onLeaving(), so a further focus-out raised by the leaving rules returns
    // early.
    m_entered = false;
    onLeaving();
    emit LostFocus();
}

void DUControlBase::setWarningBeep(std::function<void()> beep)
{
    beepHook() = std::move(beep);
}

void DUControlBase::WarningBeep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void DUControlBase::moveFocus(bool previous)
{
    MoveToNextField(*this, previous);
}
