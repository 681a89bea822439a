#include "ui/SingleInstance.h"

#include <QDir>
#include <QLockFile>

#include <memory>

#include "core/SettingsStore.h"

namespace {

std::unique_ptr<QLockFile>& heldLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

}  // namespace

namespace SingleInstance {

QString lockFilePath()
{
    return QDir(SettingsStore::root()).filePath(QStringLiteral("equipcenter.lock"));
}

bool acquire()
{
    if (heldLock())
        return true;
    QDir().mkpath(SettingsStore::root());
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // A lock is stale only when its process has ended, never because of its age: an instance may run
    // for days.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    heldLock() = std::move(lock);
    return true;
}

void release()
{
    heldLock().reset();
}

}  // namespace SingleInstance
