#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

/// Another process (another PC, as the file system sees it) that holds a byte-range lock on a file until
/// the object ends: a forked child that locks the bytes, says whether it could, and waits to be killed.
/// A shared lock (F_RDLCK) opens the file for reading, an exclusive one (F_WRLCK) for writing.
class LockingProcess {
public:
    LockingProcess(const QString& path, short type, off_t start, off_t length)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(file.constData(), type == F_WRLCK ? O_RDWR : O_RDONLY);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
            if (::write(ready[1], &locked, 1) != 1)
                ::_exit(2);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char locked = 0;
        m_locked = m_child > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
    }
    ~LockingProcess()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;

    /// True when the child holds the lock.
    bool locked() const { return m_locked; }

private:
    pid_t m_child = -1;
    bool m_locked = false;
};

/// Another process that holds a shared lock on one byte of the first `bytes` of a file and moves it to
/// another byte of them every `everyMs` milliseconds (the new byte locked before the old one is let go),
/// until the object ends: a writer of another PC that keeps announcing its wait and never takes its turn.
class MovingLockProcess {
public:
    MovingLockProcess(const QString& path, off_t bytes, int everyMs)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(file.constData(), O_RDONLY);
            std::minstd_rand random(unsigned(::getpid()));
            std::uniform_int_distribution<off_t> byte(0, bytes - 1);
            off_t held = -1;
            const auto move = [&] {
                const off_t next = byte(random);
                if (next == held || !lockByte(fd, next, F_RDLCK))
                    return false;
                if (held >= 0)
                    lockByte(fd, held, F_UNLCK);
                held = next;
                return true;
            };
            const char locked = fd >= 0 && move() ? 1 : 0;
            if (::write(ready[1], &locked, 1) != 1)
                ::_exit(2);
            for (;;) {
                ::poll(nullptr, 0, everyMs);
                move();
            }
        }
        ::close(ready[1]);
        char locked = 0;
        m_locked = m_child > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
        ::close(ready[0]);
    }
    ~MovingLockProcess()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    MovingLockProcess(const MovingLockProcess&) = delete;
    MovingLockProcess& operator=(const MovingLockProcess&) = delete;

    /// True when the child holds its first lock.
    bool locked() const { return m_locked; }

private:
    static bool lockByte(int fd, off_t byte, short type)
    {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = byte;
        lock.l_len = 1;
        return ::fcntl(fd, F_SETLK, &lock) == 0;
    }

    pid_t m_child = -1;
    bool m_locked = false;
};
