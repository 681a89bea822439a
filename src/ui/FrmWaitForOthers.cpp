#include "ui/FrmWaitForOthers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/InputClock.h"
#include "ui/TypedAheadGuard.h"
#include "ui/WindowParts.h"

FrmWaitForOthers::FrmWaitForOthers(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmWaitForOthers"));
    setWindowTitle(QStringLiteral("저장 대기"));
    setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(textFor(1), this);
    m_text->setObjectName(QStringLiteral("lblWait"));
    m_text->setWordWrap(true);
    auto* const stop = new QPushButton(QStringLiteral("기다리지 않기"), this);
    stop->setObjectName(QStringLiteral("cmdStop"));
    // The clerk who saved may type on, unaware of the wait: an Enter or a blank meant for the next box
    // must not stop the save. The button takes clicks only; Esc, which no one types on by chance,
    // stops the wait from the keyboard.
    stop->setAutoDefault(false);
    stop->setDefault(false);
    stop->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(stop, 0, Qt::AlignRight);
    connect(stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
}

FrmWaitForOthers::~FrmWaitForOthers()
{
    endFiltering();
}

QString FrmWaitForOthers::textFor(qint64 seconds)
{
    return QStringLiteral(
               "다른 PC에서 자료를 저장하거나 보고서·백업을 위해 읽고 있어, 그 작업이 끝나기를 기다리고 있습니다.\n"
               "끝나는 대로 저장합니다. (기다린 시간 %1초)\n\n"
               "기다리지 않으려면 [기다리지 않기]나 Esc 키를 누르십시오. 저장하지 않으며, 입력한 내용은 화면에 그대로 남습니다.")
        .arg(seconds);
}

bool FrmWaitForOthers::waiting(qint64 waitedMs)
{
    if (waitedMs < kShowAfterMs)
        return !m_stopped;
    if (!isVisible()) {
        m_stopped = false;
        if (!m_filtering) {
            qApp->installEventFilter(this);
            m_filtering = true;
        }
        m_guard = std::make_unique<TypedAheadGuard>(*this, InputClock::program());
        show();
        raise();
        activateWindow();
    }
    m_text->setText(textFor(waitedMs / 1000));
    // Paints the window and takes the click of its button; the save's next try waits in the engine.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !m_stopped;
}

void FrmWaitForOthers::over()
{
    m_guard.reset();
    endFiltering();
    hide();
    m_stopped = false;
}

void FrmWaitForOthers::reject()
{
    m_stopped = true;
}

void FrmWaitForOthers::closeEvent(QCloseEvent* event)
{
    m_stopped = true;
    event->ignore();
}

void FrmWaitForOthers::endFiltering()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
    m_filtering = false;
}

bool FrmWaitForOthers::eventFilter(QObject* watched, QEvent* event)
{
    if (!isVisible() || partOfWindow(watched, *this))
        return false;
    switch (event->type()) {
    // The other windows' timers fire when the wait is over (a timer keeps going off until it is taken).
    case QEvent::Timer:
    // Input, which the window's modality already keeps from the other windows, and their closing.
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Close: return true;
    default: return false;
    }
}
