#include "controls/DUControlBase.h"

#include <QApplication>

#include "ui/KeyInjection.h"

namespace {

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

DUControlBase::DUControlBase(QWidget* parent) : QWidget(parent) {}

void DUControlBase::setAutoTab(bool value)
{
    m_autoTab = value;
    recordPropertyChange(QStringLiteral("AutoTab"));
}

void DUControlBase::setFocusEffect(bool value)
{
    m_focusEffect = value;
    recordPropertyChange(QStringLiteral("FocusEffect"));
}

void DUControlBase::setFocusEffectParam(quint32 bgr)
{
    m_focusEffectParam = bgr;
    recordPropertyChange(QStringLiteral("FocusEffectParam"));
}

bool DUControlBase::TabStop() const
{
    return entryWidget()->focusPolicy() & Qt::TabFocus;
}

void DUControlBase::setTabStop(bool value)
{
    // Without a tab stop the control still takes the focus by a click or setFocus().
    entryWidget()->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void DUControlBase::setValueQuietly(const QString& value)
{
    ChangeGuard guard(*this);
    writeValueQuietly(value);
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
    if (!m_entered || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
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
    SendTabKey(previous);
}
