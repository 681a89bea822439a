#include "ui/FrmProgress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include "core/Clock.h"
#include "ui/GuardedStep.h"
#include "ui/Twips.h"

namespace {

const QString kSetFormModeClosing = QStringLiteral(") in procedure SetFormMode of Form FrmProgress");

QPointer<FrmProgress>& loaded()
{
    static QPointer<FrmProgress> window;
    return window;
}

QProgressBar* makeBar(QWidget* parent, int index, int topTwips)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressBar1_%1").arg(index));
    bar->setGeometry(Twips::toPixelsX(98), Twips::toPixelsY(topTwips), Twips::toPixelsX(7485), Twips::toPixelsY(285));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

}  // namespace

FrmProgress::FrmProgress(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmProgress"));
    setFixedSize(Twips::toPixelsX(7680) - 2 * Twips::toPixelsX(60), Twips::toPixelsY(810) - Twips::toPixelsY(60));
    m_inner = makeBar(this, 0, 90);
    m_outer = makeBar(this, 1, 435);
    m_catchUp.setSingleShot(true);
    connect(&m_catchUp, &QTimer::timeout, this, [this] { paintBars(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

FrmProgress& FrmProgress::instance()
{
    if (!loaded())
        loaded() = new FrmProgress;
    return *loaded();
}

void FrmProgress::Unload()
{
    if (loaded()) {
        loaded()->hide();
        delete loaded().data();
    }
}

bool FrmProgress::isLoaded()
{
    return !loaded().isNull();
}

void FrmProgress::SetFormMode(const QString& title, qint32 maxval)
{
    GuardedStep(kSetFormModeClosing, [&] { setWindowTitle(title); });
    GuardedStep(kSetFormModeClosing, [&] {
        m_counter.setMaxVal(maxval);
        m_steps = 0;
        m_maxval = maxval;
        setBars();
        paintBars();
    });
    GuardedStep(kSetFormModeClosing, [&] { show(); });
    GuardedStep(kSetFormModeClosing, [&] { QCoreApplication::processEvents(); });
}

void FrmProgress::ProgInc(qint64 steps)
{
    // The bars are set once for all the steps: a bar's value set anew costs it its text and the
    // accessibility's notice, far more than a step of the work it follows.
    for (qint64 n = 0; n < steps; ++n)
        m_counter.inc();
    m_steps += steps;
    const qint64 now = Clock::msecsSinceEpoch();
    // A clock set back counts as time gone by.
    const bool paintNow = m_steps >= m_maxval || now - m_lastPaint >= kRepaintIntervalMs || now < m_lastPaint;
    // A bar repaints at once whenever its value changes enough to show; between two paints its updates
    // are off, so that the values follow every step and only the painting waits.
    setBarsPainting(false);
    setBars();
    if (paintNow)
        paintBars();
    else if (!m_catchUp.isActive())
        m_catchUp.start(kRepaintIntervalMs);
}

void FrmProgress::setBars()
{
    // Set the maximum before the value so the bar never clamps a value that is about to fit.
    m_inner->setMaximum(m_counter.innerMax);
    m_inner->setValue(m_counter.innerValue);
    m_outer->setMaximum(m_counter.outerMax);
    m_outer->setValue(m_counter.outerValue);
}

void FrmProgress::setBarsPainting(bool on)
{
    if (m_inner->updatesEnabled() == on)
        return;
    m_inner->setUpdatesEnabled(on);
    m_outer->setUpdatesEnabled(on);
}

void FrmProgress::paintBars()
{
    m_catchUp.stop();
    m_lastPaint = Clock::msecsSinceEpoch();
    setBarsPainting(true);
    m_inner->repaint();
    m_outer->repaint();
}
