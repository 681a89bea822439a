#include "ui/FrmFloatMsg.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "ui/Twips.h"

namespace {
QPointer<FrmFloatMsg>& loaded()
{
    static QPointer<FrmFloatMsg> window;
    return window;
}
}  // namespace

FrmFloatMsg::FrmFloatMsg(QWidget* parent)
    : QDialog(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_lblMsg(new QLabel(QStringLiteral("메시지"), this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmFloatMsg"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown over the active window without taking its place: the keys go on reaching that window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(Twips::toPixelsX(6390), Twips::toPixelsY(765));

    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setGeometry(Twips::toPixelsX(105), Twips::toPixelsY(255), Twips::toPixelsX(6180), Twips::toPixelsY(285));
    m_lblMsg->setAlignment(Qt::AlignCenter);
    m_lblMsg->setAttribute(Qt::WA_TranslucentBackground);
    // A click on the label counts as a click on the window.
    m_lblMsg->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = m_lblMsg->palette();
    pal.setColor(QPalette::WindowText, colorFromBgr(0x00400000));
    m_lblMsg->setPalette(pal);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(12);
    font.setBold(true);
    m_lblMsg->setFont(font);

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    m_timer->stop();
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        accept();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QCoreApplication::instance()->installEventFilter(this);
}

FrmFloatMsg::~FrmFloatMsg()
{
    m_timer->stop();
}

bool FrmFloatMsg::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched != this && watched->isWidgetType() && isVisible()) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowType type = window->windowType();
            if (window->isWindow() && (type == Qt::Dialog || type == Qt::Window || type == Qt::Sheet)) {
                m_opened = window;
                keepClearOf(*window);
            }
        }
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        // A window places and sizes itself as it shows (a message box centres itself once it knows its
        // size).
        if (watched == m_opened && isVisible())
            keepClearOf(*m_opened);
        return false;
    default: break;
    }
    // The press that makes a double click is taken by a button as a second click: dropped while the
    // message shows, so that a double click on 저장 saves once and does not go on to save the cleared
    // window (and meet its required fields).
    return event->type() == QEvent::MouseButtonDblClick && isVisible() && qobject_cast<QAbstractButton*>(watched);
}

void FrmFloatMsg::keepClearOf(const QWidget& window)
{
    const QRect other = window.frameGeometry();
    const QRect mine = frameGeometry();
    if (!other.intersects(mine))
        return;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : other.united(mine);
    const int gap = Twips::toPixelsY(60);
    int top = other.top() - gap - mine.height();
    if (top < room.top()) {
        top = other.bottom() + 1 + gap;
        if (top + mine.height() > room.bottom() + 1)
            top = room.top();
    }
    move(mine.left(), top);
}

void FrmFloatMsg::InitForm(const QString& strMsg, int lDelay, quint32)
{
    m_lblMsg->setText(strMsg);
    if (lDelay > 0) {
        m_timer->setInterval(lDelay);
        m_timer->start();
    }
}

void FrmFloatMsg::showMessage(const QString& strMsg, int lDelay)
{
    if (loaded())
        loaded()->accept();
    // The message belongs to no window: one shown by a modal window as it closes stays for its time after
    // that window has gone. As a tool tip it takes its clicks over any modal window.
    auto* window = new FrmFloatMsg;
    loaded() = window;
    window->InitForm(strMsg, lDelay);
    window->show();
}

FrmFloatMsg* FrmFloatMsg::current()
{
    return loaded().data();
}

void FrmFloatMsg::unloadIfRunning()
{
    if (m_timer->isActive()) {
        m_timer->stop();
        accept();
    }
}

void FrmFloatMsg::mousePressEvent(QMouseEvent* event)
{
    unloadIfRunning();
    event->accept();
}

void FrmFloatMsg::reject()
{
    // Escape must not close the message; closing by the timer or a click goes through done().
}

void FrmFloatMsg::done(int result)
{
    m_timer->stop();
    QDialog::done(result);
}

void FrmFloatMsg::paintEvent(QPaintEvent*)
{
    // A light-blue bar with a bevelled darker-blue frame.
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, QColor(0xE6, 0xF2, 0xFF));
    fill.setColorAt(1.0, QColor(0xB9, 0xD9, 0xF7));
    p.fillRect(r, fill);
    const QColor light(0x9C, 0xC3, 0xEE);
    const QColor dark(0x1F, 0x4E, 0x96);
    for (int i = 0; i < 3; ++i) {
        const QRect f = r.adjusted(i, i, -1 - i, -1 - i);
        p.setPen(i == 1 ? light : dark);
        p.drawRect(f);
    }
}
