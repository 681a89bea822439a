#pragma once
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
         return file.open(QIODevice::WriteOnly) && file.write("0123456789") == 10 && ::symlink(target.constData(), path.constData()) == 0;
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
