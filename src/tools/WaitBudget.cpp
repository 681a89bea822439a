#include "tools/WaitBudget.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

qint64 g_actionMilliseconds = 10000;
WaitBudget* g_inUse = nullptr;

}  // namespace

void WaitBudget::setActionMilliseconds(qint64 milliseconds)
{
    g_actionMilliseconds = milliseconds;
}

qint64 WaitBudget::actionMilliseconds()
{
    return g_actionMilliseconds;
}

WaitBudget::Use::Use(WaitBudget& budget)
{
    if (!g_inUse) {
        g_inUse = &budget;
        m_installed = true;
    }
}

WaitBudget::Use::~Use()
{
    if (m_installed)
        g_inUse = nullptr;
}

WaitBudget::Wait::Wait() : m_timeout(g_inUse ? qMax<qint64>(0, g_inUse->m_left) : g_actionMilliseconds)
{
    m_clock.start();
    if (m_timeout > 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
}

WaitBudget::Wait::~Wait()
{
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    if (g_inUse)
        g_inUse->m_left -= m_clock.elapsed();
}

unsigned int WaitBudget::Wait::seconds() const
{
    return unsigned(qMax<qint64>(1, m_timeout / 1000));
}
