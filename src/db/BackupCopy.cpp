#include "db/BackupCopy.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/FileSync.h"
#include "core/WaitNotice.h"
#include "db/ByteLocks.h"
#include "db/DBErrors.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace {

DBBackupPace s_backupPace;

void removePartial(const QString& partial)
{
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
}

/// The byte of a partial copy that its backup holds locked (HeldPartial), and one beside it that a
/// clean-up locks for a moment to learn whether the folder takes locks at all. Which bytes is of no
/// matter: lockedByAnother asks about the whole file, and nothing else locks a partial copy (the engine
/// never opens it).
constexpr long long kHeldByte = 0x40000000 + 0x1000;
constexpr long long kTrialByte = kHeldByte + 1;

/// Where the folder takes no locks, how long a partial copy that changed stays taken for one that a
/// backup still writes: a backup writes its copy without a pause that long (each wait for the read lock
/// lasts 30 seconds at most).
constexpr qint64 kUnlockedBackupQuietSecs = 10 * 60;

/// True while another backup may still be at work on the partial copy (on this or another PC of a
/// shared folder): it holds a lock on some byte of it. A process that ended holds none. Where the folder
/// takes no locks (a share whose lock service does not run), no lock tells: a copy that changed in the
/// last minutes counts as at work.
bool lockedByAnother(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool locked = ByteLocks::heldByAnother(fd, 0, 0);  // the whole file
    if (!locked && !ByteLocks::setLock(fd, ByteLocks::Lock::Shared, kTrialByte, 1)) {
        struct stat status {};
        locked = ::fstat(fd, &status) == 0 && std::time(nullptr) - status.st_mtime < kUnlockedBackupQuietSecs;
    }
    // Closing it lets go of the trial lock.
    ByteLocks::closeSideFile(fd);
    return locked;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// The steps on the copy that can fail, as the user is told of them.
const QString kNotMade = QStringLiteral("백업 파일을 만들지 못했습니다.");
const QString kNotWritten = QStringLiteral("백업 파일을 쓰지 못했습니다.");
const QString kNotSynced = QStringLiteral("백업 파일을 디스크에 기록하지 못했습니다.");
const QString kNotPutInPlace = QStringLiteral("다 쓴 백업 파일의 이름을 바꾸지 못했습니다.");
const QString kAnotherBackup = QStringLiteral("다른 백업이 같은 이름의 파일을 쓰고 있습니다.");

/// A step on the copy that failed, and why.
AppError copyFailure(const QString& step, const QString& reason, long number = DBError::kFileAccess)
{
    return AppError(number, step + QStringLiteral("\r\n이유) ") + reason, AppError::Words::Own);
}

/// A step on the copy that the system refused with the error number `error`.
AppError copyError(const QString& step, int error)
{
    return copyFailure(step, FileSync::failureReason(error, QStringLiteral("백업 폴더")));
}

/// The partial copy of a backup at work: made new (never through a link, never over a file that stands),
/// readable and writable by its owner only from its first byte on, and locked by this process from its
/// first moment to its last, so that the clean-up of another backup (lockedByAnother) leaves it alone.
/// The lock belongs to this object's own open file. Where the folder takes no locks, the copy is made
/// without it, as the files beside the database go on without theirs. Removes the file when it goes
/// unless put in place.
/// Each write and the sync ask `fault` first (tests; the rename's refusals come from below the call:
/// FileSync::setRenameCallsForTests).
class HeldPartial {
public:
    HeldPartial(const QString& path, std::function<int(DBBackupFileStep)> fault) : m_path(path), m_fault(std::move(fault))
    {
#ifdef Q_OS_UNIX
        const QByteArray name = QFile::encodeName(path);
        // A clean-up may remove the new file before it is locked: it is made again then.
        int held = -1;
        for (int attempt = 0; attempt < 3 && held < 0; ++attempt) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0)
                throw copyError(kNotMade, errno);
            // No other holds a lock on a file made just now: a lock refused is the folder's refusal of locks.
            const bool locked = hold(fd);
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 || opened.st_ino != named.st_ino
                || opened.st_dev != named.st_dev) {
                ::close(fd);
                continue;
            }
            if (!locked)
                qWarning().noquote()
                    << QStringLiteral("the backup folder takes no locks: %1 is written without its lock").arg(path);
            held = fd;
        }
        if (held < 0)
            throw copyFailure(kNotMade, kAnotherBackup);
        if (!m_file.open(held, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(held);
            removePartial(path);
            throw copyFailure(kNotMade, m_file.errorString());
        }
#else
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw copyFailure(kNotMade, m_file.errorString());
#endif
    }
    ~HeldPartial()
    {
        if (!m_kept)
            removePartial(m_path);
        m_file.close();
    }
    HeldPartial(const HeldPartial&) = delete;
    HeldPartial& operator=(const HeldPartial&) = delete;

    /// The bytes of the copy at offset, as many as it holds up to the size of `into` (fewer at its end).
    qint64 read(qint64 offset, char* into, qint64 length)
    {
        if (offset >= m_size)
            return 0;
        errno = 0;
        if (!m_file.seek(offset))
            throw copyError(kNotWritten, errno);
        const qint64 read = m_file.read(into, std::min(length, m_size - offset));
        if (read < 0)
            throw copyError(kNotWritten, errno);
        return read;
    }
    void write(qint64 offset, const char* bytes, qint64 length)
    {
        refuseIfFaulted(DBBackupFileStep::Write, kNotWritten);
        errno = 0;
        if (!m_file.seek(offset) || m_file.write(bytes, length) != length)
            throw copyError(kNotWritten, errno);
        m_size = std::max(m_size, offset + length);
    }
    /// Cuts the copy to its size.
    void resize(qint64 size)
    {
        if (size == m_size)
            return;
        refuseIfFaulted(DBBackupFileStep::Write, kNotWritten);
        errno = 0;
        if (!m_file.resize(size))
            throw copyError(kNotWritten, errno);
        m_size = size;
    }
    /// Writes what the copy holds to the disk.
    void sync()
    {
        refuseIfFaulted(DBBackupFileStep::Sync, kNotSynced);
        errno = 0;
        if (!FileSync::syncFile(m_file))
            throw copyError(kNotSynced, errno);
    }
    /// Gives the complete copy the name `target` (FileSync::renameNew: the system's rename, never over
    /// anything that stands there), and keeps it. Renamed while still held, so that no clean-up takes the
    /// complete copy for one cut short. Where the system gave the new name but kept the hidden one as well,
    /// the copy is made: the hidden name is a second name of the same file, which the next backup's
    /// clean-up takes away (the file stays under its own name).
    void putInPlace(const QString& target)
    {
        const FileSync::Renamed renamed = FileSync::renameNew(m_path, target);
        if (renamed == FileSync::Renamed::No)
            throw copyError(kNotPutInPlace, errno);
        if (renamed == FileSync::Renamed::AlsoUnderOldName)
            qWarning().noquote() << QStringLiteral("backup %1 made; its hidden name %2 stays until the next backup: %3")
                                        .arg(target, m_path, QString::fromLocal8Bit(std::strerror(errno)));
        m_kept = true;
    }

private:
    void refuseIfFaulted(DBBackupFileStep step, const QString& what) const
    {
        if (const int error = m_fault ? m_fault(step) : 0)
            throw copyError(what, error);
    }

#ifdef Q_OS_UNIX
    static bool hold(int fd)
    {
        return ByteLocks::setLock(fd, ByteLocks::Lock::Exclusive, kHeldByte, 1, ByteLocks::Owner::OpenFile);
    }
#endif

    QString m_path;
    std::function<int(DBBackupFileStep)> m_fault;
    QFile m_file;
    qint64 m_size = 0;
    bool m_kept = false;
};

/// The notice that the backup's waits are told to (core/WaitNotice.h: the program's window), where one is
/// installed and the backup runs on the program's thread; nullptr otherwise.
WaitNotice* programsNotice()
{
    const QCoreApplication* const application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread() ? waitNotice() : nullptr;
}

/// The backup given up by the user while it waited for another PC's or program's save.
AppError stoppedWaiting()
{
    return AppError(DBError::kCancelled,
                    QStringLiteral("다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 백업을 그만두었습니다. 복사된 자료는 "
                                   "없습니다.\r\n잠시 후 다시 백업하세요."),
                    AppError::Words::Own);
}

/// The backup's own wait while another PC's or program's save holds the database file: short pauses of random
/// length (a save lasts a moment, and the file lies free only for a moment between two), for as long as
/// allowed. It counts from its own start, whatever waited before.
/// Where a notice is given, the wait is told to it as a backup's wait for a save from its first pause on, and
/// each pause is slept in slices between which the notice shows the wait (the program's window, after a
/// second, counting the seconds since the wait began) and may stop it: the pause then throws
/// DBError::kCancelled. The notice is told that the wait is over when it goes, however it ended.
class Patience {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    Patience(std::chrono::milliseconds allowed, std::chrono::milliseconds longestPause, const Clock& clock, WaitNotice* notice)
        : m_clock(clock), m_start(clock()), m_until(m_start + allowed), m_notice(notice),
          m_pause(int(std::max<qint64>(1, longestPause.count() * 100)), int(std::max<qint64>(1, longestPause.count() * 1000)))
    {
    }
    ~Patience()
    {
        if (m_told)
            m_notice->over();
    }
    Patience(const Patience&) = delete;
    Patience& operator=(const Patience&) = delete;

    /// Pauses a moment; false, without pausing, once the time allowed has passed.
    bool pause()
    {
        const auto left = m_until - m_clock();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        const auto pause = std::min<std::chrono::steady_clock::duration>(std::chrono::microseconds(m_pause(random())), left);
        if (!m_notice) {
            std::this_thread::sleep_for(pause);
            return true;
        }
        if (!m_told) {
            m_notice->waitingFor(WaitCause{WaitCause::Waiter::Backup, WaitCause::Other::Save});
            m_told = true;
        }
        const auto end = std::chrono::steady_clock::now() + pause;
        for (;;) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_start).count();
            if (!m_notice->waiting(waited))
                throw stoppedWaiting();
            const auto rest = end - std::chrono::steady_clock::now();
            if (rest <= std::chrono::steady_clock::duration::zero())
                return true;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(rest, kSlice));
        }
    }

private:
    /// How long the backup sleeps between two looks of the notice (it serves its window at each).
    static constexpr std::chrono::milliseconds kSlice{50};

    static std::minstd_rand& random()
    {
        thread_local std::minstd_rand generator{std::random_device{}()};
        return generator;
    }

    const Clock& m_clock;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_until;
    WaitNotice* m_notice;
    bool m_told = false;
    /// The pause's length in microseconds.
    std::uniform_int_distribution<int> m_pause;
};

/// The database file as a connection of the backup's own sees it: its read lock, taken and let go by the
/// backup itself, and the file's bytes read through the engine's handle of the file.
class Source {
public:
    Source(const QString& databaseFile, const QString& password, bool readOnly, std::chrono::milliseconds lockWait,
           std::chrono::milliseconds longestPause, Patience::Clock clock, WaitNotice* notice)
        : m_lockWait(lockWait), m_longestPause(longestPause), m_clock(std::move(clock)), m_notice(notice)
    {
        // Read-write unless the program's connection is read-only: taking the read lock rolls back what a
        // PC that stopped while saving left in the file, and that writes. Opening reads the file, which
        // another PC's save may hold: the backup waits for it in its own way (not at the engine's busy
        // time-out), as for the read lock.
        for (Patience patience(m_lockWait, m_longestPause, m_clock, m_notice);;) {
            try {
                m_db = SqliteSupport::openConnection(databaseFile, password, readOnly, false, 0);
                break;
            } catch (const AppError& error) {
                if (error.number() != DBError::kLocked || !patience.pause())
                    throw;
            }
        }
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file || !m_file->pMethods) {
            sqlite3_close(m_db);
            throw AppError(DBError::kFail, QStringLiteral("The database file cannot be read for a copy."));
        }
    }
    ~Source()
    {
        unlock();
        sqlite3_close(m_db);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    /// Takes the read lock: a read transaction that has read, so that the file holds one committed state
    /// until unlock(). While another PC saves, the lock cannot be had (a writer about to commit refuses
    /// new readers at once): tried again after short pauses, for as long as lockWait. Throws AppError,
    /// DBError::kLocked when the file was never free that long.
    void lock()
    {
        for (Patience patience(m_lockWait, m_longestPause, m_clock, m_notice);;) {
            const int rc = m_lock.take(m_db);
            if (rc == SQLITE_OK)
                return;
            m_lock.rollback();
            if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
                throw SqliteSupport::engineError(m_db, rc);
            if (!patience.pause())
                throw AppError(DBError::kLocked, QStringLiteral("The database is locked by another user; nothing was copied."));
        }
    }
    void unlock() { m_lock.rollback(); }
    /// The count of other connections' commits the connection has seen (under the lock).
    qint64 commits() const
    {
        SqliteSupport::Statement version(m_db, QStringLiteral("PRAGMA data_version"), {});
        return version.step() ? version.value(0).toLongLong() : -1;
    }
    /// The file's size (under the lock).
    qint64 size() const
    {
        sqlite3_int64 size = 0;
        if (const int rc = m_file->pMethods->xFileSize(m_file, &size); rc != SQLITE_OK)
            throw SqliteSupport::engineError(rc, QStringLiteral("The database file cannot be read for a copy."));
        return size;
    }
    void read(qint64 offset, char* into, int length) const
    {
        if (const int rc = m_file->pMethods->xRead(m_file, into, length, offset); rc != SQLITE_OK)
            throw SqliteSupport::engineError(rc, QStringLiteral("The database file cannot be read for a copy."));
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_file* m_file = nullptr;
    SqliteSupport::ReadLock m_lock;
    std::chrono::milliseconds m_lockWait;
    std::chrono::milliseconds m_longestPause;
    Patience::Clock m_clock;
    WaitNotice* m_notice;
};

/// The pages in which the copy differs from the file, as a step found them under the read lock: written
/// into the copy once the lock is let go, so that the disk, which may make a write wait, never makes the
/// saves of other PCs wait. Past a limit they are written at once.
class Differences {
public:
    /// The unit compared and written.
    static constexpr qint64 kPage = 4096;

    explicit Differences(HeldPartial& copy) : m_copy(copy)
    {
        // Room for all at once: a buffer that grew would be copied and its new memory mapped each time.
        m_bytes.reserve(size_t(kLimit));
    }

    /// Notes the file's bytes at offset as differing from the copy's; written at once when the limit is
    /// reached.
    void add(qint64 offset, const char* bytes, qint64 length)
    {
        if (!m_runs.empty() && m_runs.back().offset + m_runs.back().length == offset)
            m_runs.back().length += length;
        else
            m_runs.push_back({offset, qint64(m_bytes.size()), length});
        m_bytes.insert(m_bytes.end(), bytes, bytes + length);
        if (qint64(m_bytes.size()) >= kLimit)
            write();
    }
    /// Writes what was noted into the copy.
    void write()
    {
        for (const Run& run : m_runs)
            m_copy.write(run.offset, m_bytes.data() + run.at, run.length);
        m_runs.clear();
        m_bytes.clear();
    }

private:
    static constexpr qint64 kLimit = qint64(64) << 20;
    struct Run {
        qint64 offset;
        qint64 at;  // in m_bytes
        qint64 length;
    };
    HeldPartial& m_copy;
    std::vector<Run> m_runs;
    std::vector<char> m_bytes;
};

/// Notes the pages of [from, to) of the file in which the copy differs. Under the lock.
void compare(const Source& source, HeldPartial& copy, qint64 from, qint64 to, Differences& differences, std::vector<char>& theirs,
             std::vector<char>& ours)
{
    for (qint64 offset = from; offset < to;) {
        const int length = int(std::min<qint64>(qint64(theirs.size()), to - offset));
        source.read(offset, theirs.data(), length);
        const qint64 held = copy.read(offset, ours.data(), length);
        for (qint64 page = 0; page < length; page += Differences::kPage) {
            const qint64 bytes = std::min<qint64>(Differences::kPage, length - page);
            if (page + bytes > held || std::memcmp(theirs.data() + page, ours.data() + page, size_t(bytes)) != 0)
                differences.add(offset + page, theirs.data() + page, bytes);
        }
        offset += length;
    }
}

/// One pass over the file that makes the copy equal to it. Under one hold of the read lock the copy is
/// then the state of that moment; in steps, it is when no other PC saved from the first step to the last
/// (the answer).
bool copyPass(Source& source, HeldPartial& copy, bool underOneLock, const DBBackupPace& pace, Differences& differences,
              std::vector<char>& theirs, std::vector<char>& ours)
{
    const qint64 step = underOneLock ? std::numeric_limits<qint64>::max() : std::max<qint64>(1, pace.bytesPerStep);
    qint64 firstCommits = -1;
    bool oneState = true;
    for (qint64 offset = 0;;) {
        source.lock();
        const qint64 commits = source.commits();
        if (firstCommits < 0)
            firstCommits = commits;
        oneState = oneState && commits == firstCommits;
        const qint64 size = source.size();
        const qint64 end = offset + std::min(step, size - offset);
        compare(source, copy, offset, end, differences, theirs, ours);
        offset = end;
        source.unlock();
        differences.write();
        if (offset >= size) {
            copy.resize(size);
            return oneState;
        }
        if (pace.afterStep)
            pace.afterStep(offset, size);
    }
}

}  // namespace

void SetDBBackupPace(const DBBackupPace& pace)
{
    s_backupPace = pace;
}

QString DBBackupPartialName(const QString& targetFile)
{
    const QFileInfo target(targetFile);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
}

int DBRemoveBackupPartials(const QString& folder, const QRegularExpression& copyNames)
{
    static const QRegularExpression partialName(QStringLiteral("^\\.(.+)\\.part(-journal)?$"));
    const QRegularExpression wholeName(QRegularExpression::anchoredPattern(copyNames.pattern()), copyNames.patternOptions());
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch partial = partialName.match(name);
        if (!partial.hasMatch() || !wholeName.match(partial.captured(1)).hasMatch())
            continue;
        // A copy another backup is still writing, and its journal, stay.
        if (lockedByAnother(dir.filePath(QLatin1Char('.') + partial.captured(1) + QStringLiteral(".part"))))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

namespace BackupCopy {

void copyDatabaseFile(const QString& databaseFile, const QString& password, bool readOnly, const QString& targetFile)
{
    const DBBackupPace pace = s_backupPace;
    if (QFileInfo::exists(targetFile) || QFileInfo(targetFile).isSymLink())
        throw copyFailure(kNotMade, FileSync::failureReason(EEXIST, {}), DBError::kFileExists);
    // Written under a hidden name beside the target and renamed into place when complete, so that a
    // copy cut short (a full disk, the program ended) is never taken for a backup. One that another backup
    // is still writing is left alone; one that no one holds is what a backup cut short left.
    const QString partial = DBBackupPartialName(targetFile);
    if (QFileInfo::exists(partial) || QFileInfo(partial).isSymLink()) {
        if (lockedByAnother(partial))
            throw copyFailure(kNotMade, kAnotherBackup, DBError::kFileExists);
        removePartial(partial);
    }
    HeldPartial copy(partial, pace.fileFault);
    {
        Source source(databaseFile, password, readOnly, std::chrono::milliseconds(pace.lockWaitMs),
                      std::chrono::milliseconds(pace.longestPauseMs),
                      pace.clock ? pace.clock : Patience::Clock(&std::chrono::steady_clock::now), programsNotice());
        constexpr size_t kBuffer = size_t(1) << 20;
        std::vector<char> theirs(kBuffer);
        std::vector<char> ours(kBuffer);
        Differences differences(copy);
        bool whole = false;
        for (int pass = 0; pass < pace.passes && !whole; ++pass)
            whole = copyPass(source, copy, false, pace, differences, theirs, ours);
        // Other PCs saved during every pass: the last one holds the lock from its first byte to its last.
        if (!whole)
            copyPass(source, copy, true, pace, differences, theirs, ours);
    }
    // Written to the disk and renamed once the database's lock is let go: no save waits for the disk. A
    // file that came to stand under the target's name meanwhile is never replaced.
    copy.sync();
    copy.putInPlace(targetFile);
    FileSync::syncFolder(QFileInfo(targetFile).absolutePath());
}

}  // namespace BackupCopy
