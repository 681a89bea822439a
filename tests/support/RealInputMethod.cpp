#include "support/RealInputMethod.h"

#include <QGuiApplication>
#include <QProcess>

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

}  // namespace RealInputMethod
