#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
