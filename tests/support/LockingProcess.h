#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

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

/// Another PC's save as the builds before this one make it, in a process of its own that opens the database
/// file at once: at hold() it begins a save, writes a row into "saves (n)", and holds the lock that keeps
/// every reader out of the file (as its commit does while it writes), until commit() tells it to commit.
/// Started while the calling process's connection is closed (a forked child must not share it).
class SlowSaveProcess : public ProcessHoldingLocks {
public:
    explicit SlowSaveProcess(const QString& databaseFile)
        : SlowSaveProcess(std::make_shared<Save>(QFile::encodeName(databaseFile)))
    {
    }

    /// Tells the child to begin its save and waits until it holds the file; true when it does.
    bool hold() { return tell('h'); }
    /// Tells the child to commit, and waits until it has; true when the commit went through.
    bool commit() { return tell('c'); }

private:
    struct Save {
        explicit Save(const QByteArray& file) : file(file)
        {
            if (::pipe(word) != 0 || ::pipe(done) != 0)
                word[0] = word[1] = done[0] = done[1] = -1;
        }
        ~Save()
        {
            for (const int fd : {word[0], word[1], done[0], done[1]})
                ::close(fd);
        }
        QByteArray file;
        int word[2];
        int done[2];
        sqlite3* db = nullptr;
    };

    explicit SlowSaveProcess(const std::shared_ptr<Save>& save)
        : ProcessHoldingLocks(
            [save] { return sqlite3_open_v2(save->file.constData(), &save->db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK; },
            [save] {
                char word = 0;
                if (::read(save->word[0], &word, 1) != 1)
                    ::pause();
                const char* const sql = word == 'h' ? "BEGIN EXCLUSIVE; INSERT INTO saves (n) VALUES (1)" : "COMMIT";
                const char done = sqlite3_exec(save->db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 1 : 0;
                if (::write(save->done[1], &done, 1) != 1)
                    ::_exit(2);
            }),
          m_save(save)
    {
    }

    bool tell(char word)
    {
        char done = 0;
        return ::write(m_save->word[1], &word, 1) == 1 && ::read(m_save->done[0], &done, 1) == 1 && done == 1;
    }

    std::shared_ptr<Save> m_save;
};

/// A PC frozen in the middle of a read, in a process of its own: a forked child that opens the database file
/// as another program does, begins `sql` (a statement that gives more than one row) and steps to its first
/// row, so that it holds the file's read lock, and is then frozen (as SIGSTOP freezes a PC's program, here
/// in the middle of a report's statement). goOn() lets it run again: it reads the statement to its end and
/// lets go of the file. Started while the calling process's connection is closed (a forked child must not
/// share it).
class FrozenReader : public ProcessHoldingLocks {
public:
    FrozenReader(const QString& databaseFile, const char* sql)
        : FrozenReader(std::make_shared<Read>(QFile::encodeName(databaseFile), sql))
    {
    }

    /// True while the child holds the read lock, frozen.
    bool frozen() const { return m_frozen; }
    /// Lets the child run on and waits until it has read its statement to the end and let go of the file;
    /// true when it did within `ms`.
    bool goOn(int ms = 10000)
    {
        if (!m_frozen)
            return false;
        m_frozen = false;
        const char word = 'g';
        if (::kill(child(), SIGCONT) != 0 || ::write(m_read->word[1], &word, 1) != 1)
            return false;
        pollfd ended{m_read->done[0], POLLIN, 0};
        char done = 0;
        return ::poll(&ended, 1, ms) == 1 && ::read(m_read->done[0], &done, 1) == 1 && done == 1;
    }

private:
    struct Read {
        Read(const QByteArray& file, const char* sql) : file(file), sql(sql)
        {
            if (::pipe(word) != 0 || ::pipe(done) != 0)
                word[0] = word[1] = done[0] = done[1] = -1;
        }
        ~Read()
        {
            for (const int fd : {word[0], word[1], done[0], done[1]})
                ::close(fd);
        }
        QByteArray file;
        const char* sql;
        int word[2];
        int done[2];
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
    };

    explicit FrozenReader(const std::shared_ptr<Read>& read)
        : ProcessHoldingLocks(
            [read] {
                return sqlite3_open_v2(read->file.constData(), &read->db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                       && sqlite3_prepare_v2(read->db, read->sql, -1, &read->statement, nullptr) == SQLITE_OK
                       && sqlite3_step(read->statement) == SQLITE_ROW;
            },
            [read] {
                char word = 0;
                if (!read->statement || ::read(read->word[0], &word, 1) != 1) {
                    ::pause();
                    return;
                }
                int rc = SQLITE_ROW;
                while (rc == SQLITE_ROW)
                    rc = sqlite3_step(read->statement);
                const char done = rc == SQLITE_DONE && sqlite3_finalize(read->statement) == SQLITE_OK ? 1 : 0;
                read->statement = nullptr;
                if (::write(read->done[1], &done, 1) != 1)
                    ::_exit(2);
            }),
          m_read(read)
    {
        m_frozen = locked() && stop();
    }

    std::shared_ptr<Read> m_read;
    bool m_frozen = false;
};
