/*
 * Forwards to SecretSetting with the header's constants; the file path depends on the key alone.
 */
#include "db/DBPasswordConfig.h"

#include "core/SecretSetting.h"

namespace DBPasswordConfig {

QString userFilePath()
{
    return SecretSetting::userFilePath(QString::fromLatin1(kKey));
}

QString read()
{
    return SecretSetting::read(QString::fromLatin1(kSection), QString::fromLatin1(kKey));
}

}  // namespace DBPasswordConfig
