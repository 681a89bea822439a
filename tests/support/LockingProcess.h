#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>

/// Another process (another PC, as the file system sees it) that holds byte-range locks on a file until
/// the object ends: a forked child that takes its locks (take), says whether it could, and then keeps
/// doing `meanwhile` until it is killed.
class ProcessHoldingLocks {
public:
    ProcessHoldingLocks(const std::function<bool()>& take, const std::function<void()>& meanwhile)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            const char locked = take() ? 1 : 0;
            if (::write(ready[1], &locked, 1) != 1)
                ::_exit(2);
            for (;;)
                meanwhile();
        }
        ::close(ready[1]);
        char locked = 0;
        m_locked = m_child > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
    }
    virtual ~ProcessHoldingLocks()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    ProcessHoldingLocks(const ProcessHoldingLocks&) = delete;
    ProcessHoldingLocks& operator=(const ProcessHoldingLocks&) = delete;

    /// True when the child took its locks.
    bool locked() const { return m_locked; }
    /// The child's process id (-1 when it did not start).
    pid_t child() const { return m_child; }
    /// Freezes the child (as SIGSTOP does to a PC's program); true once it stands still.
    bool stop()
    {
        int status = 0;
        return m_child > 0 && ::kill(m_child, SIGSTOP) == 0 && ::waitpid(m_child, &status, WUNTRACED) == m_child
               && WIFSTOPPED(status);
    }

    /// Locks (or with F_UNLCK lets go of) bytes of an open file; true when done.
    static bool lockBytes(int fd, short type, off_t start, off_t length)
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        return ::fcntl(fd, F_SETLK, &lock) == 0;
    }

private:
    pid_t m_child = -1;
    bool m_locked = false;
};

/// A process that holds one byte-range lock on a file and waits to be killed. A shared lock (F_RDLCK)
/// opens the file for reading, an exclusive one (F_WRLCK) for writing.
class LockingProcess : public ProcessHoldingLocks {
public:
    LockingProcess(const QString& path, short type, off_t start, off_t length)
        : ProcessHoldingLocks(
            [file = QFile::encodeName(path), type, start, length] {
                const int fd = ::open(file.constData(), type == F_WRLCK ? O_RDWR : O_RDONLY);
                return fd >= 0 && lockBytes(fd, type, start, length);
            },
            [] { ::pause(); })
    {
    }
};

/// A process that holds a shared lock on one byte of the `bytes` bytes from `from` of a file and moves it
/// to another byte of them every `everyMs` milliseconds (the new byte locked before the old one is let
/// go): a writer of another PC that keeps announcing its wait and never takes its turn.
class MovingLockProcess : public ProcessHoldingLocks {
public:
    MovingLockProcess(const QString& path, off_t from, off_t bytes, int everyMs)
        : MovingLockProcess(std::make_shared<Mark>(QFile::encodeName(path), from, bytes), everyMs)
    {
    }

private:
    /// The child's mark: the file, and the byte locked.
    struct Mark {
        Mark(const QByteArray& file, off_t from, off_t bytes) : file(file), byte(from, from + bytes - 1) {}
        bool move()
        {
            const off_t next = byte(random);
            if (next == held || !lockBytes(fd, F_RDLCK, next, 1))
                return false;
            if (held >= 0)
                lockBytes(fd, F_UNLCK, held, 1);
            held = next;
            return true;
        }
        QByteArray file;
        int fd = -1;
        off_t held = -1;
        std::minstd_rand random{unsigned(::getpid())};
        std::uniform_int_distribution<off_t> byte;
    };

    MovingLockProcess(const std::shared_ptr<Mark>& mark, int everyMs)
        : ProcessHoldingLocks(
            [mark] {
                mark->random.seed(unsigned(::getpid()));
                mark->fd = ::open(mark->file.constData(), O_RDONLY);
                return mark->fd >= 0 && mark->move();
            },
            [mark, everyMs] {
                ::poll(nullptr, 0, everyMs);
                mark->move();
            })
    {
    }
};
