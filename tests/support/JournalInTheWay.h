#pragma once
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "db/EngineFiles.h"

/// What another program or a careless hand may leave under the name of a database file's rollback journal
/// (the file's name and "-journal") in the shared folder: never a journal the engine wrote, which is always a
/// regular file.
struct InTheJournalsPlace {
    const char* name;
    /// Makes it at `path`; false when the system refused.
    bool (*make)(const QByteArray& path);
    /// What the user is told stands there.
    const char* told;
};

inline const InTheJournalsPlace kInTheJournalsPlace[] = {
    {"a pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0666) == 0; }, "같은 이름의 파이프가 있습니다."},
    {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0777) == 0; }, "같은 이름의 폴더가 있습니다."},
    {"a link to a file",
     [](const QByteArray& path) {
         const QByteArray target = path + ".target";
         QFile file(QString::fromUtf8(target));
         return file.open(QIODevice::WriteOnly) && file.write("0123456789") == 10
                && ::symlink(target.constData(), path.constData()) == 0;
     },
     "같은 이름의 링크가 있습니다."},
    {"a link to nothing",
     [](const QByteArray& path) { return ::symlink((path + ".nowhere").constData(), path.constData()) == 0; },
     "같은 이름의 링크가 있습니다."},
};

/// Takes away what stands at `path` (and a link's file beside it).
inline void clearJournalsPlace(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0)
        ::rmdir(name.constData());
    ::unlink((name + ".target").constData());
}

/// While it lives, a pipe at `path` that a read of the same process has waited `limit` to open for that long
/// is opened for writing by another thread, and again now and then, so that the read goes on: a case whose
/// program would hang on the pipe fails instead of hanging the tests. hung() tells whether that was needed.
class PipeUnblocker {
public:
    PipeUnblocker(const QString& path, std::chrono::milliseconds limit)
        : m_path(QFile::encodeName(path)), m_thread([this, limit] { watch(limit); })
    {
    }
    ~PipeUnblocker()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;

    bool hung() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        return m_hung;
    }

private:
    void watch(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        auto wait = limit;
        while (!m_wake.wait_for(guard, wait, [this] { return m_done; })) {
            // A reader blocked in its opening takes the writer's opening as its cue and goes on.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_hung = true;
                ::close(fd);
            }
            wait = std::chrono::milliseconds(50);
        }
    }

    QByteArray m_path;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_hung = false;
    std::thread m_thread;
};

/// While it lives, a pipe made beside `path` (a database file's or its journal's name) is renamed over that
/// name by the next open of the file that the engine makes through its file layer, after the layer looked at
/// what stands there and before the system's layer opens it, as another program renaming one over the name
/// again and again may do (EngineFiles' hook for tests).
class PipeSwappedIn {
public:
    explicit PipeSwappedIn(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        s_pipe = name + ".pipe";
        // The engine opens a file by its full name, links resolved: the file's own name tells it.
        s_end = name.mid(name.lastIndexOf('/'));
        s_swapped = false;
        m_made = ::mkfifo(s_pipe.constData(), 0666) == 0;
        EngineFiles::beforeOpensForTests(swap);
    }
    ~PipeSwappedIn()
    {
        EngineFiles::beforeOpensForTests(nullptr);
        ::unlink(s_pipe.constData());
    }
    PipeSwappedIn(const PipeSwappedIn&) = delete;
    PipeSwappedIn& operator=(const PipeSwappedIn&) = delete;

    bool made() const { return m_made; }
    /// Whether an open of the file found the pipe put in its way.
    bool swapped() const { return s_swapped; }

private:
    static void swap(const char* name)
    {
        if (!s_swapped && QByteArray(name).endsWith(s_end) && ::rename(s_pipe.constData(), name) == 0)
            s_swapped = true;
    }

    static inline QByteArray s_pipe;
    static inline QByteArray s_end;
    static inline std::atomic<bool> s_swapped{false};
    bool m_made = false;
};
