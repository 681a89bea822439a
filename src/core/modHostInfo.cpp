/*
 * Asks Qt for the host name, replacing an empty answer.
 */
#include "core/modHostInfo.h"

#include <QSysInfo>

QString GetMyComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("(알수없음)") : name;
}
