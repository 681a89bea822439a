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
    setWindowTitle(titleFor(m_cause));
    setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(textFor(m_cause, 1), this);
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
    // The text wraps at a width of its own, and the window is as high as its lines at that width, each
    // time the text changes: a window manager does not fit it, the window keeps the size it is given.
    m_text->setFixedWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("가")) * kTextWidthInSyllables);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
}

FrmWaitForOthers::~FrmWaitForOthers()
{
    endFiltering();
}

QString FrmWaitForOthers::titleFor(const WaitCause& cause)
{
    switch (cause.waiter) {
    case WaitCause::Waiter::Read: return QStringLiteral("읽기 대기");
    case WaitCause::Waiter::Backup: return QStringLiteral("백업 대기");
    case WaitCause::Waiter::Save: break;
    }
    return QStringLiteral("저장 대기");
}

QString FrmWaitForOthers::textFor(const WaitCause& cause, qint64 seconds)
{
    QString what;
    switch (cause.other) {
    case WaitCause::Other::Save:
        // The lock may as well be another program's on this PC (a tool that opened the file).
        what = QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어, 그 저장이 끝나기를 기다리고 있습니다.\n");
        break;
    case WaitCause::Other::Report:
        what = QStringLiteral("다른 PC의 보고서(이 프로그램의 이전 버전)가 자료를 읽고 있어, 그 보고서가 끝나기를 기다리고 "
                              "있습니다. 보고서가 길면 오래 기다릴 수 있습니다.\n");
        break;
    case WaitCause::Other::Read:
        what = QStringLiteral("다른 PC나 다른 프로그램이 자료를 읽고 있어(보고서·백업·목록), 그 읽기가 끝나기를 기다리고 "
                              "있습니다. 그 PC나 프로그램이 멈추었거나 읽기가 오래 걸리면 오래 기다릴 수 있습니다.\n");
        break;
    }
    QString when;
    QString stop;
    switch (cause.waiter) {
    case WaitCause::Waiter::Read:
        when = QStringLiteral("끝나는 대로 읽습니다. (기다린 시간 %1초)\n\n");
        stop = QStringLiteral("기다리지 않으려면 [기다리지 않기]나 Esc 키를 누르십시오. 읽던 작업(보고서·목록)을 그만두며, "
                              "자료는 바뀌지 않습니다.");
        break;
    case WaitCause::Waiter::Backup:
        when = QStringLiteral("끝나는 대로 백업합니다. (기다린 시간 %1초)\n\n");
        stop = QStringLiteral("기다리지 않으려면 [기다리지 않기]나 Esc 키를 누르십시오. 백업하지 않으며, 자료는 바뀌지 "
                              "않습니다.");
        break;
    case WaitCause::Waiter::Save:
        when = QStringLiteral("끝나는 대로 저장합니다. (기다린 시간 %1초)\n\n");
        stop = QStringLiteral("기다리지 않으려면 [기다리지 않기]나 Esc 키를 누르십시오. 저장하지 않으며, 입력한 내용은 "
                              "화면에 그대로 남습니다.");
        break;
    }
    return what + when.arg(seconds) + stop;
}

void FrmWaitForOthers::waitingFor(const WaitCause& cause)
{
    m_cause = cause;
    setWindowTitle(titleFor(cause));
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
        // Its Esc stops the wait: one typed on blind (to close the window below once saved) does not.
        m_guard = std::make_unique<TypedAheadGuard>(*this, InputClock::program(), TypedAheadGuard::Kind::Question,
                                                    TypedAheadGuard::Takes::KeysOnceSeen, TypedAheadGuard::Escape::Answers);
        show();
        raise();
        activateWindow();
    }
    m_text->setText(textFor(m_cause, waitedMs / 1000));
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
    m_cause = WaitCause();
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
