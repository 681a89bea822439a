#include "ui/FrmProgress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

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

FrmProgress::FrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmProgress"));
    setFixedSize(Twips::toPixelsX(7680) - 2 * Twips::toPixelsX(60), Twips::toPixelsY(810) - Twips::toPixelsY(60));
    m_inner = makeBar(this, 0, 90);
    m_outer = makeBar(this, 1, 435);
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
        syncBars();
    });
    GuardedStep(kSetFormModeClosing, [&] { show(); });
    GuardedStep(kSetFormModeClosing, [&] { QCoreApplication::processEvents(); });
}

void FrmProgress::ProgInc()
{
    m_counter.inc();
    syncBars();
}

void FrmProgress::syncBars()
{
    // Set the maximum before the value so the bar never clamps a value that is about to fit.
    m_inner->setMaximum(m_counter.innerMax);
    m_inner->setValue(m_counter.innerValue);
    m_outer->setMaximum(m_counter.outerMax);
    m_outer->setValue(m_counter.outerValue);
}
