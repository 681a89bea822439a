#include "support/RealInputMethod.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

#include "support/UserInput.h"
#include "ui/DialogService.h"

namespace RealInputMethod {

void prepare()
{
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        return;
    const QByteArray display = qgetenv("EQUIP_TEST_IME_DISPLAY");
    if (display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("QT_IM_MODULE");
        return;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_IM_MODULE", "ibus");
    qputenv("IBUS_ADDRESS_FILE", qgetenv("EQUIP_TEST_IME_ADDRESS_FILE"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("EQUIP_TEST_IME_BUS"));
}

bool ready()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && qgetenv("QT_IM_MODULE") == "ibus";
}

QStringList keys(std::initializer_list<const char*> parts)
{
    QStringList names;
    for (const char* part : parts) {
        const QString text = QString::fromLatin1(part);
        if (text.size() > 1 && (text.front().isUpper() || text == QLatin1String("space"))) {
            names << text;
            continue;
        }
        for (const QChar c : text)
            names << QString(c);
    }
    return names;
}

std::unique_ptr<QProcess> type(const QStringList& keys, int delayMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)} + keys);
    return process;
}

HeldTyping::HeldTyping(QList<QStringList> parts, int delayMs, HoldAt holdAt)
    : m_parts(std::move(parts)), m_delayMs(delayMs), m_holdAt(std::move(holdAt))
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldTyping::~HeldTyping() = default;

void HeldTyping::start()
{
    typeNext();
}

bool HeldTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (m_next > 0 && m_next < m_parts.size() && m_holdAt(watched, event))
        typeNext();
    return false;
}

void HeldTyping::typeNext()
{
    const std::unique_ptr<QProcess> typing = type(m_parts.at(m_next++), m_delayMs);
    // Waits without turning the event loop: the program reads nothing meanwhile.
    if (!typing->waitForFinished(30000) || typing->exitStatus() != QProcess::NormalExit || typing->exitCode() != 0) {
        m_failed = QStringLiteral("xdotool did not type %1").arg(m_parts.at(m_next - 1).join(QLatin1Char(' ')));
        return;
    }
    // xdotool has ended once the server took its keys; the keys have reached the program once a request
    // made after them is answered (the server sends each client its events and replies in order).
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

HeldTyping::HoldAt focusEntersTextBoxOf(QWidget& window)
{
    return [window = QPointer<QWidget>(&window)](QObject* watched, QEvent* event) {
        const auto* box = event->type() == QEvent::FocusIn ? qobject_cast<QLineEdit*>(watched) : nullptr;
        return box && window && box->window() == window;
    };
}

void typeIntoNextDialog(std::function<void(QDialog&)> type, bool& closed)
{
    closed = false;
    DialogService::pushDriver([type = std::move(type), &closed](QDialog& dialog) {
        Activate(dialog);
        type(dialog);
        closed = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
        if (!closed)
            dialog.reject();
    });
}

std::unique_ptr<QProcess> click(const QPoint& global)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                               QStringLiteral("click"), QStringLiteral("1")});
    return process;
}

void runNextDialogOnTheKeysTyped(bool& closed, std::function<void(QDialog&)> type)
{
    closed = false;
    DialogService::pushDriver([&closed, type = std::move(type)](QDialog& dialog) {
        Activate(dialog);
        if (type)
            type(dialog);
        closed = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
        if (!closed)
            dialog.reject();
        if (QWidget* below = dialog.parentWidget())
            Activate(*below->window());
    });
}

}  // namespace RealInputMethod
