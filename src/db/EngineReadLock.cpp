#include "db/EngineReadLock.h"

#include <QFile>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "db/EngineFiles.h"

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

namespace EngineReadLock {

namespace {

using EngineFileLayer::File;
using EngineFileLayer::FileKey;

/// Who watches the read lock of one file.
struct Watcher {
    quint64 id = 0;
    std::function<void(bool)> told;
};

/// How many connections of the process hold the engine's read lock on a file, and who is told.
struct Holding {
    int connections = 0;
    std::vector<Watcher> watchers;

    void tell(bool holds) const
    {
        for (const Watcher& watcher : watchers)
            watcher.told(holds);
    }
};

/// Under `mutex`: the files' holdings, from a connection's call to take or let go of the read lock to its
/// end, so that what the watchers are told follows the lock in order. A child process holds none of its
/// parent's locks: it starts with no holding and no watcher.
struct Book {
    std::mutex mutex;
    std::map<FileKey, Holding> files;
    quint64 lastId = 0;
};

Book* s_book = nullptr;

Book& book()
{
    static std::once_flag made;
    std::call_once(made, [] {
        s_book = new Book;
#ifdef Q_OS_UNIX
        ::pthread_atfork([] { s_book->mutex.lock(); }, [] { s_book->mutex.unlock(); },
                         [] {
                             s_book->files.clear();
                             s_book->mutex.unlock();
                         });
#endif
    });
    return *s_book;
}

}  // namespace

int take(File& own)
{
    Book& files = book();
    const std::lock_guard<std::mutex> guard(files.mutex);
    Holding& holding = files.files[own.key];
    if (holding.connections == 0)
        holding.tell(true);
    const int rc = own.lower->pMethods->xLock(own.lower, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) {
        ++holding.connections;
        own.level = SQLITE_LOCK_SHARED;
    } else if (holding.connections == 0) {
        holding.tell(false);
    }
    return rc;
}

int letGo(File& own, const std::function<int()>& letGo)
{
    Book& files = book();
    const std::lock_guard<std::mutex> guard(files.mutex);
    const int rc = letGo();
    own.level = SQLITE_LOCK_NONE;
    own.pendingLetGo = false;
    if (const auto held = files.files.find(own.key); held != files.files.end() && held->second.connections > 0) {
        if (--held->second.connections == 0)
            held->second.tell(false);
    }
    return rc;
}

}  // namespace EngineReadLock

namespace EngineFiles {

ReadLockWatch::ReadLockWatch(const QString& databaseFile, std::function<void(bool holds)> told)
{
    EngineFileLayer::FileKey key;
    if (!EngineFileLayer::keyOf(QFile::encodeName(databaseFile).constData(), &key))
        return;
    EngineReadLock::Book& files = EngineReadLock::book();
    const std::lock_guard<std::mutex> guard(files.mutex);
    m_id = ++files.lastId;
    EngineReadLock::Holding& holding = files.files[key];
    if (holding.connections > 0)
        told(true);
    holding.watchers.push_back(EngineReadLock::Watcher{m_id, std::move(told)});
}

ReadLockWatch::~ReadLockWatch()
{
    if (m_id == 0)
        return;
    EngineReadLock::Book& files = EngineReadLock::book();
    const std::lock_guard<std::mutex> guard(files.mutex);
    for (auto& [key, holding] : files.files) {
        const auto watcher = std::find_if(holding.watchers.begin(), holding.watchers.end(),
                                          [this](const EngineReadLock::Watcher& w) { return w.id == m_id; });
        if (watcher == holding.watchers.end())
            continue;
        if (holding.connections > 0)
            watcher->told(false);
        holding.watchers.erase(watcher);
        return;
    }
}

}  // namespace EngineFiles
